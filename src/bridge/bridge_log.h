#pragma once

#include <QString>

// One line on stderr for one event, "tv4182e-bridge: " first; never one a reading.
void logEvent(const QString& line);
