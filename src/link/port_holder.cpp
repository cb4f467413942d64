#include "link/port_holder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <unistd.h>

namespace {

// The same folders, in the same order, as QSerialPort's lock files.
const QStringList kLockFolders = {
    QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
    QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"),       QStringLiteral("/var/tmp"),
    QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
};

// "/dev/ttyUSB0" gives "LCK..ttyUSB0"; any other path keeps its folders, as "_".
QString lockFileName(const QString& devicePath)
{
    QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

// Another live process. This program's own holds (a second port object on
// the same device) are not another program's.
std::optional<PortHolder> otherLiveProcess(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return std::nullopt;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    return PortHolder{pid, QString::fromLocal8Bit(comm.readAll()).trimmed()};
}

// Qt writes "pid\nprogram\nhost\n", UUCP-style programs the pid padded to
// ten characters; either way the first line is the pid. A stale lock, whose
// process has gone, holds nothing.
std::optional<PortHolder> holderInLockFile(const QString& path)
{
    QFile lock(path);
    if (!lock.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = lock.readLine(32).trimmed().toLongLong(&ok);
    return ok ? otherLiveProcess(pid) : std::nullopt;
}

QByteArray linkText(const QByteArray& link)
{
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

bool isNumber(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The first process, by /proc's order, with a descriptor open on the device.
std::optional<PortHolder> processWithDeviceOpen(const QByteArray& device)
{
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr)
        return std::nullopt;
    std::optional<PortHolder> holder;
    while (!holder) {
        const dirent* process = ::readdir(processes);
        if (process == nullptr)
            break;
        if (!isNumber(process->d_name))
            continue;
        const QByteArray fdFolder = QByteArray("/proc/") + process->d_name + "/fd";
        DIR* descriptors = ::opendir(fdFolder.constData());
        if (descriptors == nullptr)
            continue;  // gone, or another user's
        while (const dirent* descriptor = ::readdir(descriptors)) {
            if (isNumber(descriptor->d_name) && linkText(fdFolder + '/' + descriptor->d_name) == device) {
                holder = otherLiveProcess(QByteArray(process->d_name).toLongLong());
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return holder;
}

}  // namespace

QStringList serialLockFiles(const QString& devicePath)
{
    QStringList names{lockFileName(devicePath)};
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (!device.isEmpty() && !names.contains(lockFileName(device)))
        names.append(lockFileName(device));

    QStringList files;
    for (const QString& folder : kLockFolders) {
        for (const QString& name : names)
            files.append(folder + QLatin1Char('/') + name);
    }
    return files;
}

std::optional<PortHolder> findPortHolder(const QString& devicePath)
{
    for (const QString& lockFile : serialLockFiles(devicePath)) {
        if (std::optional<PortHolder> holder = holderInLockFile(lockFile))
            return holder;
    }
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (device.isEmpty())
        return std::nullopt;
    return processWithDeviceOpen(QFile::encodeName(device));
}

bool isBrailleDaemon(const PortHolder& holder)
{
    return holder.name == QLatin1String("brltty");
}
