#include "ui/save_as.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QSaveFile>

#include <cerrno>

namespace {

// The outcome, as translators find it.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(SaveAs)
};

}  // namespace

void saveAs(QWidget* parent, QLabel* status, const QString& title, const QString& suggestedName,
            const QString& filter, const FileWriter& write)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
    if (!path.isEmpty())
        saveTo(status, path, write);
}

void saveTo(QLabel* status, const QString& path, const FileWriter& write)
{
    if (const std::optional<QString> failure = write(path))
        status->setText(Words::tr("无法写入 %1：%2").arg(path, *failure));
    else
        status->setText(Words::tr("已保存到 %1").arg(path));
}

std::optional<QString> saveWhole(const QString& path, const std::function<void(QIODevice&)>& fill)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    fill(file);
    // A short final write (a full disk) shows only in the flush; Qt keeps no
    // reason for it.
    if (!file.flush())
        return qt_error_string(errno);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
