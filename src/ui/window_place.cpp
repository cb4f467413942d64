/*
 * Stores each watching window's geometry in an INI file beside the settings file, under a group
 * named by the window's key.
 */
#include "ui/window_place.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace {

QString geometryKey(const QString& key)
{
    return key + QStringLiteral("/geometry");
}

}  // namespace

QString windowPlacesFile(const QString& settingsFile)
{
    // windows.ini sits in the same folder as the settings file given.
    return QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("windows.ini"));
}

bool restoreWindowPlace(QWidget* window, const QString& placesFile, const QString& key)
{
    const QSettings places(placesFile, QSettings::IniFormat);
    const QByteArray geometry = places.value(geometryKey(key)).toByteArray();
    // An empty value means nothing was kept, and a geometry that restoreGeometry rejects counts
    // the same.
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void keepWindowPlace(const QWidget* window, const QString& placesFile, const QString& key)
{
    QSettings places(placesFile, QSettings::IniFormat);
    places.setValue(geometryKey(key), window->saveGeometry());
}
