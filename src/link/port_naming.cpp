#include "link/port_naming.h"

#include "link/settings_location.h"

#include <QFileInfo>

#include <algorithm>

QString portsFolder()
{
    return settingsLocationInUse().portsFolder;
}

QString portDevicePath(int portNumber)
{
    // A dangling link still wins: the operator named this port, and opening it
    // then reports a missing device instead of quietly using another port.
    const QString link = portsFolder() + QStringLiteral("/COM%1").arg(portNumber);
    const QFileInfo entry(link);
    if (entry.isSymLink() || entry.exists())
        return link;
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

QString devicePathForPortName(const QString& name)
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
    PortRoute route{.path = portDevicePath(portNumber)};
    const QFileInfo entry(route.path);
    if (!entry.isSymLink())
        return route;
    route.isLink = true;
    route.named = entry.symLinkTarget();
    route.device = entry.canonicalFilePath();
    return route;
}

QString resolvedDevicePath(const QString& path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? path : device;
}
