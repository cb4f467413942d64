#pragma once

#include "bus/session_failure.h"
#include "link/gateway_problem.h"
#include "link/open_failure.h"
#include "link/rtu_master.h"
#include "link/bus_line.h"

#include <QString>

// The link's reasons in the English of the command line and the bridge's log.

// Why a line would not open: "no such device", "the port is in use by
// another program (minicom, process 812)", "connection refused: nothing
// listens at that port", a gateway's problem.
QString openFailureReason(const LineOpenFailure& why, const QString& lineName);
// The whole line: "cannot open COM4 (/dev/pts/3): REASON".
QString cannotOpenText(OpenFailure failure, const BusLine& line, const QString& portName, const QString& lineName);
QString cannotOpenText(const LineOpenFailure& why, const QString& portName, const QString& lineName);
// "COM4 (/dev/ttyUSB0)", or the device path alone when that is the name given.
QString portText(const QString& portName, const QString& lineName);

// Why a gateway's connection could not be made: "Host not found", "no
// answer within 5 s", the system's reason.
QString gatewayProblemText(const GatewayProblem& problem);

// Why the line dropped an answer it received, for the traffic trace:
// "dropped: unit 0, not the unit asked, 3".
QString droppedText(const LineEvent& event);
