#include "app/qt_message_boxes.h"

#include <QMessageBox>

void QtMessageBoxes::show(const QString& text, const QString& title, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, m_parent);
    box.exec();
}
