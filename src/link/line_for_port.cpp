#include "link/line_for_port.h"

#include "link/gateway_address.h"
#include "link/modbus_tcp_line.h"
#include "link/qt_serial_line.h"
#include "link/tcp_line.h"

std::unique_ptr<BusLine> lineForPort(const QString& name, int wakeDescriptor)
{
    if (!namesGateway(name))
        return std::make_unique<QtSerialLine>(wakeDescriptor);
    const std::optional<GatewayAddress> gateway = gatewayAddress(name);
    if (!gateway)
        return std::make_unique<TcpLine>(wakeDescriptor);
    if (gateway->mode == GatewayAddress::Mode::ModbusTcp)
        return std::make_unique<ModbusTcpLine>(wakeDescriptor);
    return std::make_unique<TcpLine>(wakeDescriptor);
}
