// The two watching windows beside the main window: the trend of the six
// measurements and the traffic log. Each opens from the context menu of the
// group it watches and lives, hidden when closed, until the window ends.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "ui/group_menu.h"
#include "ui/traffic_log_window.h"
#include "ui/trend_window.h"
#include "ui/window_place.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>

void frmMain::offerWatchingWindows()
{
    auto* trend = new QAction(tr("趋势图…"), this);
    trend->setObjectName(QStringLiteral("mnuTrend"));
    connect(trend, &QAction::triggered, this, &frmMain::openTrendWindow);
    offerInContextMenu(m_controls.PictureShow, trend, QStringLiteral("mnuMeasurementPanel"));

    auto* traffic = new QAction(tr("通信记录…"), this);
    traffic->setObjectName(QStringLiteral("mnuTrafficLog"));
    connect(traffic, &QAction::triggered, this, &frmMain::openTrafficLog);
    offerInContextMenu(findChild<QGroupBox*>(QStringLiteral("Frame1")), traffic, QStringLiteral("mnuMonitor"));
}

void frmMain::reportSent(const SensorRequest& request)
{
    // Told if the gateway's connection this request waits for cannot be made.
    if (MSComm1.PortConnecting())
        m_sentWhileConnecting = true;
    m_watch.reportSent({request.kind, StartReadId, qint16(request.parameterIndex.value_or(ParamIndex)), request.frame});
}

void frmMain::openTrendWindow()
{
    if (!m_trendWindow)
        m_trendWindow = new TrendWindow(m_watch, windowPlacesFile(m_settingsFile), this);
    m_trendWindow->show();
    m_trendWindow->raise();
    m_trendWindow->activateWindow();
}

void frmMain::openTrafficLog()
{
    if (!m_trafficLog)
        m_trafficLog = new TrafficLogWindow(m_watch.record(), windowPlacesFile(m_settingsFile), this);
    m_trafficLog->show();
    m_trafficLog->raise();
    m_trafficLog->activateWindow();
}
