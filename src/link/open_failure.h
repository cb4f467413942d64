#pragma once

#include <QSerialPort>
#include <QString>

// Why a line would not open, as a value: the window words it in Chinese, the
// command-line tool in English. The last four are a gateway's, on TCP.
enum class OpenFailure {
    None,
    NoSuchDevice,
    AccessDenied,
    Busy,
    Other,
    ConnectionRefused,  // nothing listens at that port
    HostUnreachable,    // no route to the host or its network
    UnknownHost,        // the name does not resolve
    ConnectTimedOut,    // the host did not answer in time
};

// Why opening the device at `devicePath` failed, from the error QSerialPort
// reported: the window's adapter and the command-line tool tell the operator
// the same reason.
OpenFailure openFailureOf(QSerialPort::SerialPortError error, const QString& devicePath);
