#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Asks where to save, writes there, and says in `status` where it went or
// that it could not be written. Nothing happens when the operator cancels.
void saveAs(QWidget* parent, QLabel* status, const QString& title, const QString& suggestedName,
            const QString& filter, const std::function<bool(const QString&)>& write);
