#pragma once

#include <QString>

// Modal message boxes with one OK button. The program shows real boxes; tests
// record what would have been shown.
class MessageBoxes {
public:
    enum class Icon { None, Warning };

    virtual ~MessageBoxes() = default;
    // Returns when the operator has closed the box.
    virtual void show(const QString& text, const QString& title, Icon icon) = 0;
};
