#pragma once

#include <QString>

class QWidget;

// The size and place of the watching windows, kept in a small file in the
// folder of comm.set (the user's settings folder for an installed copy), one
// key a window.
QString windowPlacesFile(const QString& settingsFile);

// Puts the window where it was last closed; false when nothing was kept.
bool restoreWindowPlace(QWidget* window, const QString& placesFile, const QString& key);
void keepWindowPlace(const QWidget* window, const QString& placesFile, const QString& key);
