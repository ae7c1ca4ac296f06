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
                    "Es ist eine aktuellere Progammversion vorhanden. Möchten Sie die aktuelle Version downloaden?"}),
    wordingName);

INSTANTIATE_TEST_SUITE_P(
    CellText, Wording,
    ::testing::Values(WordingCase{"Unfinished", CellText::Unfinished, "nicht beendet (Abfrage angehalten)"}),
    wordingName);

} // namespace
