#include "app/app_identity.h"
#include "app/frm_main.h"
#include "app/qt_message_boxes.h"
#include "link/qt_comm_control.h"
#include "link/settings_file.h"
#include "ui/lamps.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setWindowIcon(QIcon(greenLamp().scaled(32, 32)));

    QtCommControl port;
    QtMessageBoxes messages;
    frmMain window(port, messages, settingsFilePath(QApplication::applicationDirPath()));
    messages.setParent(&window);

    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
    return QApplication::exec();
}
