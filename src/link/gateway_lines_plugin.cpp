// The plugin that carries the gateway lines, and Qt's network library with
// them, into the window when it first opens a gateway's port.
#include "link/gateway_lines.h"
#include "link/modbus_tcp_line.h"
#include "link/tcp_line.h"

#include <QObject>

class GatewayLines final : public QObject, public GatewayLinePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TV4182E_GATEWAY_LINE_PLUGIN_IID)
    Q_INTERFACES(GatewayLinePlugin)

public:
    std::unique_ptr<BusLine> makeLine(GatewayAddress::Mode mode) override
    {
        if (mode == GatewayAddress::Mode::ModbusTcp)
            return std::make_unique<ModbusTcpLine>();
        return std::make_unique<TcpLine>();
    }
};

#include "gateway_lines_plugin.moc"
