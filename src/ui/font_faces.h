#pragma once

#include <QFont>
#include <QString>

// The window was designed with faces that few systems outside China have.
// Each design face falls back to the first installed face of the same style;
// when none is installed the design face is kept and Qt substitutes.
QString installedFace(const QString& designFace);

// A font in a design face, size in points and weight (400 normal, 700 bold).
QFont designFont(const QString& designFace, qreal pointSize, int weight);

// The window's default font: an installed face that shows Chinese.
QFont windowDefaultFont();
