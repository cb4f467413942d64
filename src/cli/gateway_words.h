#pragma once

#include "link/gateway_problem.h"
#include "link/rtu_master.h"

#include <QString>

// Why a gateway's connection could not be made, in the tool's words: "Host
// not found", "no answer within 5 s", the system's reason.
QString gatewayProblemText(const GatewayProblem& problem);

// Why the line dropped an answer it received, for the traffic trace:
// "dropped: unit 0, not the unit asked, 3".
QString droppedText(const LineEvent& event);
