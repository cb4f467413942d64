#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// comm.set: one line, "port,baud" in decimal, ended by CR LF.
struct CommSettings {
    std::int16_t portNumber = 0;
    std::int16_t baudRate = 0;
};

// What a read found. A field that is missing, not a whole number, or outside
// a 16-bit signed integer reads as 0, as does everything of a missing file.
struct CommSettingsRead {
    CommSettings settings;
    bool fileFound = false;
    bool wellFormed = false;  // both fields present and valid
};

QString settingsFilePath(const QString& programFolder);
CommSettingsRead readCommSettings(const QString& path);

// The exact bytes of the file: port 4 at 9600 gives "4,9600\r\n".
QByteArray commSettingsBytes(const CommSettings& settings);

// Why comm.set could not be written: the file, and the system's words for it.
struct SettingsWriteFailure {
    QString path;
    QString systemReason;
};

// Writes through a temporary file renamed over the old one, so that a crash
// or a full disk never leaves a half-written file; makes the folder when it
// is missing. Returns the failure, or nothing on success.
std::optional<SettingsWriteFailure> writeCommSettings(const QString& path, const CommSettings& settings);
