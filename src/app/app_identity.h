#pragma once

#include <QString>

// The title of every message box that names none of its own.
inline const QString kApplicationTitle = QStringLiteral("TV4182E传感器软件");
inline const QString kMakerAddress = QStringLiteral("www.tv4182e.example");
inline QString mainWindowCaption() { return QStringLiteral("TV4182E传感器软件-") + kMakerAddress; }
