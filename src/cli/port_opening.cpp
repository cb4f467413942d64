#include "cli/port_opening.h"

#include "english/link_words.h"

QString openPort(RtuMaster& master, const BusLine& line, const QString& portName, const QString& lineName)
{
    const OpenFailure failure = master.open(lineName);
    if (failure == OpenFailure::None)
        return {};
    return cannotOpenText(failure, line, portName, lineName);
}
