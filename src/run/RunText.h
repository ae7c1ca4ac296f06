#pragma once

#include <QString>

// What a ranking run tells the user, in the status bar and in message boxes. The grid's
// cells speak through CellText.
namespace RunText {

inline const QString QueryTooShort = QStringLiteral(
    "Bitte geben Sie einen Suchbegriff (mindestens 2 Zeichen) in das Feld \"Suchbegriff\" ein.");

// "www.google.de angefordert": the status while a job's request goes out.
inline QString requested(const QString &host)
{
    return host + QStringLiteral(" angefordert");
}
inline const QString FinishedStatus = QStringLiteral("Abfrage beendet. Alle Suchmaschinen eingelesen.");
inline const QString Finished = QStringLiteral("Abfrage beendet.");

// "12 von 40": how many of the run's jobs have their result, at the status bar's right.
inline QString progress(int done, int total)
{
    return QStringLiteral("%1 von %2").arg(done).arg(total);
}
// "3 gefunden · 30 nicht gefunden · 7 fehlgeschlagen" when a run ends; jobs a Stop left
// open add "· 2 nicht beendet".
inline QString summary(int found, int notFound, int failed, int open)
{
    QString text =
        QStringLiteral("%1 gefunden · %2 nicht gefunden · %3 fehlgeschlagen").arg(found).arg(notFound).arg(failed);
    if (open > 0)
        text += QStringLiteral(" · %1 nicht beendet").arg(open);
    return text;
}

inline const QString PageWait = QStringLiteral("Bitte warten. Seite wurde noch nicht übertragen.");
inline const QString PageUnusable = QStringLiteral("Timeout oder fehlerhafte Antwort erhalten.");
inline const QString PageNotSaved = QStringLiteral("Die Seite konnte nicht gespeichert werden.");

inline const QString UpdateSearch = QStringLiteral("Suche nach aktueller Programmversion ...");
inline const QString UpdateTitle = QStringLiteral("Update vorhanden");
inline const QString UpdateQuestion = QStringLiteral(
    "Es ist eine aktuellere Progammversion vorhanden. Möchten Sie die aktuelle Version downloaden?");

} // namespace RunText
