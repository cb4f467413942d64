#pragma once

#include <QString>

// One line on stderr for one event, "tv4182e-bridge: " first; never one a
// reading. A control character in it is written escaped: a line stays one line.
void logEvent(const QString& line);

// A configured value as the bridge echoes it, in a message or the log:
// in double quotes, with \ and " and every character that is not printable
// escaped as in a TOML basic string (\n, \u001B, \u202E), so that a value
// can never forge a line of its own nor colour a terminal, and can be
// pasted back into the file.
QString quoted(const QString& value);
// The same escapes, no quotes, leaving " and \ as they are: a whole line
// made safe to print.
QString printable(const QString& line);
