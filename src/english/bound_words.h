#pragma once

#include <QString>

// The device's bounds in the English of the command line and the bridge.

// "4800, 9600, 14400 or 19200", for a message that refuses another baud.
QString sensorBaudsText();
