// The two ways a request goes out. Sequence A (reads) tests the port first and
// reports a closed port; sequence B (writes and the address query) shows the
// frame first and tests the port last, quietly.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "protocol/hex_text.h"
#include "ui/lamps.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

const QString kPortNotOpen = QStringLiteral("打开串口出错，请确定串口是否已被占用");

// Polling sends the same request every period; a box whose text does not
// change is left alone rather than laid out and repainted again.
void emptyReplyBox(QPlainTextEdit* box)
{
    if (!box->document()->isEmpty())
        box->clear();
}

void showRequestText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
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

RequestFrame frmMain::withChecksum(RequestFrame buffer)
{
    // The checksum of bytes 0 to 5, low byte first, as Crc16 leaves it.
    Crc16(buffer, 5);
    buffer[6] = quint8(HiByte);
    buffer[7] = LoByte;
    return buffer;
}

void frmMain::writeRequest(const RequestFrame& frame)
{
    MSComm1.setOutput(frameBytes(frame));
}

bool frmMain::sendSequenceA(const RequestFrame& frame, qint16 cmdType, qint16 replyLength,
                            std::optional<qint16> startReadId)
{
    emptyReplyBox(m_controls.txtState);

    if (!MSComm1.PortOpen()) {
        showMessage(kPortNotOpen);
        bringToFront(m_controls.imgNotConnected);
        PortReady = false;
        return false;
    }
    bringToFront(m_controls.ImgYellow);
    resetPortForRequest();

    const RequestFrame buffer = withChecksum(frame);

    ReplyLength = replyLength;
    if (startReadId)
        StartReadId = *startReadId;
    MSComm1.setRThreshold(ReplyLength);
    CmdType = cmdType;
    writeRequest(buffer);
    m_lastRequest = buffer;

    SendText = requestHexText(frameBytes(buffer));
    showRequestText(m_controls.txtCommand, SendText);
    return true;
}

void frmMain::sendSequenceB(const RequestFrame& frame, qint16 cmdType, std::optional<qint16> replyLength)
{
    CmdType = cmdType;
    SendText.clear();
    emptyReplyBox(m_controls.txtState);
    resetPortForRequest();

    const RequestFrame buffer = withChecksum(frame);

    if (replyLength)
        ReplyLength = *replyLength;
    SendText = requestHexText(frameBytes(buffer));
    MSComm1.setRThreshold(kWriteReplyLength);
    showRequestText(m_controls.txtCommand, SendText);
    m_lastRequest = buffer;

    if (MSComm1.PortOpen()) {
        bringToFront(m_controls.imgConnected);
        writeRequest(buffer);
    } else {
        bringToFront(m_controls.imgNotConnected);
    }
}
