#pragma once

#include <QPixmap>

struct MainWindowControls;
class QLabel;

// The three 16 x 16 status lamps.
QPixmap redLamp();
QPixmap yellowLamp();
QPixmap greenLamp();

// The lamps lie stacked in one place; the one in front is seen.
void bringToFront(QLabel* lamp);
QLabel* frontLamp(const MainWindowControls& controls);
