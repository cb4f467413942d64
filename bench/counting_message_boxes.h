#pragma once

#include "app/message_boxes.h"

#include <QString>

// Counts boxes instead of showing them: under measurement no box may wait
// for an operator, and any box at all means the run went wrong.
class CountingMessageBoxes final : public MessageBoxes {
public:
    void show(const QString& text, const QString&, Icon) override
    {
        ++count;
        lastText = text;
    }

    int count = 0;
    QString lastText;
};
