#include "link/port_assignment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// 0, or the errno of the step that failed.
int makeFolder(const QString& folder)
{
    const QFileInfo entry(folder);
    if (entry.isDir())
        return 0;
    if (entry.exists())
        return ENOTDIR;
    if (QDir().mkpath(folder))
        return 0;
    // mkpath keeps the reason to itself; the last step again tells it.
    return ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 ? 0 : errno;
}

}  // namespace

PortAssignments::PortAssignments(QString folder)
    : m_folder(std::move(folder))
{
}

QString PortAssignments::linkPath(int portNumber) const
{
    return m_folder + QStringLiteral("/COM%1").arg(portNumber);
}

std::optional<PortLinkFailure> PortAssignments::assign(int portNumber, const SerialDevice& device) const
{
    const QString link = linkPath(portNumber);
    const auto failure = [&](int error) {
        return PortLinkFailure{PortLinkFailure::Reason::CannotMake, link, error, {}, {}};
    };
    // A folder that is a link to nowhere cannot be made ("File exists" would
    // name the link); what is missing is the folder it names.
    const QFileInfo folder(m_folder);
    if (folder.isSymLink() && !folder.exists())
        return PortLinkFailure{PortLinkFailure::Reason::FolderLeadsNowhere, link, 0, m_folder, folder.symLinkTarget()};
    if (const int error = makeFolder(m_folder))
        return failure(error);

    // A link made beside the old one under a name of its own, then renamed
    // over it: rename(2) replaces the old link atomically.
    const QByteArray target = QFile::encodeName(device.linkTarget());
    QByteArray temporary;
    for (;;) {
        temporary = QFile::encodeName(QStringLiteral("%1/.COM%2.%3")
                                          .arg(m_folder)
                                          .arg(portNumber)
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (::symlink(target.constData(), temporary.constData()) == 0)
            break;
        if (errno != EEXIST)
            return failure(errno);
    }
    if (::rename(temporary.constData(), QFile::encodeName(link).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    return std::nullopt;
}

std::optional<PortLinkFailure> PortAssignments::remove(int portNumber) const
{
    const QString link = linkPath(portNumber);
    const QFileInfo entry(link);
    if (!entry.isSymLink()) {
        if (!entry.exists())
            return std::nullopt;
        return PortLinkFailure{PortLinkFailure::Reason::NotALink, link, 0, {}, {}};
    }
    if (::unlink(QFile::encodeName(link).constData()) != 0)
        return PortLinkFailure{PortLinkFailure::Reason::CannotRemove, link, errno, {}, {}};
    return std::nullopt;
}

QString PortAssignments::target(int portNumber) const
{
    const QFileInfo link(linkPath(portNumber));
    return link.isSymLink() ? link.symLinkTarget() : QString();
}

QList<int> PortAssignments::numbersOf(const SerialDevice& device) const
{
    // Compared by where the links end, so a link to the device's path, to
    // its stable name or to any other name of it counts.
    const QString devicePath = QFileInfo(device.path).canonicalFilePath();
    QList<int> numbers;
    if (devicePath.isEmpty())
        return numbers;
    for (int number = kFirstNumber; number <= kLastNumber; ++number) {
        const QFileInfo link(linkPath(number));
        if (link.isSymLink() && link.canonicalFilePath() == devicePath)
            numbers.append(number);
    }
    return numbers;
}
