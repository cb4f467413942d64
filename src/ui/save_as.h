#pragma once

#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QLabel;
class QWidget;

// Writes a file; the system's reason when it could not be written.
using FileWriter = std::function<std::optional<QString>(const QString& path)>;

// Asks where to save, then saves there (saveTo). Nothing happens when the
// operator cancels.
void saveAs(QWidget* parent, QLabel* status, const QString& title, const QString& suggestedName,
            const QString& filter, const FileWriter& write);

// Writes to `path` and says in `status` where it went, or that it could not
// be written and why.
void saveTo(QLabel* status, const QString& path, const FileWriter& write);

// Fills a new file through a temporary one renamed over any old one, so that
// a failed write leaves no half file; the system's reason when it fails.
std::optional<QString> saveWhole(const QString& path, const std::function<void(QIODevice&)>& fill);
