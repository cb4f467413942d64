#pragma once

#include "app/message_boxes.h"

class QWidget;

class QtMessageBoxes final : public MessageBoxes {
public:
    void setParent(QWidget* parent) { m_parent = parent; }
    void show(const QString& text, const QString& title, Icon icon) override;

private:
    QWidget* m_parent = nullptr;
};
