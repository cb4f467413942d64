#pragma once

#include "app/profile_dialogs.h"

class QWidget;

class QtProfileDialogs final : public ProfileDialogs {
public:
    explicit QtProfileDialogs(QWidget* parent) : m_parent(parent) {}

    QString saveFileName(const QString& suggestedName) override;
    QString openFileName() override;
    bool confirmWrites(const QString& text, const QString& changes) override;

private:
    QWidget* m_parent;
};
