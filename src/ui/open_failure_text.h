#pragma once

#include "link/gateway_problem.h"
#include "link/open_failure.h"
#include "link/port_holder.h"

#include <QString>

#include <optional>

class CommControl;

// The window's words for why the port would not open, or empty for None. A
// busy port names its holder when one is known.
QString openFailureText(OpenFailure failure, const std::optional<PortHolder>& holder = std::nullopt);

// Why a gateway's port would not open, naming the gateway, e.g.
// "网关 tcp://192.168.1.50:502 拒绝连接".
QString gatewayProblemText(const GatewayProblem& problem);

// Why the port's last open failed: the gateway's problem for a port that
// names one, else the serial port's reason.
QString portOpenFailureText(const CommControl& port);
