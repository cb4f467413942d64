#include "english/bound_words.h"

#include "device/device_bounds.h"

#include <QStringList>

QString sensorBaudsText()
{
    QStringList bauds;
    for (const int baud : kSensorBaudRates)
        bauds << QString::number(baud);
    const QString last = bauds.takeLast();
    return bauds.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
