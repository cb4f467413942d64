#include "link/port_naming.h"

#include "link/settings_location.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <climits>
#include <unistd.h>

QString portsFolder()
{
    return settingsLocationInUse().portsFolder;
}

namespace {

// The entry of port n: the COMn of the ports folder when there is one, else
// the built-in port. A dangling link still wins: the operator named this
// port, and opening it then reports a missing device instead of quietly
// using another port.
QString portEntry(int portNumber)
{
    const QString link = portsFolder() + QStringLiteral("/COM%1").arg(portNumber);
    const QFileInfo entry(link);
    if (entry.isSymLink() || entry.exists())
        return link;
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

}  // namespace

QString portDevicePath(int portNumber)
{
    const QString entry = portEntry(portNumber);
    const QString named = linkText(entry);
    return namesGateway(named) ? named : entry;
}

QString linkText(const QString& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

QString lineNameForPortName(const QString& name)
{
    // "COM" and a number written as the port list writes it: no sign, no leading zero.
    const QStringView digits = QStringView(name).mid(3);
    if (!name.startsWith(QLatin1String("COM")) || digits.isEmpty() || digits.front() == QLatin1Char('0'))
        return name;
    bool isNumber = false;
    const int number = digits.toInt(&isNumber, 10);
    const bool plainDigits = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    if (!isNumber || !plainDigits || number > 255)
        return name;
    return portDevicePath(number);
}

PortRoute portRoute(int portNumber)
{
    PortRoute route{.path = portEntry(portNumber)};
    const QFileInfo entry(route.path);
    if (!entry.isSymLink())
        return route;
    route.isLink = true;
    const QString named = linkText(route.path);
    if (namesGateway(named)) {
        route.named = named;
        route.namesGateway = true;
        route.gateway = gatewayAddress(named);
        return route;
    }
    route.named = entry.symLinkTarget();
    route.device = entry.canonicalFilePath();
    return route;
}

QString resolvedDevicePath(const QString& path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? path : device;
}
