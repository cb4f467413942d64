#pragma once

#include "ui/refusal_reason.h"

#include <QString>

// The window's message for a request the device layer refuses, as operators
// have always read it.
QString refusalText(RefusalReason reason);
