#include "app/qt_message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

void QtMessageBoxes::show(const QString& text, const QString& title, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, m_parent);
    // "OK" in either language, as operators have always seen it; Qt's
    // Chinese would say "确定".
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
