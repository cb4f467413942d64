// The port's event: every event is counted; a receive event's bytes are
// shown as hex text, and what they mean is painted into the fields.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "protocol/hex_text.h"
#include "ui/lamps.h"
#include "ui/shown_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <limits>

namespace {

// The box a decoded value belongs in, or nullptr where the window has none.
QLineEdit* valueBox(const MainWindowControls& controls, const FieldText& field)
{
    const auto pick = [&](const auto& boxes) -> QLineEdit* {
        return field.index >= 0 && field.index < int(boxes.size()) ? boxes[field.index] : nullptr;
    };
    switch (field.field) {
    case RegisterKind::Measurement: return pick(controls.txtValue);
    case RegisterKind::Parameter: return pick(controls.txtsetValue);
    case RegisterKind::Spare: break;
    }
    return nullptr;
}

// A palette change repaints the box, so it is made only when the colour differs.
void setTextBlack(QLineEdit* box)
{
    QPalette palette = box->palette();
    if (palette.color(QPalette::Text) == Qt::black)
        return;
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
}

}  // namespace

LastRequest frmMain::lastRequest() const
{
    return {RequestKind(CmdType), StartReadId, ParamIndex, m_lastFrame};
}

void frmMain::MSComm1_OnComm()
{
    if (EventCount < std::numeric_limits<qint32>::max())
        ++EventCount;
    m_controls.lblErrCounter->setText(QString::number(EventCount));

    if (MSComm1.CommEvent() != CommControl::kEventReceive)
        return;

    const QByteArray reply = MSComm1.Input();
    const ReplyMeaning meaning = replyMeaning(reply, lastRequest());
    // Bytes arriving after the read are dropped with the rest, unless they
    // begin an echo still on its way: the next bytes raise the event again,
    // and the whole echo is shown and read then.
    if (!meaning.awaitsRest)
        MSComm1.setInBufferCount(0);
    m_controls.txtState->setPlainText(replyHexText(reply));

    paintReply(meaning);
    m_watch.reportReceived(reply, lastRequest(), meaning);
    profileBytesReceived(reply);

    bringToFront(m_controls.imgConnected);
}

void frmMain::paintReply(const ReplyMeaning& meaning)
{
    for (const FieldText& field : meaning.fields) {
        if (QLineEdit* box = valueBox(m_controls, field))
            showText(box, field.text);
    }
    for (int k = 0; k < meaning.measurementFieldsToBlacken; ++k)
        setTextBlack(m_controls.txtValue[k]);
    if (meaning.address) {
        showText(m_controls.txtSetID[0], QString::number(*meaning.address));
        showText(m_controls.txtStationID, QString::number(*meaning.address));
    }
}
