#pragma once

#include <QString>

// Where comm.set and the ports folder live. A comm.set already beside the
// program keeps both there (a portable copy, or the build folder the run
// command prepares). Otherwise they live in the user's own configuration
// folder, as an installed program needs. Whether the program's folder can be
// written decides nothing: root can write /usr/bin, and settings must never
// land there.
struct SettingsLocation {
    QString settingsFile;  // comm.set
    QString portsFolder;   // the COMn links
};

// programFolder holds the executable; userFolder is the user's configuration
// folder for this program; a non-empty portsFolderFromEnvironment
// (TV4182E_PORT_DIR) names the ports folder whatever else holds.
SettingsLocation chooseSettingsLocation(const QString& programFolder, const QString& userFolder,
                                        const QString& portsFolderFromEnvironment);

// ~/.config/tv4182e on Linux.
QString userSettingsFolder();

// The choice for this process: its executable's folder, this user's folder
// and its environment.
SettingsLocation settingsLocationInUse();
