#pragma once

#include "app/profile_dialogs.h"

#include <QCoreApplication>

class QWidget;

class QtProfileDialogs final : public ProfileDialogs {
    Q_DECLARE_TR_FUNCTIONS(QtProfileDialogs)

public:
    explicit QtProfileDialogs(QWidget* parent) : m_parent(parent) {}

    QString saveFileName(const QString& suggestedName) override;
    QString openFileName() override;
    bool confirmWrites(const QString& text, const QString& changes) override;

private:
    QWidget* m_parent;
};
