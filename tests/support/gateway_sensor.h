#pragma once

#include "support/virtual_sensor_process.h"

#include <memory>

// The virtual sensor behind a serial-to-Ethernet gateway on loopback, in
// the mode its scheme names ("tcp" or "rtu-over-tcp"). Port 0 takes a free
// one; a sensor started on the port of one stopped stands for the gateway
// restarted. It publishes no COM link, so the ports folder the test has
// set stays the one in use.
class GatewaySensor {
public:
    GatewaySensor(const QString& scheme, const QStringList& arguments, quint16 port = 0)
    {
        const bool portDirSet = qEnvironmentVariableIsSet("TV4182E_PORT_DIR");
        const QByteArray portDir = qgetenv("TV4182E_PORT_DIR");
        m_sensor = std::make_unique<VirtualSensorProcess>(
            QStringList{"--listen", QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port)} + arguments);
        if (portDirSet)
            qputenv("TV4182E_PORT_DIR", portDir);
        else
            qunsetenv("TV4182E_PORT_DIR");
    }

    bool start() { return m_sensor->start(); }
    void stop() { m_sensor->stop(); }
    // "tcp://127.0.0.1:PORT", as the sensor printed it.
    QString address() const { return m_sensor->served(); }
    quint16 port() const { return quint16(address().section(QLatin1Char(':'), -1).toUInt()); }
    int requestsLogged() { return m_sensor->requestsLogged(); }

private:
    std::unique_ptr<VirtualSensorProcess> m_sensor;
};
