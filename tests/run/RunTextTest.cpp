#include "run/CellText.h"
#include "run/RunText.h"
#include "support/Wording.h"

namespace {

// Constants are compared as they stand, functions through sample arguments. The two summary rows
// fix which counts may vanish: summary(3, 30, 7, 0) ends after "7 fehlgeschlagen" because the
// fourth count, the jobs left open, is 0, while summary(1, 2, 0, 5) still prints "0
// fehlgeschlagen" and adds "5 nicht beendet". FinishedStatus and Finished are separate texts: the
// run tests look for the first in the status bar and count the second among the messages. The
// progress test also relies on the requested text ending in " angefordert", so a new wording there
// breaks more than this row.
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
            "Proxy 127.0.0.1:3128: Verbindung abgelehnt"},
        WordingCase{"Unfinished", CellText::Unfinished, "nicht beendet (Abfrage angehalten)"},
        WordingCase{"TunnelRefused", CellText::tunnelRefused(QStringLiteral("HTTP 403 Forbidden")),
                    "Proxy lehnt die Verbindung ab: HTTP 403 Forbidden"}),
    RowName());

// The columns of each engine's best place and its change, and their words.
INSTANTIATE_TEST_SUITE_P(
    CellTextPlace, Wording,
    ::testing::Values(WordingCase{"PlaceColumn", CellText::PlaceColumn, "Platz"},
                      WordingCase{"ChangeColumn", CellText::ChangeColumn, "Änderung"},
                      WordingCase{"PlaceNotFoundMark", CellText::PlaceNotFoundMark, "–"},
                      WordingCase{"PlaceUnknownMark", CellText::PlaceUnknownMark, "?"},
                      WordingCase{"PlaceFailedMark", CellText::PlaceFailedMark, "✕"},
                      WordingCase{"PlaceSpoken", CellText::placeSpoken(14), "Platz 14"},
                      WordingCase{"PlaceNotFound", CellText::PlaceNotFound, "nicht gefunden"},
                      WordingCase{"PlaceUnknown", CellText::PlaceUnknown, "Platz noch nicht bekannt"},
                      WordingCase{"PlaceFailed", CellText::PlaceFailed, "keine Antwort"},
                      WordingCase{"UnchangedMark", CellText::UnchangedMark, "="}),
    RowName());

// Why a TLS session failed, as its red cell says it.
using Kind = TlsFailure::Kind;

// The first seven rows check the texts themselves, the Failure rows check that CellText::tls picks
// the right one for a kind and puts the detail in its place. The detail's meaning depends on the
// kind: for WrongHost it is the host, so "::1" gives "Zertifikat gilt nicht für ::1", and for
// Unverified, HandshakeFailed and StreamBroken it is the reason after the colon. ConnectionLost
// comes with an empty detail, and the cell then says "Verbindung abgebrochen" instead of ending at
// the colon. Values lists the kinds by hand, so a new kind is covered here only once it has its
// own row.
INSTANTIATE_TEST_SUITE_P(
    CellTextTls, Wording,
    ::testing::Values(
        WordingCase{"SelfSigned", CellText::CertificateSelfSigned,
                    "Zertifikat nicht vertrauenswürdig (selbst signiert)"},
        WordingCase{"UnknownAuthority", CellText::CertificateUnknownAuthority,
                    "Zertifikat nicht vertrauenswürdig (unbekannte Zertifizierungsstelle)"},
        WordingCase{"Expired", CellText::CertificateExpired, "Zertifikat abgelaufen"},
        WordingCase{"NotYetValid", CellText::CertificateNotYetValid, "Zertifikat noch nicht gültig"},
        WordingCase{"WrongHost", CellText::certificateWrongHost(QStringLiteral("www.beispiel.de")),
                    "Zertifikat gilt nicht für www.beispiel.de"},
        WordingCase{"Invalid", CellText::certificateInvalid(QStringLiteral("certificate revoked")),
                    "Zertifikat ungültig: certificate revoked"},
        WordingCase{"TlsFailed", CellText::tlsFailed(QStringLiteral("wrong version number")),
                    "TLS-Verbindung fehlgeschlagen: wrong version number"},
        // Each kind of failure a session reports, in the words of its cell.
        WordingCase{"FailureSelfSigned", CellText::tls({Kind::SelfSigned, {}}),
                    "Zertifikat nicht vertrauenswürdig (selbst signiert)"},
        WordingCase{"FailureUnknownAuthority", CellText::tls({Kind::UnknownAuthority, {}}),
                    "Zertifikat nicht vertrauenswürdig (unbekannte Zertifizierungsstelle)"},
        WordingCase{"FailureWrongHost", CellText::tls({Kind::WrongHost, "::1"}), "Zertifikat gilt nicht für ::1"},
        WordingCase{"FailureExpired", CellText::tls({Kind::Expired, {}}), "Zertifikat abgelaufen"},
        WordingCase{"FailureNotYetValid", CellText::tls({Kind::NotYetValid, {}}), "Zertifikat noch nicht gültig"},
        WordingCase{"FailureUnverified", CellText::tls({Kind::Unverified, "certificate revoked"}),
                    "Zertifikat ungültig: certificate revoked"},
        WordingCase{"FailureHandshake", CellText::tls({Kind::HandshakeFailed, "tlsv1 alert protocol version"}),
                    "TLS-Verbindung fehlgeschlagen: tlsv1 alert protocol version"},
        WordingCase{"FailureConnectionLost", CellText::tls({Kind::ConnectionLost, {}}),
                    "TLS-Verbindung fehlgeschlagen: Verbindung abgebrochen"},
        WordingCase{"FailureStreamBroken", CellText::tls({Kind::StreamBroken, "bad record mac"}),
                    "TLS-Verbindung fehlgeschlagen: bad record mac"}),
    RowName());

// What a cell says of its page's result links.
INSTANTIATE_TEST_SUITE_P(
    CellTextLinks, Wording,
    ::testing::Values(
        WordingCase{"FoundOutsideLinks", CellText::FoundOutsideLinks, "Adresse gefunden, aber in keinem Ergebnislink"},
        WordingCase{"NoResultLinks", CellText::NoResultLinks,
                    "keine Ergebnislinks erkannt – vielleicht keine Ergebnisseite (Sperre oder Zustimmungsseite?)"},
        WordingCase{"FoundAt", CellText::foundAt(4, 14, QStringLiteral("http://www.example-shop.de/angebote/")),
                    "Adresse gefunden, Platz 4 (insgesamt 14): http://www.example-shop.de/angebote/"},
        WordingCase{"FoundAtWithoutOverall", CellText::foundAt(3, 0, QStringLiteral("http://www.kunde.de/")),
                    "Adresse gefunden, Platz 3: http://www.kunde.de/"},
        WordingCase{"LinksOnPage", CellText::linksOnPage(10), "10 Ergebnisse auf der Seite"},
        WordingCase{"OneLinkOnPage", CellText::linksOnPage(1), "1 Ergebnis auf der Seite"},
        WordingCase{"NoLinkOnPage", CellText::linksOnPage(0), "0 Ergebnisse auf der Seite"},
        WordingCase{"CellWithLinks",
                    CellText::cell(QStringLiteral("Google.de"), 2,
                                   CellText::foundAt(4, 14, QStringLiteral("http://www.example-shop.de/angebote/")),
                                   CellText::linksOnPage(10)),
                    "Google.de, Seite 2: Adresse gefunden, Platz 4 (insgesamt 14): "
                    "http://www.example-shop.de/angebote/\n10 Ergebnisse auf der Seite"},
        WordingCase{"LinksUnread", CellText::LinksUnread, "Ergebnislinks nicht gelesen: zu wenig Arbeitsspeicher"},
        WordingCase{"Blocked", CellText::Blocked,
                    "Suchmaschine zeigt eine Prüfseite statt Ergebnissen (Captcha oder Zustimmung)"},
        WordingCase{"NoResultsForTerm", CellText::NoResultsForTerm, "keine Ergebnisse für den Suchbegriff"},
        WordingCase{"OnlyOutsideResults", CellText::OnlyOutsideResults,
                    "nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)"}),
    RowName());

// The letters of the term a row's requests carried as "?".
INSTANTIATE_TEST_SUITE_P(
    CellTextUnsent, Wording,
    ::testing::Values(WordingCase{"TwoLetters", CellText::unsentLetters({QStringLiteral(u"Ł"), QStringLiteral(u"ź")}),
                                  "„Ł“, „ź“ nicht im Zeichensatz Windows-1252, als „?“ gesendet"},
                      WordingCase{"OneLetter", CellText::unsentLetters({QStringLiteral(u"中")}),
                                  "„中“ nicht im Zeichensatz Windows-1252, als „?“ gesendet"}),
    RowName());

} // namespace
