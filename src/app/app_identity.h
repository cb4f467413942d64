#pragma once

#include <QCoreApplication>
#include <QString>

// The title of every message box that names none of its own.
inline QString applicationTitle()
{
    return QCoreApplication::translate("frmMain", "TV4182E传感器软件");
}
inline const QString kMakerAddress = QStringLiteral("www.tv4182e.example");
inline QString mainWindowCaption()
{
    return QCoreApplication::translate("frmMain", "%1-%2", "the window's caption: its title, the maker's web address")
        .arg(applicationTitle(), kMakerAddress);
}
