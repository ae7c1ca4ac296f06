#pragma once

#include "config-zelvano.h"

#include <QString>
#include <QStringList>

// What the main window and the about box say besides their control captions.
namespace ShellText {

inline const QString Ready = QStringLiteral("Bereit");
// The menu entry, with S as its access key.
inline const QString EnginesMenu = QStringLiteral("&Suchmaschinen ...");
// The menu entry of the list of terms, with L as its access key.
inline const QString TermListMenu = QStringLiteral("Begriffs&liste ...");
// The status bar while a list runs: "Begriff 3 von 12", before the run's own status.
inline QString listStep(int index, int count)
{
    return QStringLiteral("Begriff %1 von %2").arg(index).arg(count);
}
inline QString listStatus(const QString &step, const QString &status)
{
    return status.isEmpty() ? step : step + QStringLiteral(" – ") + status;
}
inline QString listPause(int seconds)
{
    return QStringLiteral("Pause von %1 s vor dem nächsten Begriff").arg(seconds);
}
// The box at the end of a list, in place of one at the end of each run.
inline QString listFinished(int done, int count)
{
    return QStringLiteral("Begriffsliste beendet: %1 von %2 Begriffen abgefragt.").arg(done).arg(count);
}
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

// The run without the window: "zelvano-tavolin --lauf ...".
inline const QString HeadlessUsage = QStringLiteral(
    "Aufruf: zelvano-tavolin --lauf --adresse ADRESSE --begriff BEGRIFF [--seiten N] [--csv] [--warten SEKUNDEN]\n"
    "                       [--melden [--schwelle N]]\n"
    "        zelvano-tavolin --lauf [--liste DATEI] [--seiten N] [--csv] [--warten SEKUNDEN]\n"
    "                       [--melden [--schwelle N]]\n"
    "\n"
    "Fragt die Suchmaschinen ohne Fenster nach BEGRIFF ab und sucht ADRESSE in ihren Ergebnissen, mit\n"
    "denselben Optionen, Suchmaschinen und demselben Verlauf wie das Fenster. Alle acht Suchmaschinen\n"
    "werden abgefragt; der Lauf wird im Verlauf gespeichert.\n"
    "\n"
    "Mit --liste DATEI fragt es jeden Begriff der Begriffsliste DATEI ab, einen nach dem anderen, mit der\n"
    "Pause der Liste dazwischen; ohne --liste, --adresse und --begriff die Begriffsliste begriffsliste.txt\n"
    "neben optionen.ini (die Liste von „Datei → Begriffsliste ...“).\n"
    "\n"
    "  --adresse ADRESSE   die gesuchte Seite, z. B. http://www.example.de/\n"
    "  --begriff BEGRIFF   der Suchbegriff\n"
    "  --liste DATEI       eine Begriffsliste im Format von begriffsliste.txt\n"
    "  --seiten N          Ergebnisseiten je Suchmaschine, 1 bis 5 (sonst 3)\n"
    "  --csv               die Ergebnisse im CSV-Format des Exports statt einer Zeile je Suchmaschine\n"
    "  --warten SEKUNDEN   so lange auf einen anderen Lauf warten, der gerade in den Verlauf schreibt\n"
    "                      (sonst 300)\n"
    "  --melden            nach dem Lauf eine Desktop-Benachrichtigung je Suchmaschine, deren Platz\n"
    "                      sich gegenüber dem letzten beantworteten Lauf um mindestens N Plätze\n"
    "                      geändert hat oder verloren ging; ohne Benachrichtigungsdienst eine Zeile\n"
    "                      auf der Standardfehlerausgabe\n"
    "  --schwelle N        N für --melden, 1 bis 1000 (sonst 3)\n"
    "  --help              diese Hilfe\n"
    "\n"
    "SIGTERM, SIGINT und SIGHUP beenden den Lauf wie die Schaltfläche \"Stop\": was bis dahin ankam,\n"
    "wird als angehaltener Lauf im Verlauf gespeichert.\n"
    "\n"
    "Rückgabewert: 0, wenn jede Suchmaschine auf jede Seite geantwortet hat (bei einer Liste in jedem\n"
    "Lauf); 1, wenn eine nicht geantwortet hat; 2, wenn der Lauf nicht beginnen oder nicht gespeichert\n"
    "werden konnte oder die Begriffsliste fehlt oder fehlerhaft ist; 128 + Signalnummer (143 bei\n"
    "SIGTERM, 130 bei SIGINT, 129 bei SIGHUP), wenn ein Signal ihn beendet hat.\n");
inline const QString HeadlessSeeHelp = QStringLiteral("Mehr dazu: zelvano-tavolin --help");
inline QString headlessUnknownArgument(const QString &argument)
{
    return QStringLiteral("Unbekannte Angabe: %1").arg(argument);
}
inline QString headlessValueMissing(const QString &option)
{
    return QStringLiteral("Nach %1 fehlt der Wert.").arg(option);
}
inline const QString HeadlessAddressMissing = QStringLiteral("Es fehlt die Adresse (--adresse ADRESSE).");
inline const QString HeadlessTermMissing = QStringLiteral("Es fehlt der Suchbegriff (--begriff BEGRIFF).");
inline const QString HeadlessPagesInvalid = QStringLiteral("--seiten nimmt eine Zahl von 1 bis 5.");
inline const QString HeadlessWaitInvalid = QStringLiteral("--warten nimmt eine Zahl von Sekunden von 0 bis 86400.");
inline const QString HeadlessThresholdInvalid = QStringLiteral(
    "--schwelle nimmt eine Zahl von Plätzen von 1 bis 1000.");
// "SIGTERM": the signals that end a run without the window, by their usual names.
inline QString signalName(int number)
{
    switch (number) {
    case 1:
        return QStringLiteral("SIGHUP");
    case 2:
        return QStringLiteral("SIGINT");
    case 15:
        return QStringLiteral("SIGTERM");
    default:
        return QStringLiteral("Signal %1").arg(number);
    }
}
inline QString headlessSignalled(int number)
{
    return QStringLiteral("Der Lauf wurde durch %1 beendet; was bis dahin ankam, ist als angehaltener Lauf im "
                          "Verlauf gespeichert.")
        .arg(signalName(number));
}
// A signal between two terms of a list.
inline QString headlessListSignalled(int number)
{
    return QStringLiteral("Die Begriffsliste wurde durch %1 in der Pause vor dem nächsten Begriff beendet.")
        .arg(signalName(number));
}
inline QString headlessSignalledBeforeRun(int number)
{
    return QStringLiteral("Durch %1 beendet, bevor der Lauf begann.").arg(signalName(number));
}
// The desktop notices of a run started with --melden.
inline QString noticeMoved(const QString &term, const QString &engine, int from, int to)
{
    return QStringLiteral("%1: %2 von Platz %3 auf %4").arg(term, engine).arg(from).arg(to);
}
inline QString noticeLost(const QString &term, const QString &engine, int from)
{
    return QStringLiteral("%1: %2 Platz %3 verloren").arg(term, engine).arg(from);
}
inline const QString NoticeNoBus = QStringLiteral("kein Sitzungsbus");
inline const QString NoticeNoService = QStringLiteral("kein Benachrichtigungsdienst auf dem Sitzungsbus");
// "Keine Desktop-Benachrichtigung (kein Sitzungsbus): gartenmöbel test: Google.de von Platz 14 auf 4"
inline QString noticeNotShown(const QString &why, const QString &notice)
{
    return QStringLiteral("Keine Desktop-Benachrichtigung (%1): %2").arg(why, notice);
}
inline QString headlessWaiting(const QString &lockFile)
{
    return QStringLiteral("Ein anderer Lauf schreibt gerade in den Verlauf (%1); es wird gewartet ...").arg(lockFile);
}
inline QString headlessBusy(const QString &lockFile, int seconds)
{
    return QStringLiteral("Ein anderer Lauf schreibt noch in den Verlauf (%1); nach %2 Sekunden Warten "
                          "abgebrochen.")
        .arg(lockFile)
        .arg(seconds);
}
inline QString headlessNoLock(const QString &lockFile)
{
    return QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden.").arg(lockFile);
}
// An engine's line for one address of a run with competitors: "www.kunde.de – Google.de: Platz 4 (Seite 1)".
inline QString headlessAddressLine(const QString &address, const QString &engineLine)
{
    return QStringLiteral("%1 – %2").arg(address, engineLine);
}
inline const QString HeadlessListWithTerm = QStringLiteral(
    "--liste nimmt weder --adresse noch --begriff: Adressen und Begriffe stehen in der Liste.");
inline const QString HeadlessListEmpty = QStringLiteral("Die Begriffsliste %1 enthält keinen Suchbegriff.");
// The line before the engines' lines of each term of a list: "Begriff 2 von 3: gartenbau".
inline QString headlessListTerm(int index, int count, const QString &term)
{
    return QStringLiteral("Begriff %1 von %2: %3").arg(index).arg(count).arg(term);
}
// What an engine's line says after its words of the grid: "... (zeitüberschritten)".
inline QString headlessWhy(const QString &words, const QString &reason)
{
    return reason.isEmpty() ? words : QStringLiteral("%1 (%2)").arg(words, reason);
}

} // namespace ShellText
