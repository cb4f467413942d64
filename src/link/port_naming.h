#pragma once

#include "link/gateway_address.h"

#include <QString>

#include <optional>

// Where port number n leads: a link named "COMn" in the ports folder wins
// (the folder named by TV4182E_PORT_DIR, else "ports" beside the comm.set in
// use); otherwise the n-th built-in serial port, /dev/ttyS{n-1}. A link whose
// target names a gateway ("tcp://HOST:PORT", "rtu-over-tcp://HOST:PORT")
// leads to that gateway: the name comes back as written in the link, well
// formed or not, for the line that opens it to say which. These are Linux's
// names; a port to another system gives its own names here.
QString portsFolder();
QString portDevicePath(int portNumber);

// The line name a port leads to, as a line opens it: a device path, or a
// gateway's URL. "COMn" (n from 1 to 255) leads where the window's entry
// "COMn" leads; any other name is a device path or a gateway's name, taken as
// given. The window, the command-line tool and the bridge resolve a COM
// number here.
QString lineNameForPortName(const QString& name);

// What a symbolic link says, as written (readlink): Qt's reading takes
// "tcp://h:502" for a path in the link's folder. Empty for no link.
QString linkText(const QString& path);

// What port n opens now: the path, and for a link in the ports folder what
// it names and the device or gateway that is; the window words it for the
// operator.
struct PortRoute {
    QString path{};
    bool isLink = false;
    QString named{};   // a link: what it names (a gateway's name as written)
    QString device{};  // a link to a device: the device it leads to in the end; empty when that is missing
    bool namesGateway = false;               // a link whose target is a gateway's name
    std::optional<GatewayAddress> gateway{};  // that gateway; none when its name is malformed
    bool operator==(const PortRoute&) const = default;
};
PortRoute portRoute(int portNumber);

// The device a path leads to, links followed, for opening it: serial lock
// files are named after the path opened, so COM4 and the device it names
// must be opened by one name to be one port to every program. A path that
// leads nowhere comes back as given, for its open to fail on it.
QString resolvedDevicePath(const QString& path);
