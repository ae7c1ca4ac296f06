#include "history/HistoryWindowText.h"
#include "support/Wording.h"

namespace {

using namespace HistoryWindowText;

INSTANTIATE_TEST_SUITE_P(
    HistoryWindowText, Wording,
    ::testing::Values(
        WordingCase{"Menu", Menu, "Verlauf ..."}, WordingCase{"ExportMenu", ExportMenu, "Ergebnisse exportieren ..."},
        WordingCase{"Title", Title, "Verlauf"}, WordingCase{"PairsLabel", PairsLabel, "A&dressen und Suchbegriffe"},
        WordingCase{"RunsLabel", RunsLabel, "L&äufe"}, WordingCase{"ShowRun", ShowRun, "Lauf &anzeigen"},
        WordingCase{"TakeOver", TakeOver, "Ü&bernehmen"}, WordingCase{"DeleteRun", DeleteRun, "Lauf &löschen"},
        WordingCase{"DeletePair", DeletePair, "&Paar löschen"},
        WordingCase{"ExportPair", ExportPair, "&Exportieren ..."}, WordingCase{"Close", Close, "&Schließen"},
        WordingCase{"Closed", Closed, "abgebrochen (Fenster geschlossen)"},
        WordingCase{"Empty", Empty, "Noch keine Läufe gespeichert."}, WordingCase{"Up", up(3), "▲ 3"},
        WordingCase{"Down", down(1), "▼ 1"}, WordingCase{"SpokenUpOne", spokenUp(1), "um 1 Platz gestiegen"},
        WordingCase{"SpokenDown", spokenDown(7), "um 7 Plätze gefallen"},
        WordingCase{"DeletePairQuestionOne",
                    deletePairQuestion(QStringLiteral("www.kunde.de"), QStringLiteral("sofa"), 1),
                    "Alle Läufe für www.kunde.de mit „sofa“ löschen (1 Lauf)?"},
        WordingCase{"DeletePairQuestionMany",
                    deletePairQuestion(QStringLiteral("www.kunde.de"), QStringLiteral("sofa"), 12),
                    "Alle Läufe für www.kunde.de mit „sofa“ löschen (12 Läufe)?"},
        WordingCase{"DeleteFailed", DeleteFailed.arg(QStringLiteral("/x/verlauf.sqlite")),
                    "Der Verlauf konnte nicht geändert werden: /x/verlauf.sqlite"},
        WordingCase{"ExportNotAFile", ExportNotAFile.arg(QStringLiteral("/x/a.csv")),
                    "Die Ergebnisse wurden nicht gespeichert: /x/a.csv ist keine gewöhnliche Datei von Ihnen."},
        WordingCase{"ExportFailed", ExportFailed.arg(QStringLiteral("/x/a.csv")),
                    "Die Ergebnisse konnten nicht in /x/a.csv gespeichert werden."},
        WordingCase{"CsvFilter", CsvFilter, "CSV-Dateien (*.csv)"},
        WordingCase{"ChartEmpty", ChartEmpty, "Kein Platz bekannt."},
        WordingCase{"PointTip", pointTip(QStringLiteral("15.12.2026 11:00"), QStringLiteral("Google.de"), 11),
                    "15.12.2026 11:00 – Google.de – Platz 11"},
        WordingCase{"PairRow", pairRow(QStringLiteral("www.kunde.de"), QStringLiteral("sofa")),
                    "www.kunde.de – „sofa“"}),
    RowName());

} // namespace
