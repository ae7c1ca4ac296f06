#include "run/CellText.h"
#include "run/RunText.h"
#include "support/Wording.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    RunText, Wording,
    ::testing::Values(
        WordingCase{"QueryTooShort", RunText::QueryTooShort,
                    "Bitte geben Sie einen Suchbegriff (mindestens 2 Zeichen) in das Feld \"Suchbegriff\" ein."},
        WordingCase{"Requested", RunText::requested(QStringLiteral("www.abacho.de")), "www.abacho.de angefordert"},
        WordingCase{"FinishedStatus", RunText::FinishedStatus, "Abfrage beendet. Alle Suchmaschinen eingelesen."},
        WordingCase{"Finished", RunText::Finished, "Abfrage beendet."},
        WordingCase{"PageWait", RunText::PageWait, "Bitte warten. Seite wurde noch nicht übertragen."},
        WordingCase{"PageUnusable", RunText::PageUnusable, "Timeout oder fehlerhafte Antwort erhalten."},
        WordingCase{"PageNotSaved", RunText::PageNotSaved, "Die Seite konnte nicht gespeichert werden."},
        WordingCase{"UpdateSearch", RunText::UpdateSearch, "Suche nach aktueller Programmversion ..."},
        WordingCase{"UpdateTitle", RunText::UpdateTitle, "Update vorhanden"},
        WordingCase{"UpdateQuestion", RunText::UpdateQuestion,
                    "Es ist eine aktuellere Progammversion vorhanden. Möchten Sie die aktuelle Version downloaden?"},
        WordingCase{"Progress", RunText::progress(12, 40), "12 von 40"},
        WordingCase{"Summary", RunText::summary(3, 30, 7, 0), "3 gefunden · 30 nicht gefunden · 7 fehlgeschlagen"},
        WordingCase{"SummaryAfterStop", RunText::summary(1, 2, 0, 5),
                    "1 gefunden · 2 nicht gefunden · 0 fehlgeschlagen · 5 nicht beendet"}),
    RowName());

// The cells' marks, their action and the proxy's share in their words.
INSTANTIATE_TEST_SUITE_P(
    CellText, Wording,
    ::testing::Values(
        WordingCase{"FoundMark", CellText::FoundMark, "✓"}, WordingCase{"NotFoundMark", CellText::NotFoundMark, "–"},
        WordingCase{"FailedMark", CellText::FailedMark, "✕"}, WordingCase{"LoadingMark", CellText::LoadingMark, "…"},
        WordingCase{"OpenAction", CellText::OpenAction, "Öffnen"},
        WordingCase{
            "ThroughProxy",
            CellText::throughProxy(QStringLiteral("127.0.0.1"), QStringLiteral("3128"), CellText::ConnectRefused),
            "Proxy 127.0.0.1:3128: Verbindung abgelehnt"}),
    RowName());

} // namespace
