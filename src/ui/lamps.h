#pragma once

#include <QLabel>
#include <QPixmap>

struct MainWindowControls;

// The three 16 x 16 status lamps.
QPixmap redLamp();
QPixmap yellowLamp();
QPixmap greenLamp();

// One of the lamps that lie stacked in one place. Only the one in front is
// seen, so only that one is shown to assistive tools, by its name ("运行状态：红").
class StatusLamp final : public QLabel {
    Q_OBJECT
public:
    explicit StatusLamp(QWidget* parent);
};

// The lamps lie stacked in one place; the one in front is seen.
void bringToFront(QLabel* lamp);
QLabel* frontLamp(const MainWindowControls& controls);
