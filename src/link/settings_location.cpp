#include "link/settings_location.h"

#include "link/settings_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

SettingsLocation chooseSettingsLocation(const QString& programFolder, const QString& userFolder,
                                        const QString& portsFolderFromEnvironment)
{
    const QString besideProgram = settingsFilePath(programFolder);
    const QString folder = QFileInfo(besideProgram).isFile() ? programFolder : userFolder;
    SettingsLocation location;
    location.settingsFile = settingsFilePath(folder);
    location.portsFolder = portsFolderFromEnvironment.isEmpty() ? folder + QStringLiteral("/ports")
                                                                : portsFolderFromEnvironment;
    return location;
}

QString userSettingsFolder()
{
    // The folder AppConfigLocation gives a program named tv4182e, named here
    // once so that the window and the command-line tool share it whatever
    // application name each of them carries.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tv4182e");
}

SettingsLocation settingsLocationInUse()
{
    return chooseSettingsLocation(QCoreApplication::applicationDirPath(), userSettingsFolder(),
                                  qEnvironmentVariable("TV4182E_PORT_DIR"));
}
