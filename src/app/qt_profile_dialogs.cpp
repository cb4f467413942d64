#include "app/qt_profile_dialogs.h"

#include "app/app_identity.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char* const kFilter = QT_TRANSLATE_NOOP("QtProfileDialogs", "参数文件 (*.json);;所有文件 (*)");

}  // namespace

QString QtProfileDialogs::saveFileName(const QString& suggestedName)
{
    return QFileDialog::getSaveFileName(m_parent, tr("保存参数到文件"), suggestedName, tr(kFilter));
}

QString QtProfileDialogs::openFileName()
{
    return QFileDialog::getOpenFileName(m_parent, tr("从文件写入参数"), QString(), tr(kFilter));
}

bool QtProfileDialogs::confirmWrites(const QString& text, const QString& changes)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton, m_parent);
    box.setObjectName(QStringLiteral("dlgConfirmProfile"));
    box.setAccessibleName(tr("确认写入参数"));
    box.setInformativeText(changes);
    QPushButton* write = box.addButton(tr("写入"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("取消"), QMessageBox::RejectRole);
    // Enter does not write by accident: the safe answer has the focus.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == write;
}
