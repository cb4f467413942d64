// Start-up, the port list and the save button: choosing, configuring and
// opening the one serial port, and keeping the choice in comm.set.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "link/settings_file.h"
#include "ui/lamps.h"
#include "ui/link_reason_text.h"
#include "ui/open_failure_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QFrame>

namespace {

const QString kLineFormat = QStringLiteral(",N,8,1");  // no parity, 8 data bits, 1 stop bit
constexpr qint16 kDefaultBaudRate = 9600;
constexpr int kPortListPositionsSearched = 25;

// Translated where shown (tr), in the window's language of the moment.
const char* const kChoosePort = QT_TRANSLATE_NOOP("frmMain", "请选择端口");
const char* const kPortInUse = QT_TRANSLATE_NOOP("frmMain", "所选的串行端口已被其他设备所使用!");
const char* const kSaved = QT_TRANSLATE_NOOP("frmMain", "串口设置保存成功");
const char* const kSystemInformation = QT_TRANSLATE_NOOP("frmMain", "系统信息");
const char* const kSystemNotice = QT_TRANSLATE_NOOP("frmMain", "系统提示");
const char* const kCannotOpen = QT_TRANSLATE_NOOP("frmMain", "串口 COM%1 无法打开：%2");

}  // namespace

int frmMain::selectedIndex(const QComboBox* list)
{
    // Typing into the list's text leaves no entry selected.
    const int index = list->currentIndex();
    return index >= 0 && list->currentText() == list->itemText(index) ? index : -1;
}

void frmMain::applySettingsText()
{
    MSComm1.setSettings(QString::number(CommRate) + kLineFormat);
}

void frmMain::OpenOnComm()
{
    MSComm1.setRThreshold(1);
    MSComm1.setInputMode(1);
}

void frmMain::CloseOnComm()
{
    MSComm1.setRThreshold(0);
    MSComm1.setInputMode(1);
}

void frmMain::Form_Load()
{
    m_controls.PictureShow->setVisible(true);

    // A missing or damaged file reads as zeros: no port is chosen and the
    // speed falls back to 9600 below.
    const CommSettingsRead saved = readCommSettings(m_settingsFile);
    CommNum = saved.settings.portNumber;
    CommRate = saved.settings.baudRate;

    m_controls.txtStationID->setText(QStringLiteral("1"));

    MSComm1.setCommPort(CommNum);
    MSComm1.setInputMode(1);
    MSComm1.setInputLen(0);
    MSComm1.setInBufferCount(0);
    MSComm1.setOutBufferCount(0);
    MSComm1.setSThreshold(0);
    MSComm1.setRThreshold(1);
    MSComm1.setInputMode(1);

    if (CommRate <= 0)
        CommRate = kDefaultBaudRate;
    applySettingsText();

    QComboBox* baudList = m_controls.Combo2;
    for (int i = 0; i < baudList->count(); ++i) {
        if (baudList->itemText(i).toInt() == CommRate)
            baudList->setCurrentIndex(i);
    }

    // Selecting the saved port runs the port-list handler, which opens it.
    QComboBox* portList = m_controls.Combo1;
    const QString savedPort = QStringLiteral("COM") + QString::number(CommNum);
    for (int i = 0; i < std::min(kPortListPositionsSearched, portList->count()); ++i) {
        if (portList->itemText(i) == savedPort) {
            portList->setCurrentIndex(i);
            Combo1_Click();
            break;
        }
    }
}

bool frmMain::closeAndTakeChosenPort()
{
    // What waited for the last open's gateway connection waits no more.
    m_saveAwaitingOpen.reset();
    m_sentWhileConnecting = false;
    if (MSComm1.PortOpen())
        MSComm1.setPortOpen(false);

    const int entry = selectedIndex(m_controls.Combo1);
    if (entry < 0) {
        showMessage(tr(kChoosePort));
        return false;
    }
    MSComm1.setCommPort(qint16(entry + 1));
    CommNum = MSComm1.CommPort();
    return true;
}

void frmMain::Combo1_Click()
{
    if (!closeAndTakeChosenPort())
        return;
    // The baud list counts only when the settings are saved.
    applySettingsText();
    if (MSComm1.PortOpen())
        return;
    openSelectedPort();
}

void frmMain::openSelectedPort()
{
    // A port that fails to open is reported by the next request that finds
    // it closed. A gateway's port reads open while it connects; the requests
    // sent meanwhile leave once it is connected.
    MSComm1.setPortOpen(true);
    OpenOnComm();
    PortReady = true;
    refreshBaudListTooltip();
}

QString frmMain::cannotOpenText() const
{
    return tr(kCannotOpen).arg(CommNum).arg(portOpenFailureText(MSComm1));
}

bool frmMain::openGatewayAgain()
{
    // A gateway may have come up since it refused: one more try, and a
    // request sent while it connects leaves once it is connected (or is
    // told lost with the reason). A serial port is not tried again here.
    if (MSComm1.LineHasBaudRate() || MSComm1.CommPort() != CommNum)
        return false;
    MSComm1.setPortOpen(true);
    return MSComm1.PortOpen();
}

void frmMain::refreshBaudListTooltip()
{
    m_controls.Combo2->setToolTip(MSComm1.LineHasBaudRate()
                                      ? QString()
                                      : tr("经网关连接时，波特率由网关设定，此处的选择不起作用"));
}

void frmMain::MSComm1_OpenEnded()
{
    if (m_saveAwaitingOpen) {
        const SaveAwaitingOpen save = *std::exchange(m_saveAwaitingOpen, std::nullopt);
        reportSave(save.writeError);
        return;
    }
    const bool requestLost = std::exchange(m_sentWhileConnecting, false);
    // With nothing waiting (the port opened at start-up or picked from the
    // list), a failure is told by the next request, as for a missing port.
    if (MSComm1.PortOpen() || !requestLost)
        return;
    // The request sent while connecting never left: as a sender that finds
    // the port closed, and with the reason, since it is known.
    bringToFront(m_controls.imgNotConnected);
    PortReady = false;
    showMessage(cannotOpenText());
}

void frmMain::cmdCom_Click()
{
    if (!closeAndTakeChosenPort())
        return;

    QComboBox* baudList = m_controls.Combo2;
    const int baudEntry = std::max(selectedIndex(baudList), 0);
    CommRate = qint16(baudList->itemText(baudEntry).toInt());
    applySettingsText();

    if (MSComm1.PortOpen()) {
        showMessage(tr(kPortInUse), tr(kSystemInformation), MessageBoxes::Icon::Warning);
        return;
    }
    openSelectedPort();

    // The choice is valid, so it is kept even when the port would not open;
    // the operator is told of either failure instead of a plain success.
    const std::optional<SettingsWriteFailure> writeError = writeCommSettings(m_settingsFile, {CommNum, CommRate});
    // A gateway's port tells whether it opened once its connection is made
    // or given up, within the connect limit; the window goes on meanwhile.
    if (MSComm1.PortConnecting()) {
        m_saveAwaitingOpen = SaveAwaitingOpen{writeError};
        return;
    }
    reportSave(writeError);
}

void frmMain::reportSave(const std::optional<SettingsWriteFailure>& writeError)
{
    const bool opened = MSComm1.PortOpen();
    if (!writeError && opened) {
        showMessage(tr(kSaved), tr(kSystemNotice), MessageBoxes::Icon::None);
        return;
    }
    QStringList problems;
    if (writeError)
        problems << settingsWriteFailureText(*writeError);
    if (!opened) {
        problems << cannotOpenText();
    }
    if (!writeError)
        problems.prepend(tr("串口设置已保存。"));
    showMessage(problems.join(QLatin1Char('\n')), tr(kSystemInformation), MessageBoxes::Icon::Warning);
}
