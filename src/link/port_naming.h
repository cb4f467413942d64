#pragma once

#include <QString>

// Where port number n leads: a link named "COMn" in the ports folder wins
// (the folder named by TV4182E_PORT_DIR, else "ports" beside the comm.set in
// use); otherwise the n-th built-in serial port, /dev/ttyS{n-1}. These are
// Linux's names; a port to another system gives its own names here.
QString portsFolder();
QString portDevicePath(int portNumber);

// A port as the operator names it: "COMn" (n from 1 to 255) leads where the
// window's entry "COMn" leads; any other name is a device path, taken as given.
QString devicePathForPortName(const QString& name);

// What port n opens now: the path, and for a link in the ports folder what
// it names and the device that is; the window words it for the operator.
struct PortRoute {
    QString path{};
    bool isLink = false;
    QString named{};   // a link: what it names
    QString device{};  // a link: the device it leads to in the end; empty when that is missing
    bool operator==(const PortRoute&) const = default;
};
PortRoute portRoute(int portNumber);

// The device a path leads to, links followed, for opening it: serial lock
// files are named after the path opened, so COM4 and the device it names
// must be opened by one name to be one port to every program. A path that
// leads nowhere comes back as given, for its open to fail on it.
QString resolvedDevicePath(const QString& path);
