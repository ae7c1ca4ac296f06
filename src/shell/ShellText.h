#pragma once

#include "config-zelvano.h"

#include <QString>
#include <QStringList>

// What the main window and the about box say besides their control captions.
namespace ShellText {

inline const QString Ready = QStringLiteral("Bereit");
inline const QString EnginesMenu = QStringLiteral("Suchmaschinen ...");
// What screen readers call the result grid and its page columns.
inline const QString GridName = QStringLiteral("Ergebnisse");
inline QString pageColumn(int page)
{
    return QStringLiteral("Seite %1").arg(page);
}
inline const QString LinkToolTip = QStringLiteral("Klicken Sie hier, um zu Zelvano zu kommen");
inline QString makerLink()
{
    return AppInfo::MakerHost + QStringLiteral(" - alle Infos zur Optimierung Ihrer Website");
}

inline QString aboutTitle()
{
    return QStringLiteral("Info zu ") + AppInfo::AppTitle;
}
inline QString version()
{
    return QStringLiteral("Version ") + AppInfo::ShownVersion;
}
// The description, the maker's web server and mail address, as lines ending in CR LF.
inline QString description()
{
    const QStringList lines{
        QStringLiteral("Zelvano Tavolin ermittelt die Position beliebiger Seiten in den")
            + QStringLiteral(" wichtigsten deutschen Suchmaschinen."),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("http://") + AppInfo::MakerHost,
        AppInfo::MakerMail,
    };
    return lines.join(QStringLiteral("\r\n"));
}
inline const QString Disclaimer = QStringLiteral("© Zelvano. Alle Rechte vorbehalten.\n"
                                                 "Die Nutzung erfolgt ohne Gewähr.");
// "Dateien: ~/.local/share/zelvano-tavolin", with the folder as the user reads it.
inline QString filesLine(const QString &shownFolder)
{
    return QStringLiteral("Dateien: ") + shownFolder;
}
inline QString filesToolTip(const QString &folder)
{
    return QStringLiteral("Optionen und gespeicherte Seiten liegen in ") + folder;
}
inline const QString SysInfoUnavailable = QStringLiteral("Systeminformationen sind momentan nicht verfügbar");

} // namespace ShellText
