/*
 * Gives the application kApplicationTitle as its name and a 32-by-32 icon scaled from greenLamp(),
 * and shows a window at its current size, centred in its screen's available geometry.
 */
#include "window_start.h"

#include "app/app_identity.h"
#include "app/frm_main.h"
#include "ui/lamps.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

void nameApplicationLikeTheProgram()
{
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setWindowIcon(QIcon(greenLamp().scaled(32, 32)));
}

void showLikeTheProgram(frmMain& window)
{
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
}
