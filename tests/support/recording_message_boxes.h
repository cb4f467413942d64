#pragma once

#include "app/message_boxes.h"

#include <QList>

#include <functional>

// Records each box instead of showing it. A test may act while a box is
// "on screen" through whileShown.
class RecordingMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
    };

    void show(const QString& text, const QString& title, Icon icon) override
    {
        shown.append({text, title, icon});
        if (whileShown)
            whileShown();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Shown& box : shown)
            result << box.text;
        return result;
    }

    QList<Shown> shown;
    std::function<void()> whileShown;
};
