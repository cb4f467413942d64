#pragma once

#include "app/message_boxes.h"
#include "app/qt_profile_dialogs.h"
#include "app/timer_wake_up.h"
#include "device/answer_values.h"
#include "device/parameter_write.h"
#include "device/reply_meaning.h"
#include "device/sensor_request.h"
#include "protocol/reply_scan.h"
#include "link/serial_devices.h"
#include "link/settings_file.h"
#include "protocol/request_frame.h"
#include "ui/main_window_controls.h"
#include "ui/watch_feed.h"
#include "ui/window_requests.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
class CommControl;
class QComboBox;
class QMenu;
class QProgressDialog;
class TrafficLogWindow;
class TrendWindow;

// The one window. It owns the state of the link and of the last request, and
// routes each control's event to its handler. A handler reads its controls,
// asks the device layer what to send or what to tell the operator, runs send
// sequence A or B, and paints what the reply means. The handlers are split by
// concern: the port and start-up (frm_main_port.cpp), the port list's menu
// and its port assignment dialog (frm_main_port_list.cpp), the request buttons and
// the polling timer (frm_main_requests.cpp), the two send sequences
// (frm_main_send.cpp), the port's event (frm_main_replies.cpp), the trend
// and traffic log beside the window (frm_main_watch.cpp), and the calibration
// profiles (frm_main_profiles.cpp).
class frmMain : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs the load handler: the saved port is opened
    // before the window is first shown. `devices` lists the serial devices
    // for port assignment; without one, the system's.
    frmMain(CommControl& port, MessageBoxes& messages, QString settingsFile,
            const SerialDeviceEnumerator* devices = nullptr, QWidget* parent = nullptr);

    // Public procedures.
    void Crc16(const RequestFrame& cmdstring, qint16 j);
    static QString FormatHex(quint8 bb);
    void OpenOnComm();
    void CloseOnComm();  // kept for callers of the window; nothing in it closes the port this way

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
    // A gateway's port finished opening in the background.
    void MSComm1_OpenEnded();

    // Read access for tests and tools.
    const MainWindowControls& controls() const { return m_controls; }
    qint16 cmdType() const { return CmdType; }
    qint16 replyLength() const { return ReplyLength; }
    qint16 paramIndex() const { return ParamIndex; }
    const QString& sendText() const { return SendText; }
    bool portReady() const { return PortReady; }
    qint32 eventCount() const { return EventCount; }
    const QTimer& timer2() const { return Timer2; }
    // A profile is saved or applied: it waits for the sensor, or for the operator.
    bool profileRuns() const { return m_profileRuns; }

    // The trend ("趋势图…") and the traffic log ("通信记录…"), offered by the
    // context menus of the measurement panel and of the monitor group.
    void openTrendWindow();
    void openTrafficLog();
    WatchFeed& watchFeed() { return m_watch; }

    // "保存参数到文件…" and "从文件写入参数…", offered by the context menu of
    // the calibration group. Their dialogs are Qt's unless others are given.
    void saveProfile();
    void applyProfile();
    void setProfileDialogs(ProfileDialogs& dialogs);

private:
    // Send sequence A: tests the port first; with the port closed it reports
    // and sends nothing. Returns whether the request went out.
    bool sendSequenceA(const SensorRequest& request);
    // Send sequence B: shows the frame first and tests the port last. The
    // address query leaves ReplyLength as the request before it set it.
    enum class ReplyLengthIs { Set, Kept };
    void sendSequenceB(const SensorRequest& request, ReplyLengthIs replyLength = ReplyLengthIs::Set);
    void resetPortForRequest();
    void takeChecksum(const RequestFrame& frame);
    void writeRequest(const RequestFrame& frame);
    void showRequest(const RequestFrame& frame);

    // The request group's four texts, and the operator's message when a test
    // refuses them.
    std::optional<RequestFields> testedRequestFields();
    // Shows a refusal's message; returns the request when there is none.
    const SensorRequest* requestOrMessage(const OrRefusal<SensorRequest>& outcome);
    void paintReply(const ReplyMeaning& meaning);
    LastRequest lastRequest() const;

    // The selected entry of a drop-down list, or -1 when the text is typed.
    static int selectedIndex(const QComboBox* list);
    void applySettingsText();
    // Closes the port and takes the chosen port-list entry as the port
    // number; false, after asking for one, when no entry is chosen.
    bool closeAndTakeChosenPort();
    void openSelectedPort();
    // The save's message: saved, or why the file or the port failed.
    void reportSave(const std::optional<SettingsWriteFailure>& writeError);
    // The baud list's tooltip says when the baud means nothing (a gateway).
    void refreshBaudListTooltip();
    // "COM n cannot be opened: why", with the port's last reason.
    QString cannotOpenText() const;
    // For a read request that finds a gateway's port closed: opens it once
    // more; whether it is open (or connecting) now.
    bool openGatewayAgain();

    // The port list's tooltips name what each entry opens now.
    void refreshPortListTooltips();
    // "分配串口设备…", offered by the port list's context menu.
    void showPortListMenu(const QPoint& at);
    void openAssignPortDialog();

    // Every frame sent and every set of bytes received is reported to m_watch.
    void offerWatchingWindows();
    void reportSent(const SensorRequest& request);

    // The calibration profiles: the read of all parameters that comes first,
    // the wait for a request's answer, and the writes with their read-backs.
    // A request goes out and the flow returns to the event loop; its answer,
    // or a second without one, takes the flow on to its next step.
    void offerProfiles();
    // The address the parameter block read went to, once it is out.
    std::optional<std::uint8_t> readAllParameters();
    bool refusedWhilePolling(const QString& title);
    using AnswerStep = std::function<void(const ReplyScan&)>;
    // `then` gets the answer (or refusal) to the last frame, or Incomplete
    // when none came within a second; from the event loop, as the port's event
    // has ended.
    void awaitAnswer(AnswerStep then);
    void profileBytesReceived(const QByteArray& received);
    void profileReplyWaitEnded();
    void answerAwaited(const ReplyScan& scan);
    // A step of a flow; the flow runs on while the step left an answer awaited.
    void runProfileStep(const std::function<void()>& step);
    // The parameters the sensor at `address` holds.
    using HeldParameters = std::function<void(const std::vector<ParameterValue>&, std::uint8_t address)>;
    void readParametersFirst(const QString& title, const QString& notDone, HeldParameters then);
    void saveHeldParameters(const std::vector<ParameterValue>& held, std::uint8_t address);
    void applyToHeld(const CalibrationProfile& profile, const std::vector<ParameterValue>& held, std::uint8_t address);
    // The writes to the sensor at `address`, one change after the other,
    // each written and read back (the read-back fills the parameter's box).
    void writeChanges(const std::vector<ParameterChange>& changes, std::uint8_t address);
    void writeNextChange();
    void sendWriteStep();
    void reportWrites();

    void showMessage(const QString& text);
    void showMessage(const QString& text, const QString& title, MessageBoxes::Icon icon);
    void connectControls();

    CommControl& MSComm1;
    MessageBoxes& m_messages;
    const QString m_settingsFile;
    MainWindowControls m_controls;
    QTimer Timer2;
    TimerWakeUp m_timer2WakeUp{Timer2};  // ticks on time, not up to 1 ms late
    std::unique_ptr<SerialDeviceEnumerator> m_systemDevices;  // when none is given
    const SerialDeviceEnumerator& m_devices;
    QMenu* m_portListMenu = nullptr;
    WatchFeed m_watch;
    TrendWindow* m_trendWindow = nullptr;     // made when first opened
    TrafficLogWindow* m_trafficLog = nullptr;  // made when first opened
    std::unique_ptr<QtProfileDialogs> m_qtProfileDialogs;
    ProfileDialogs* m_profileDialogs = nullptr;
    bool m_profileRuns = false;  // a save or an apply is under way
    QTimer m_profileReplyWait;   // a second for each request of a profile
    RequestFrame m_awaitedFrame{};
    AnswerStep m_answerThen;     // set while a profile waits for an answer
    std::optional<ApplySequence> m_apply;
    QProgressDialog* m_applyProgress = nullptr;  // while the writes run

    qint16 CmdType = 0;
    qint16 ReplyLength = 0;
    qint16 ParamIndex = 0;
    QString SendText;
    bool PortReady = false;
    qint32 EventCount = 0;
    qint64 m_pollCount = 0;  // what lblCounter shows

    // A gateway's port opens in the background: a save tells its outcome
    // once known, and a request sent meanwhile learns of a failure then.
    struct SaveAwaitingOpen {
        std::optional<SettingsWriteFailure> writeError;
    };
    std::optional<SaveAwaitingOpen> m_saveAwaitingOpen;
    bool m_sentWhileConnecting = false;

    RequestFrame m_lastFrame{};    // the frame of the last request that went out or was shown
    bool m_ticking = false;        // a polling tick is running
    bool m_tickBoxOnScreen = false;  // a box that a tick opened is on screen
};
