// Start-up, the port list and the save button: choosing, configuring and
// opening the one serial port, and keeping the choice in comm.set.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "link/settings_file.h"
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
    // A port that fails to open is reported by the next request that finds it closed.
    MSComm1.setPortOpen(true);
    OpenOnComm();
    PortReady = true;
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
    const bool opened = MSComm1.PortOpen();
    if (!writeError && opened) {
        showMessage(tr(kSaved), tr(kSystemNotice), MessageBoxes::Icon::None);
        return;
    }
    QStringList problems;
    if (writeError)
        problems << settingsWriteFailureText(*writeError);
    if (!opened) {
        problems << tr("串口 COM%1 无法打开：%2")
                        .arg(CommNum)
                        .arg(openFailureText(MSComm1.lastOpenFailure(), MSComm1.lastOpenHolder()));
    }
    if (!writeError)
        problems.prepend(tr("串口设置已保存。"));
    showMessage(problems.join(QLatin1Char('\n')), tr(kSystemInformation), MessageBoxes::Icon::Warning);
}
