#include "app/frm_main.h"

#include "app/app_identity.h"
#include "link/comm_control.h"
#include "protocol/crc16.h"
#include "protocol/hex_text.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>

frmMain::frmMain(CommControl& port, MessageBoxes& messages, QString settingsFile,
                 const SerialDeviceEnumerator* devices, QWidget* parent)
    : QWidget(parent), MSComm1(port), m_messages(messages), m_settingsFile(std::move(settingsFile)),
      m_systemDevices(devices ? nullptr : std::make_unique<QtSerialDeviceEnumerator>()),
      m_devices(devices ? *devices : *m_systemDevices)
{
    setObjectName(QStringLiteral("frmMain"));
    m_controls = buildMainWindow(this, mainWindowCaption());
    refreshPortListTooltips();
    // A precise timer keeps a 50 ms polling period from drifting by the
    // coarse timer's 5 % slack.
    Timer2.setTimerType(Qt::PreciseTimer);
    connectControls();
    offerWatchingWindows();
    offerProfiles();
    Form_Load();
}

void frmMain::connectControls()
{
    const MainWindowControls& c = m_controls;
    connect(c.Combo1, &QComboBox::activated, this, &frmMain::Combo1_Click);
    connect(c.Combo1, &DropDown::popupAboutToShow, this, &frmMain::refreshPortListTooltips);
    c.Combo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(c.Combo1, &QWidget::customContextMenuRequested, this, &frmMain::showPortListMenu);
    connect(c.cmdCom, &QPushButton::clicked, this, &frmMain::cmdCom_Click);
    connect(c.comDoOnce, &QPushButton::clicked, this, &frmMain::comDoOnce_Click);
    connect(c.cmdOneM, &QPushButton::clicked, this, &frmMain::cmdOneM_Click);
    connect(c.cmdStopOnce, &QPushButton::clicked, this, &frmMain::cmdStopOnce_Click);
    connect(c.cmdReadRef, &QPushButton::clicked, this, &frmMain::cmdReadRef_Click);
    connect(c.cmdReadAdd, &QPushButton::clicked, this, &frmMain::cmdReadAdd_Click);
    connect(c.cmdChangeID, &QPushButton::clicked, this, &frmMain::cmdChangeID_Click);
    for (int i = 0; i < int(c.cmdREADS.size()); ++i) {
        connect(c.cmdREADS[i], &QPushButton::clicked, this, [this, i] { cmdREADS_Click(i); });
        connect(c.cmdSet[i], &QPushButton::clicked, this, [this, i] { cmdSet_Click(i); });
    }
    connect(&Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
    connect(&MSComm1, &CommControl::OnComm, this, &frmMain::MSComm1_OnComm);
}

void frmMain::Crc16(const RequestFrame& cmdstring, qint16 j)
{
    // Bytes 0 to j; a j below 0 covers none and leaves the initial 0xFFFF.
    const auto count = std::clamp<int>(j + 1, 0, int(cmdstring.size()));
    const std::uint16_t crc = crc16Modbus(std::span(cmdstring).first(std::size_t(count)));
    HiByte = crc & 0xFF;
    LoByte = quint8(crc >> 8);
}

QString frmMain::FormatHex(quint8 bb)
{
    return hexByte(bb);
}

void frmMain::showMessage(const QString& text)
{
    showMessage(text, applicationTitle(), MessageBoxes::Icon::None);
}

void frmMain::showMessage(const QString& text, const QString& title, MessageBoxes::Icon icon)
{
    // Ticks that come while the box is on screen hold back only when a tick
    // opened it. What runs while it is on screen is no longer the tick.
    const QScopedValueRollback tickBox(m_tickBoxOnScreen, m_tickBoxOnScreen || m_ticking);
    const QScopedValueRollback notTicking(m_ticking, false);
    m_messages.show(text, title, icon);
}
