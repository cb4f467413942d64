#include "cli/console.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Console::Console(std::FILE* out, std::FILE* err)
    : m_out(out)
    , m_err(err)
    , m_errorIsTerminal(::isatty(::fileno(err)) == 1)
{
}

bool Console::data(const QString& lines)
{
    if (m_outputFailed)
        return false;
    if (lines.isEmpty())
        return true;
    clearProgress();
    const QByteArray bytes = lines.toUtf8();
    // stdio buffers a file or /dev/full, so a write error may show only in the flush.
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_out) != std::size_t(bytes.size())
        || std::fflush(m_out) != 0) {
        outputFailed(errno);
        return false;
    }
    return true;
}

void Console::error(const QString& line) const
{
    // Nothing is left to tell of an error line that cannot be written.
    clearProgress();
    writeError((QStringLiteral("tv4182e-cli: ") + line + QLatin1Char('\n')).toUtf8());
}

void Console::progress(const QString& line)
{
    if (!m_errorIsTerminal)
        return;
    // Back to the line's start, the new text, the rest of the old one erased.
    writeError("\r" + line.toUtf8() + "\x1b[K");
    m_progressShown = true;
}

void Console::clearProgress() const
{
    if (!m_progressShown)
        return;
    m_progressShown = false;
    writeError("\r\x1b[K");
}

void Console::writeError(const QByteArray& bytes) const
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_err);
    std::fflush(m_err);
}

bool Console::finish()
{
    clearProgress();
    if (!m_outputFailed && std::fflush(m_out) != 0)
        outputFailed(errno);
    return !m_outputFailed;
}

void Console::outputFailed(int reason)
{
    m_outputFailed = true;
    error(QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(reason))));
}

void holdClosedStandardDescriptors()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // open() takes the lowest free number: this one, as the lower ones are open by now.
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", O_RDONLY);
    }
}
