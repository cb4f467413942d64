#include "link/settings_file.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace {

// The file holds one short line; reading more would only let a damaged or
// foreign file cost time and memory.
constexpr qint64 kMostBytesRead = 4096;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool endsField(char c)
{
    return c == ',' || c == '\r' || c == '\n';
}

// Optional sign, then decimal digits only, within a 16-bit signed integer.
std::optional<std::int16_t> wholeNumber(const QByteArray& text)
{
    qsizetype digitsFrom = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    if (digitsFrom == text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < std::numeric_limits<std::int16_t>::min()
        || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// Cuts the next field from content at position, which it moves past the
// field's end: a comma, or a line break (CR LF counts as one).
std::optional<std::int16_t> nextField(const QByteArray& content, qsizetype& position)
{
    if (position >= content.size())
        return std::nullopt;
    while (position < content.size() && isBlank(content[position]))
        ++position;
    const qsizetype start = position;
    while (position < content.size() && !endsField(content[position]))
        ++position;
    qsizetype end = position;
    while (end > start && isBlank(content[end - 1]))
        --end;
    if (position < content.size()) {
        const bool crLf = content[position] == '\r' && position + 1 < content.size()
                          && content[position + 1] == '\n';
        position += crLf ? 2 : 1;
    }
    return wholeNumber(content.mid(start, end - start));
}

}  // namespace

QString settingsFilePath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/comm.set");
}

CommSettingsRead readCommSettings(const QString& path)
{
    CommSettingsRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.fileFound = true;

    const QByteArray content = file.read(kMostBytesRead);
    qsizetype position = 0;
    const std::optional<std::int16_t> port = nextField(content, position);
    const std::optional<std::int16_t> baud = nextField(content, position);
    result.settings.portNumber = port.value_or(0);
    result.settings.baudRate = baud.value_or(0);
    result.wellFormed = port.has_value() && baud.has_value();
    return result;
}

QByteArray commSettingsBytes(const CommSettings& settings)
{
    return QByteArray::number(settings.portNumber) + ',' + QByteArray::number(settings.baudRate)
           + "\r\n";
}

std::optional<SettingsWriteFailure> writeCommSettings(const QString& path, const CommSettings& settings)
{
    const auto failure = [&path](const QString& reason) { return SettingsWriteFailure{path, reason}; };
    // The user's settings folder is made by the first save.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return failure(qt_error_string(errno));
    QSaveFile file(path);
    const QByteArray bytes = commSettingsBytes(settings);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return failure(file.errorString());
    // Flushing before commit catches a short final write (a full disk), which
    // commit alone would let through and rename over the old file. Qt keeps
    // no reason for a failed flush, so the system's is taken at once. An
    // uncommitted file is discarded, leaving the old one as it was.
    if (!file.flush())
        return failure(qt_error_string(errno));
    if (!file.commit())
        return failure(file.errorString());
    return std::nullopt;
}
