#pragma once

#include <QString>
#include <QStringList>

// The words of the history window, the export and the grid's copy.
namespace HistoryWindowText {

inline const QString Title = QStringLiteral("Verlauf");
inline const QString Menu = QStringLiteral("Verlauf ...");
inline const QString ExportMenu = QStringLiteral("Ergebnisse exportieren ...");

// The table of pairs and the runs of the selected pair.
inline const QString PairsName = QStringLiteral("Adressen und Suchbegriffe");
inline const QString PairsLabel = QStringLiteral("A&dressen und Suchbegriffe");
inline const QString RunsLabel = QStringLiteral("L&äufe");
inline const QString RunsName = QStringLiteral("Läufe");
inline const QString ChartName = QStringLiteral("Verlaufsdiagramm");
inline const QString AddressColumn = QStringLiteral("Adresse");
inline const QString TermColumn = QStringLiteral("Suchbegriff");
inline const QString LastRunColumn = QStringLiteral("Letzter Lauf");
inline const QString RunsColumn = QStringLiteral("Läufe");
// Shown only once a competitor's places are kept: whose address a pair is.
inline const QString RoleColumn = QStringLiteral("Rolle");
inline const QString OwnRole = QStringLiteral("eigene Adresse");
inline const QString RivalRole = QStringLiteral("Konkurrent");
inline const QString TimeColumn = QStringLiteral("Zeit");
inline const QString EndingColumn = QStringLiteral("Ende");
inline const QString PagesColumn = QStringLiteral("Seiten");
inline const QString PositionAxis = QStringLiteral("Platz");
inline const QString TimeAxis = QStringLiteral("Zeit");

inline const QString ShowRun = QStringLiteral("Lauf &anzeigen");
inline const QString TakeOver = QStringLiteral("Ü&bernehmen");
inline const QString DeleteRun = QStringLiteral("Lauf &löschen");
inline const QString DeletePair = QStringLiteral("&Paar löschen");
inline const QString ExportPair = QStringLiteral("&Exportieren ...");
inline const QString Close = QStringLiteral("&Schließen");

inline const QString Done = QStringLiteral("beendet");
inline const QString Stopped = QStringLiteral("angehalten");
inline const QString Closed = QStringLiteral("abgebrochen (Fenster geschlossen)");

inline const QString Empty = QStringLiteral("Noch keine Läufe gespeichert.");
inline const QString Loading = QStringLiteral("Wird geladen ...");

// The changes of an engine's best between the previous and the last run of a pair.
inline const QString New = QStringLiteral("neu");
inline const QString Lost = QStringLiteral("verloren");
inline const QString Same = QStringLiteral("–");
inline QString up(int places)
{
    return QStringLiteral("▲ %1").arg(places);
}
inline QString down(int places)
{
    return QStringLiteral("▼ %1").arg(places);
}
// Only the pages are known on one side: the page moved, the places are not known.
inline const QString UpByPage = QStringLiteral("▲ Seite");
inline const QString DownByPage = QStringLiteral("▼ Seite");
// The changes in words, for screen readers.
inline const QString SpokenSame = QStringLiteral("unverändert");
inline const QString SpokenNew = QStringLiteral("neu gefunden");
inline const QString SpokenLost = QStringLiteral("nicht mehr gefunden");
inline const QString SpokenUpByPage = QStringLiteral("auf einer früheren Seite");
inline const QString SpokenDownByPage = QStringLiteral("auf einer späteren Seite");
inline QString spokenUp(int places)
{
    return places == 1 ? QStringLiteral("um 1 Platz gestiegen") : QStringLiteral("um %1 Plätze gestiegen").arg(places);
}
inline QString spokenDown(int places)
{
    return places == 1 ? QStringLiteral("um 1 Platz gefallen") : QStringLiteral("um %1 Plätze gefallen").arg(places);
}

// An engine's best in a run, as the tables show it.
inline QString place(int place)
{
    return QStringLiteral("Platz %1").arg(place);
}
inline QString page(int page)
{
    return QStringLiteral("Seite %1").arg(page);
}
inline const QString NotFound = QStringLiteral("nicht gefunden");
// Every job of the engine failed or stayed unfinished: nothing is known of that run.
inline const QString NoAnswer = QStringLiteral("keine Antwort");

// What a result cell showed, in the export and the copied grid.
inline const QString Found = QStringLiteral("gefunden");
inline const QString Failed = QStringLiteral("fehlgeschlagen");
inline const QString Unfinished = QStringLiteral("nicht beendet");
inline const QString StillLoading = QStringLiteral("wird geladen");
inline QString placeOverall(int onPage, int overall)
{
    return QStringLiteral("Platz %1 (insgesamt %2)").arg(onPage).arg(overall);
}

inline const QString DeleteRunQuestion = QStringLiteral("Den Lauf vom %1 löschen?");
// After the question, where runs of competitors were read from the same pages.
inline QString rivalsDeletedToo(int runs)
{
    return runs == 1
               ? QStringLiteral(" Der Lauf des Konkurrenten aus denselben Seiten wird mitgelöscht.")
               : QStringLiteral(" Die %1 Läufe der Konkurrenten aus denselben Seiten werden mitgelöscht.").arg(runs);
}
inline QString deletePairQuestion(const QString &address, const QString &term, int runs)
{
    return QStringLiteral("Alle Läufe für %1 mit „%2“ löschen (%3)?")
        .arg(address, term, runs == 1 ? QStringLiteral("1 Lauf") : QStringLiteral("%1 Läufe").arg(runs));
}
inline const QString DeleteTitle = QStringLiteral("Verlauf löschen");
inline const QString DeleteFailed = QStringLiteral("Der Verlauf konnte nicht geändert werden: %1");

inline const QString ExportTitle = QStringLiteral("Ergebnisse exportieren");
inline const QString CsvFilter = QStringLiteral("CSV-Dateien (*.csv)");
inline const QString NothingToExport = QStringLiteral("Es gibt noch keine Ergebnisse zum Exportieren.");
inline const QString ExportNotAFile = QStringLiteral(
    "Die Ergebnisse wurden nicht gespeichert: %1 ist keine gewöhnliche Datei von Ihnen.");
inline const QString ExportFailed = QStringLiteral("Die Ergebnisse konnten nicht in %1 gespeichert werden.");
// The pair's history could not be read, or holds no run any more: no file is written.
inline const QString ExportUnread = QStringLiteral("Es wurde nichts exportiert. %1");
inline QString exportGone(const QString &address, const QString &term)
{
    return QStringLiteral("Für %1 mit „%2“ ist kein Lauf mehr im Verlauf; es wurde nichts exportiert.")
        .arg(address, term);
}
// "Lauf anzeigen" on a run that another instance deleted meanwhile.
inline const QString RunGone = QStringLiteral("Der Lauf vom %1 ist nicht mehr im Verlauf.");

// The chart's words for screen readers: "Google.de: 5 Läufe, zuletzt Platz 4, am besten Platz 2".
inline QString chartLine(const QString &engine, int points, int last, int best)
{
    return QStringLiteral("%1: %2 Läufe mit Platz, zuletzt Platz %3, am besten Platz %4")
        .arg(engine)
        .arg(points)
        .arg(last)
        .arg(best);
}
inline const QString ChartEmpty = QStringLiteral("Kein Platz bekannt.");
// The choice to draw, for the selected pair's term, every address read from the same pages.
inline const QString AllAddresses = QStringLiteral("Alle Adressen dieses Be&griffs");
inline QString allAddressesHeading(const QString &term)
{
    return QStringLiteral("Platz über die Zeit für alle Adressen mit „%1“. ").arg(term);
}
// Above a chart of several addresses: which line is whose. The legend names each engine once.
inline const QStringList AddressDashes{QStringLiteral("durchgezogen"), QStringLiteral("gestrichelt"),
                                       QStringLiteral("gepunktet"), QStringLiteral("Strich-Punkt"),
                                       QStringLiteral("Strich-Punkt-Punkt")};
inline QString addressDashesTitle(const QStringList &addressesWithDashes)
{
    return QStringLiteral("Linien: %1").arg(addressesWithDashes.join(QStringLiteral(", ")));
}
// In the chart's place when its module could not be loaded, with why.
inline QString chartUnavailable(const QString &why)
{
    return QStringLiteral("Verlaufsdiagramm nicht verfügbar: %1").arg(why);
}
inline QString chartHeading(const QString &address, const QString &term)
{
    return QStringLiteral("Platz über die Zeit für %1 mit „%2“. ").arg(address, term);
}

// A point's tool tip: "15.12.2026 11:00 – Google.de – Platz 11".
inline QString pointTip(const QString &when, const QString &engine, int place)
{
    return QStringLiteral("%1 – %2 – Platz %3").arg(when, engine).arg(place);
}

// A pair's row as screen readers name it: "www.kunde.de – „sofa“".
inline QString pairRow(const QString &address, const QString &term)
{
    return QStringLiteral("%1 – „%2“").arg(address, term);
}
// A competitor's pair: "www.rivale.de – „sofa“ – Konkurrent".
inline QString rivalPairRow(const QString &address, const QString &term)
{
    return QStringLiteral("%1 – „%2“ – Konkurrent").arg(address, term);
}

inline const QString RunGridTitle = QStringLiteral("Lauf vom %1");
inline QString runHeading(const QString &address, const QString &term, const QString &when)
{
    return QStringLiteral("%1 – „%2“ – %3").arg(address, term, when);
}

// The German way to show a time.
inline const QString TimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
inline const QString SecondsFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

} // namespace HistoryWindowText
