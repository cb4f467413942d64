#pragma once

#include "link/open_failure.h"
#include "link/port_holder.h"

#include <QString>

#include <optional>

// The window's words for why the port would not open, or empty for None. A
// busy port names its holder when one is known.
QString openFailureText(OpenFailure failure, const std::optional<PortHolder>& holder = std::nullopt);
