// The measurement query, once or on the polling timer, and the two counters
// that run while polling.
#include "app/frm_main.h"

#include "protocol/number_text.h"
#include "protocol/request_frame.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace {

constexpr int kShortestPeriodMs = 50;
constexpr int kLongestPeriodMs = 60000;
constexpr int kPollCounterWrap = 65535;

// The first message names 100 as the lower bound although 50 is accepted;
// operators know the text, so it stays.
const QString kPeriodNotNumber = QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为100-60000!");
const QString kPeriodOutOfRange = QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!");

}  // namespace

void frmMain::comDoOnce_Click()
{
    m_controls.PictureShow->setVisible(true);
    SendText.clear();
    if (!requestFieldsValid())
        return;

    const MainWindowControls& c = m_controls;
    const auto count = byteFromWholePart(c.txtDataLength->text()).value_or(0);
    const RequestFrame frame = measurementReadFrame(byteFromWholePart(c.txtStationID->text()).value_or(0),
                                                    byteFromNearest(c.txtFunID->text()).value_or(0),
                                                    byteFromWholePart(c.txtStartID->text()).value_or(0), count);
    // The reply's first register is always taken as register 0, whatever
    // start register was asked for.
    sendSequenceA(frame, 1, qint16(blockReplyLength(count)), 0);
}

void frmMain::cmdOneM_Click()
{
    m_controls.PictureShow->setVisible(true);
    m_controls.lblCounter->setText(QStringLiteral("1"));
    EventCount = 1;
    m_controls.lblErrCounter->setText(QStringLiteral("1"));

    const std::optional<double> period = readNumber(m_controls.txtTimerSet->text());
    if (!period) {
        showMessage(kPeriodNotNumber);
        return;
    }
    const double whole = wholePart(*period);
    if (whole < kShortestPeriodMs || whole > kLongestPeriodMs) {
        showMessage(kPeriodOutOfRange);
        return;
    }
    // The first query goes out one period from now.
    Timer2.start(int(nearestEven(*period)));
}

void frmMain::cmdStopOnce_Click()
{
    m_controls.PictureShow->setVisible(true);
    Timer2.stop();
}

void frmMain::Timer2_Timer()
{
    // While a message box is on screen the ticks stay quiet, so that a closed
    // port does not stack one box per period; polling goes on once it closes.
    if (m_openMessageBoxes > 0)
        return;

    if (!readsAsNumber(m_controls.txtDataLength->text()))
        m_controls.txtDataLength->setText(QStringLiteral("1"));

    QLabel* counter = m_controls.lblCounter;
    if (counter->text().toLongLong() > kPollCounterWrap)
        counter->setText(QStringLiteral("0"));
    if (!PortReady)
        return;
    counter->setText(QString::number(counter->text().toLongLong() + 1));
    comDoOnce_Click();
}
