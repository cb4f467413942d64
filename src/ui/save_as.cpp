#include "ui/save_as.h"

#include <QFileDialog>
#include <QLabel>

void saveAs(QWidget* parent, QLabel* status, const QString& title, const QString& suggestedName,
            const QString& filter, const std::function<bool(const QString&)>& write)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
    if (path.isEmpty())
        return;
    status->setText(write(path) ? QStringLiteral("已保存到 %1").arg(path) : QStringLiteral("无法写入 %1").arg(path));
}
