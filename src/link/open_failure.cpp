#include "link/open_failure.h"

#include <QFile>

#include <unistd.h>

namespace {

// A permission error is not always about permissions: Qt takes a lock file
// before it looks at the device, and reports a lock held by another program,
// or a device opened for exclusive use, the same way. The device tells which.
OpenFailure permissionFailure(const QString& path)
{
    const QByteArray device = QFile::encodeName(path);
    if (::access(device.constData(), F_OK) != 0)
        return OpenFailure::NoSuchDevice;
    return ::access(device.constData(), R_OK | W_OK) == 0 ? OpenFailure::Busy : OpenFailure::AccessDenied;
}

}  // namespace

OpenFailure openFailureOf(QSerialPort::SerialPortError error, const QString& devicePath)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return OpenFailure::NoSuchDevice;
    case QSerialPort::PermissionError:
        return permissionFailure(devicePath);
    case QSerialPort::OpenError:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}
