// The request buttons and the polling timer: the measurement query once or
// by polling, the calibration parameters, and the device's bus address.
#include "app/frm_main.h"

#include "device/sensor_operations.h"
#include "protocol/number_text.h"
#include "ui/refusal_text.h"
#include "ui/window_requests.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

constexpr qint64 kPollCounterWrap = 65535;

}  // namespace

std::optional<RequestFields> frmMain::testedRequestFields()
{
    const MainWindowControls& c = m_controls;
    const OrRefusal<RequestFields> fields = testRequestFields(
        {c.txtStationID->text(), c.txtFunID->text(), c.txtDataLength->text(), c.txtStartID->text()});
    if (const Refusal* refusal = std::get_if<Refusal>(&fields)) {
        showMessage(refusalText(refusal->reason));
        return std::nullopt;
    }
    return std::get<RequestFields>(fields);
}

const SensorRequest* frmMain::requestOrMessage(const OrRefusal<SensorRequest>& outcome)
{
    if (const Refusal* refusal = std::get_if<Refusal>(&outcome)) {
        if (refusal->clearsRequestText)
            SendText.clear();
        showMessage(refusalText(refusal->reason));
        return nullptr;
    }
    return &std::get<SensorRequest>(outcome);
}

void frmMain::comDoOnce_Click()
{
    m_controls.PictureShow->setVisible(true);
    SendText.clear();
    if (const std::optional<RequestFields> fields = testedRequestFields())
        sendSequenceA(measurementRead(fields->address, fields->function, fields->start, fields->count));
}

void frmMain::cmdOneM_Click()
{
    m_controls.PictureShow->setVisible(true);
    // Both counters restart before the period is tested.
    m_pollCount = 1;
    m_controls.lblCounter->setText(QString::number(m_pollCount));
    EventCount = 1;
    m_controls.lblErrCounter->setText(QString::number(EventCount));

    const OrRefusal<int> period = pollingPeriod(m_controls.txtTimerSet->text());
    if (const Refusal* refusal = std::get_if<Refusal>(&period)) {
        showMessage(refusalText(refusal->reason));
        return;
    }
    // The first query goes out one period from now.
    Timer2.start(std::get<int>(period));
    m_timer2WakeUp.started();
}

void frmMain::cmdStopOnce_Click()
{
    m_controls.PictureShow->setVisible(true);
    Timer2.stop();
    m_timer2WakeUp.stopped();
}

void frmMain::Timer2_Timer()
{
    // While a box that a tick opened is on screen the ticks stay quiet, so
    // that a closed port does not stack one box per period; polling goes on
    // once it closes. The boxes of other handlers do not hold polling up.
    if (m_tickBoxOnScreen)
        return;
    const QScopedValueRollback ticking(m_ticking, true);

    if (!readsAsNumber(m_controls.txtDataLength->text()))
        m_controls.txtDataLength->setText(QStringLiteral("1"));

    if (m_pollCount > kPollCounterWrap) {
        m_pollCount = 0;
        m_controls.lblCounter->setText(QString::number(m_pollCount));
    }
    if (!PortReady)
        return;
    ++m_pollCount;
    m_controls.lblCounter->setText(QString::number(m_pollCount));
    comDoOnce_Click();
}

void frmMain::cmdREADS_Click(int index)
{
    SendText.clear();
    const SensorRequest request =
        parameterRead(m_controls.txtStationID->text(), m_controls.txtFunID->text(), index);
    if (!sendSequenceA(request))
        return;
    // Set only once the request is out, so the reply lands in this field.
    ParamIndex = qint16(*request.parameterIndex);
}

void frmMain::cmdSet_Click(int index)
{
    const OrRefusal<SensorRequest> write =
        parameterWrite(m_controls.txtsetValue[index]->text(), m_controls.txtStationID->text(), index);
    if (const SensorRequest* request = requestOrMessage(write))
        sendSequenceB(*request);
}

void frmMain::cmdReadRef_Click()
{
    readAllParameters();
}

std::optional<std::uint8_t> frmMain::readAllParameters()
{
    m_controls.PictureShow->setVisible(true);
    SendText.clear();
    // The same four tests as the measurement query, although this request
    // uses neither the start register nor the count.
    const std::optional<RequestFields> fields = testedRequestFields();
    if (!fields || !sendSequenceA(parameterBlockRead(fields->address, fields->function)))
        return std::nullopt;
    return fields->address;
}

void frmMain::cmdReadAdd_Click()
{
    sendSequenceB(addressQuery(), ReplyLengthIs::Kept);
}

void frmMain::cmdChangeID_Click()
{
    const OrRefusal<SensorRequest> change =
        addressChange(m_controls.txtSetID[0]->text(), m_controls.txtSetID[1]->text());
    if (const SensorRequest* request = requestOrMessage(change))
        sendSequenceB(*request);
}
