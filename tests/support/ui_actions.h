#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

// What the operator does with the window's controls, through the controls
// themselves, so that a handler wired to the wrong control fails a test.

// A left click in the middle of the button.
inline void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Opens the list's drop-down and takes one entry with the keyboard.
inline void pickEntry(QComboBox* list, int entry)
{
    list->showPopup();
    QAbstractItemView* view = list->view();
    view->setCurrentIndex(view->model()->index(entry, list->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
}
