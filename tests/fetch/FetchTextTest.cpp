/*
 * Pins the German texts for failed network start-ups letter by letter. Each row pairs a FetchText
 * constant with the literal it must equal, and the Wording suite from the included header runs
 * once for each row.
 */
#include "fetch/FetchText.h"
#include "support/Wording.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    FetchText, Wording,
    ::testing::Values(
        WordingCase{"SysNotReady", FetchText::SysNotReady, "Keine Netzwerkverbindung oder Netzwerkverbindung gestört."},
        WordingCase{"VerNotSupported", FetchText::VerNotSupported, "Falsche Winsock Version."},
        WordingCase{"InProgress", FetchText::InProgress, "Eine andere Anwendung blockiert Winsock."},
        WordingCase{"ProcLim", FetchText::ProcLim, "Zuviele Netzwerkzugriffe."},
        WordingCase{"NetworkError", FetchText::NetworkError,
                    "Netzwerkfehler! Es konnte keine Verbindung aufgebaut werden. Bitte überprüfen Sie Ihre "
                    "Netzwerkverbindung."}),
    RowName());

} // namespace
