#pragma once

#include "config-zelvano.h"

#include <QString>
#include <QStringList>

// What the main window and the about box say besides their control captions.
namespace ShellText {

inline const QString Ready = QStringLiteral("Bereit");
// The menu entry, with S as its access key.
inline const QString EnginesMenu = QStringLiteral("&Suchmaschinen ...");
// text with "&" before the first occurrence of letter, which becomes its access key.
inline QString withAccessKey(const QString &text, QChar letter)
{
    const qsizetype at = text.indexOf(letter);
    return at < 0 ? text : text.left(at) + QLatin1Char('&') + text.mid(at);
}
// The status bar's line at a start without suchmaschinen.ini, until the first run or the engines
// dialog's OK.
inline const QString TodaysEnginesNotice = QStringLiteral(
    "Die eingebauten Suchmaschinen antworten nicht mehr; heutige unter Datei → Suchmaschinen ...");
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
// The description, the maker's web server and mail address, one a line.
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
    return lines.join(QLatin1Char('\n'));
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
