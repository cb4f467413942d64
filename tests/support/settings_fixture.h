#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes comm.set into the folder with the given bytes (none for a null
// content) and returns its path.
inline QString writeCommSet(const QTemporaryDir& folder, const QByteArray& content = QByteArrayLiteral("4,9600\r\n"))
{
    const QString path = folder.filePath(QStringLiteral("comm.set"));
    if (!content.isNull()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    return path;
}

// The bytes of a file, or none when it cannot be read.
inline QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes as the whole file; false when that fails.
inline bool writeFileContent(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
