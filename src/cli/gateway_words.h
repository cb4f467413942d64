#pragma once

#include "link/gateway_problem.h"

#include <QString>

// Why a gateway's connection could not be made, in the tool's words: "Host
// not found", "no answer within 5 s", the system's reason.
QString gatewayProblemText(const GatewayProblem& problem);
