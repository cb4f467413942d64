#include "ui/save_as.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

namespace {

// The outcome, as translators find it.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(SaveAs)
};

}  // namespace

void saveAs(QWidget* parent, QLabel* status, const QString& title, const QString& suggestedName,
            const QString& filter, const std::function<bool(const QString&)>& write)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
    if (path.isEmpty())
        return;
    status->setText(write(path) ? Words::tr("已保存到 %1").arg(path) : Words::tr("无法写入 %1").arg(path));
}
