#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A process that keeps a serial device from being opened.
struct PortHolder {
    qint64 pid = 0;
    QString name;  // the process's command name, as the system keeps it

    friend bool operator==(const PortHolder&, const PortHolder&) = default;
};

// The braille display daemon, which claims USB serial adapters on many
// desktops: worth a hint on how to stop it.
bool isBrailleDaemon(const PortHolder& holder);

// Who holds the device: another live process named in a serial lock file for
// it, else another process that has it open. Nothing when the system does not tell
// (another user's processes are hidden from us, for one).
std::optional<PortHolder> findPortHolder(const QString& devicePath);

// The lock files serial programs would make for the device, by the path as
// given and by the device it leads to: "LCK..ttyUSB0" in the folders that Qt,
// minicom and the like use.
QStringList serialLockFiles(const QString& devicePath);
