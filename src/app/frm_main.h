#pragma once

#include "app/message_boxes.h"
#include "protocol/request_frame.h"
#include "ui/main_window_controls.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class CommControl;

// The one window. It owns the state of the link and of the last request, and
// routes each control's event to its handler. The handlers live in the
// folders of their subsystems: start-up and port handlers in link/, the
// request buttons, the polling timer and the send sequences in operations/,
// the port event in replies/.
class frmMain : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs the load handler: the saved port is opened
    // before the window is first shown.
    frmMain(CommControl& port, MessageBoxes& messages, QString settingsFile, QWidget* parent = nullptr);

    // Public procedures.
    void Crc16(const RequestFrame& cmdstring, qint16 j);
    static QString FormatHex(quint8 bb);
    void OpenOnComm();
    void CloseOnComm();

    // Public members, as the request sender leaves them.
    qint32 HiByte = 0;  // CRC low-order byte, sent first
    quint8 LoByte = 0;  // CRC high-order byte, sent second
    qint16 CommNum = 0;
    qint16 CommRate = 0;
    qint16 StartReadId = 0;

    // Handlers, one per control event.
    void Form_Load();
    void Combo1_Click();
    void cmdCom_Click();
    void comDoOnce_Click();
    void cmdOneM_Click();
    void cmdStopOnce_Click();
    void Timer2_Timer();
    void cmdREADS_Click(int index);
    void cmdSet_Click(int index);
    void cmdReadRef_Click();
    void cmdReadAdd_Click();
    void cmdChangeID_Click();
    void MSComm1_OnComm();

    // Read access for tests and tools.
    const MainWindowControls& controls() const { return m_controls; }
    qint16 cmdType() const { return CmdType; }
    qint16 replyLength() const { return ReplyLength; }
    qint16 paramIndex() const { return ParamIndex; }
    const QString& sendText() const { return SendText; }
    bool portReady() const { return PortReady; }
    qint32 eventCount() const { return EventCount; }
    const QTimer& timer2() const { return Timer2; }

private:
    // Send sequence A: tests the port first; with the port closed it reports
    // and sends nothing. Returns whether the request went out.
    bool sendSequenceA(const RequestFrame& frame, qint16 cmdType, qint16 replyLength,
                       std::optional<qint16> startReadId);
    // Send sequence B: shows the frame first and tests the port last.
    void sendSequenceB(const RequestFrame& frame, qint16 cmdType, std::optional<qint16> replyLength);
    void resetPortForRequest();
    RequestFrame withChecksum(RequestFrame buffer);
    void writeRequest(const RequestFrame& frame);

    // The four request fields, tested in order; the first bad one is reported.
    bool requestFieldsValid();
    // The selected entry of a drop-down list, or -1 when the text is typed.
    static int selectedIndex(const QComboBox* list);
    void applySettingsText();
    // Closes the port and takes the chosen port-list entry as the port
    // number; false, after asking for one, when no entry is chosen.
    bool closeAndTakeChosenPort();
    void openSelectedPort();

    void showMessage(const QString& text);
    void showMessage(const QString& text, const QString& title, MessageBoxes::Icon icon);
    void connectControls();

    CommControl& MSComm1;
    MessageBoxes& m_messages;
    const QString m_settingsFile;
    MainWindowControls m_controls;
    QTimer Timer2;

    qint16 CmdType = 0;
    qint16 ReplyLength = 0;
    qint16 ParamIndex = 0;
    QString SendText;
    bool PortReady = false;
    qint32 EventCount = 0;

    RequestFrame m_lastRequest{};  // the frame of the last request that went out or was shown
    int m_openMessageBoxes = 0;    // polling stays quiet while one of ours is on screen
};
