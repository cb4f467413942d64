/*
 * Sets a line edit's text only when the text actually changes.
 */
#include "ui/shown_text.h"

#include <QLineEdit>

void showText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}
