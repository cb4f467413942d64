// Shows the main window as it is built, with no port and no handlers, waits
// for its first paint and saves what it shows to the file named on the
// command line.

#include "app/app_identity.h"
#include "app/program_start.h"
#include "ui/first_paint_watch.h"
#include "ui/main_window_controls.h"

#include <QApplication>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: ui_preview OUTPUT.png\n";
        return 2;
    }
    prepareApplication();
    QWidget window;
    buildMainWindow(&window, mainWindowCaption());
    const QString path = arguments.at(1);
    new FirstPaintWatch(&window, {}, [&] {
        const bool saved = window.grab().save(path, "PNG");
        if (!saved)
            QTextStream(stderr) << "cannot write " << path << '\n';
        QCoreApplication::exit(saved ? 0 : 1);
    });
    showCentred(window);
    return QApplication::exec();
}
