// The port list beyond its picks: tooltips that name each entry's device, and
// the context menu that assigns serial devices to COM numbers. Nothing here
// opens or closes the port; a new assignment counts once the operator picks
// the entry or saves.
#include "app/frm_main.h"

#include "link/comm_control.h"
#include "link/port_assignment.h"
#include "link/port_naming.h"
#include "ui/assign_port_dialog.h"
#include "ui/link_reason_text.h"
#include "ui/port_list.h"

#include <QMenu>

void frmMain::refreshPortListTooltips()
{
    setPortListTooltips(m_controls.Combo1, [](int portNumber) { return portRouteText(portRoute(portNumber)); });
}

void frmMain::showPortListMenu(const QPoint& at)
{
    if (!m_portListMenu) {
        m_portListMenu = new QMenu(this);
        m_portListMenu->setObjectName(QStringLiteral("mnuPortList"));
        QAction* assign = m_portListMenu->addAction(tr("分配串口设备…"));
        assign->setObjectName(QStringLiteral("mnuAssignPort"));
        connect(assign, &QAction::triggered, this, &frmMain::openAssignPortDialog);
    }
    m_portListMenu->popup(m_controls.Combo1->mapToGlobal(at));
}

void frmMain::openAssignPortDialog()
{
    const int openPort = MSComm1.PortOpen() ? MSComm1.CommPort() : 0;
    auto* dialog = new AssignPortDialog(m_devices, PortAssignments(portsFolder()), openPort, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
