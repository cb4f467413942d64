// The two ways a request goes out. Sequence A (reads) tests the port first and
// reports a closed port; sequence B (writes and the address query) shows the
// frame first and tests the port last, quietly.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "protocol/hex_text.h"
#include "ui/lamps.h"
#include "ui/shown_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

const char* const kPortNotOpen = QT_TRANSLATE_NOOP("frmMain", "打开串口出错，请确定串口是否已被占用");

// Polling sends the same request every period; an empty box is left alone
// rather than laid out and repainted again.
void emptyReplyBox(QPlainTextEdit* box)
{
    if (!box->document()->isEmpty())
        box->clear();
}

}  // namespace

void frmMain::resetPortForRequest()
{
    // Bytes of an older reply still buffered are dropped, and no receive
    // event fires until the new threshold is set.
    MSComm1.setInBufferCount(0);
    MSComm1.setInputLen(0);
    MSComm1.setInputMode(1);
    MSComm1.setRThreshold(0);
}

void frmMain::takeChecksum(const RequestFrame& frame)
{
    // The frame was sealed where it was built; HiByte holds the CRC byte
    // sent first (its low-order byte), LoByte the one sent second.
    const FrameCrc crc = frameCrc(frame);
    HiByte = crc.sentFirst;
    LoByte = crc.sentSecond;
}

void frmMain::writeRequest(const RequestFrame& frame)
{
    MSComm1.setOutput(frameBytes(frame));
}

void frmMain::showRequest(const RequestFrame& frame)
{
    SendText = requestHexText(frameBytes(frame));
    showText(m_controls.txtCommand, SendText);
}

bool frmMain::sendSequenceA(const SensorRequest& request)
{
    emptyReplyBox(m_controls.txtState);

    if (!MSComm1.PortOpen() && !openGatewayAgain()) {
        // A gateway's failure is told with its reason; a serial port's in
        // the window's own words.
        showMessage(MSComm1.LineHasBaudRate() ? tr(kPortNotOpen) : cannotOpenText());
        bringToFront(m_controls.imgNotConnected);
        PortReady = false;
        return false;
    }
    bringToFront(m_controls.ImgYellow);
    resetPortForRequest();
    takeChecksum(request.frame);

    ReplyLength = qint16(request.receiveThreshold);
    if (request.firstRegister)
        StartReadId = qint16(*request.firstRegister);
    MSComm1.setRThreshold(ReplyLength);
    CmdType = kindCode(request.kind);
    writeRequest(request.frame);
    reportSent(request);
    m_lastFrame = request.frame;

    showRequest(request.frame);
    return true;
}

void frmMain::sendSequenceB(const SensorRequest& request, ReplyLengthIs replyLength)
{
    CmdType = kindCode(request.kind);
    SendText.clear();
    emptyReplyBox(m_controls.txtState);
    resetPortForRequest();
    takeChecksum(request.frame);

    if (replyLength == ReplyLengthIs::Set)
        ReplyLength = qint16(request.receiveThreshold);
    // Every request of this sequence raises the receive event at six bytes.
    MSComm1.setRThreshold(request.receiveThreshold);
    showRequest(request.frame);
    m_lastFrame = request.frame;

    if (MSComm1.PortOpen()) {
        bringToFront(m_controls.imgConnected);
        writeRequest(request.frame);
        reportSent(request);
    } else {
        bringToFront(m_controls.imgNotConnected);
    }
}
