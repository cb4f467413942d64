// Shows the main window as it is built, waits for its first paint and saves
// what it shows to the file named on the command line.

#include "ui/main_window_controls.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

namespace {

// Saves the window once it has been painted, then ends the program.
class SaveAfterFirstPaint : public QObject {
public:
    SaveAfterFirstPaint(QWidget* window, QString path)
        : QObject(window), m_window(window), m_path(std::move(path))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued, so the whole window has been painted before the grab.
            QMetaObject::invokeMethod(this, &SaveAfterFirstPaint::save, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void save()
    {
        const bool saved = m_window->grab().save(m_path, "PNG");
        if (!saved)
            QTextStream(stderr) << "cannot write " << m_path << '\n';
        QCoreApplication::exit(saved ? 0 : 1);
    }

    QWidget* m_window;
    QString m_path;
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: ui_preview OUTPUT.png\n";
        return 2;
    }
    QWidget window;
    buildMainWindow(&window);
    new SaveAfterFirstPaint(&window, arguments.at(1));
    window.show();
    return QApplication::exec();
}
