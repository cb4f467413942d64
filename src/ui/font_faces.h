#pragma once

#include <QFont>
#include <QString>

// The window was designed with faces that few systems outside China have.
// Each design face falls back to the first installed face of the same style;
// when none is installed the design face is kept and Qt substitutes.
QString installedFace(const QString& designFace);

// Keep: the control takes typed text in a proportional face, whose Latin
// letters kern only when the text is shaped.
enum class TextShaping { Skip, Keep };

// A font in a design face, size in points and weight (400 normal, 700 bold);
// what the face lacks comes from the window's face.
QFont designFont(const QString& designFace, qreal pointSize, int weight, TextShaping shaping = TextShaping::Skip);

// The window's default font: an installed face that shows Chinese.
QFont windowDefaultFont();

// That face's family: the first installed of the faces the window was drawn
// for, else the system's default.
QString windowFace();
