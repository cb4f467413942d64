#include "cli/port_opening.h"

#include "english/link_words.h"

QString openPort(RtuMaster& master, const SerialLine& line, const QString& portName, const QString& devicePath)
{
    const OpenFailure failure = master.open(devicePath);
    if (failure == OpenFailure::None)
        return {};
    return cannotOpenText(failure, line, portName, devicePath);
}
