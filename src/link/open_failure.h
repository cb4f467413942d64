#pragma once

#include "link/comm_control.h"

#include <QSerialPort>
#include <QString>

// Why opening the device at `devicePath` failed, from the error QSerialPort
// reported: the window's adapter and the command-line tool tell the operator
// the same reason.
CommControl::OpenFailure openFailureOf(QSerialPort::SerialPortError error, const QString& devicePath);
