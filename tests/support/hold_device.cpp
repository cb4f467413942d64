// Holds a serial device the way another program would, until its standard
// input closes:
//   tv4182e-hold open DEVICE     opens it for exclusive use (TIOCEXCL)
//   tv4182e-hold lock LOCKFILE   takes the lock file serial programs honour
// Prints "holding" once it holds.
#include <QCoreApplication>
#include <QLockFile>
#include <QTextStream>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: tv4182e-hold open DEVICE | lock LOCKFILE\n";
        return 2;
    }
    const QString mode = arguments.at(1);
    const QByteArray path = arguments.at(2).toLocal8Bit();

    int device = -1;
    QLockFile lock(arguments.at(2));
    if (mode == QLatin1String("open")) {
        device = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (device < 0 || ::ioctl(device, TIOCEXCL) != 0) {
            std::perror(path.constData());
            return 1;
        }
    } else if (mode == QLatin1String("lock")) {
        if (!lock.tryLock(0)) {
            QTextStream(stderr) << "cannot lock " << arguments.at(2) << '\n';
            return 1;
        }
    } else {
        return 2;
    }

    std::puts("holding");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    if (device >= 0)
        ::close(device);
    return 0;
}
