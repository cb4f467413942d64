#include "app/frm_main.h"
#include "app/program_start.h"
#include "app/qt_message_boxes.h"
#include "link/qt_comm_control.h"
#include "link/settings_file.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareApplication();

    QtCommControl port;
    QtMessageBoxes messages;
    frmMain window(port, messages, settingsFilePath(QApplication::applicationDirPath()));
    messages.setParent(&window);

    showCentred(window);
    return QApplication::exec();
}
