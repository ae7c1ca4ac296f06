#include "settings/SettingsText.h"
#include "support/Wording.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    SettingsText, Wording,
    ::testing::Values(
        WordingCase{"LoadFailed", SettingsText::LoadFailed,
                    "Konnte Optionen nicht laden. Es werden die Standardwerte verwendet."},
        WordingCase{"SaveFailed", SettingsText::SaveFailed, "Die Einstellungen konnten nicht gespeichert werden."},
        WordingCase{"DialogTitle", SettingsText::DialogTitle, "Tavolin Einstellungen"},
        WordingCase{"MatchLabel", SettingsText::MatchLabel, "&Adressvergleich"},
        WordingCase{"MatchSubdomains", SettingsText::MatchSubdomains, "Domain mit Subdomains"},
        WordingCase{"MatchDomainOnly", SettingsText::MatchDomainOnly, "nur diese Domain"},
        WordingCase{"MatchExact", SettingsText::MatchExact, "genaue Adresse"},
        WordingCase{"MatchNote", SettingsText::MatchNote,
                    "Gilt für die Suchmaschinen Ihrer eigenen suchmaschinen.ini; die eingebauten vergleichen die "
                    "Adresse wie bisher als Text."}),
    RowName());

INSTANTIATE_TEST_SUITE_P(
    EnginesText, Wording,
    ::testing::Values(
        WordingCase{"EnginesTitle", SettingsText::EnginesTitle, "Suchmaschinen"},
        WordingCase{"Ok", SettingsText::Ok, "OK"}, WordingCase{"Cancel", SettingsText::Cancel, "Abbrechen"},
        WordingCase{"Standard", SettingsText::Standard, "Standard"},
        WordingCase{"TodaysEngines", SettingsText::TodaysEngines, "Suchmaschinen von heute"},
        WordingCase{"EngineField", SettingsText::engineField(3, QStringLiteral("Seite 2")), "Suchmaschine 3: Seite 2"},
        WordingCase{"EngineHeading", SettingsText::EngineHeading, "Suchmaschine %1"},
        WordingCase{"NameLabel", SettingsText::NameLabel, "Name"},
        WordingCase{"CharsetLabel", SettingsText::CharsetLabel, "Zeichensatz"},
        WordingCase{"PageLabel", SettingsText::PageLabel, "Seite %1"},
        WordingCase{"ResultLabel", SettingsText::ResultLabel, "&Ergebnis"},
        WordingCase{"SkipLabel", SettingsText::SkipLabel, "&Auslassen"},
        WordingCase{"NoResultsLabel", SettingsText::NoResultsLabel, "&Keine Ergebnisse"},
        WordingCase{"ResultHint", SettingsText::ResultHint,
                    "CSS-Selektor des Verweises eines Ergebnisses, zum Beispiel li.b_algo h2 > a"},
        WordingCase{"SkipHint", SettingsText::SkipHint,
                    "CSS-Selektor der Blöcke, die keine Ergebnisse sind (Anzeigen, Nachrichten), zum Beispiel li.b_ad"},
        WordingCase{"NoResultsHint", SettingsText::NoResultsHint,
                    "CSS-Selektor dessen, was eine Seite ohne Ergebnisse kennzeichnet, zum Beispiel .b_no"},
        WordingCase{"SelectorForms", SettingsText::SelectorForms,
                    "Ergebnis, Auslassen und Keine Ergebnisse sind CSS-Selektoren aus Typ oder *, #id, .Klasse, "
                    "[Attribut], [Attribut=Wert], [Attribut^=Wert], [Attribut*=Wert], Leerzeichen (darin), > (direkt "
                    "darin), :not(…) eines einfachen Selektors und Listen mit Komma. Leer gilt die eingebaute Regel "
                    "der Suchmaschine."},
        WordingCase{"EnginesSaveFailed", SettingsText::EnginesSaveFailed,
                    "Die Suchmaschinen konnten nicht in %1 gespeichert werden. Sie gelten, bis das Programm endet."},
        WordingCase{
            "EnginesNotAFile", SettingsText::EnginesNotAFile,
            "Die Suchmaschinen wurden nicht gespeichert: unter %1 steht keine gewöhnliche Datei, sondern zum Beispiel ein Ordner oder eine Verknüpfung; sie bleibt unverändert. Die Suchmaschinen gelten, bis das Programm endet."},
        WordingCase{"EnginesReadOnly", SettingsText::EnginesReadOnly,
                    "Die Suchmaschinen wurden nicht gespeichert: %1 ist schreibgeschützt und bleibt unverändert. Die "
                    "Suchmaschinen gelten, bis das Programm endet."},
        WordingCase{"RowProblem", SettingsText::RowProblem, "Zeile %1: %2"},
        WordingCase{"RowPageProblem", SettingsText::RowPageProblem, "Zeile %1, Seite %2: %3"},
        WordingCase{"RowFieldProblem", SettingsText::RowFieldProblem, "Zeile %1, %2: %3"},
        WordingCase{"AddressShape", SettingsText::AddressShape,
                    "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
        WordingCase{
            "AddressCharacters", SettingsText::AddressCharacters,
            "die Adresse darf keine Leerzeichen, Steuerzeichen oder Umlaute enthalten (andere Zeichen als %XX schreiben)"},
        WordingCase{"AddressInnerHttp", SettingsText::AddressInnerHttp,
                    "die Adresse darf http:// nur am Anfang enthalten (weiter hinten als http%3A%2F%2F schreiben)"},
        WordingCase{"AddressQueryInHost", SettingsText::AddressQueryInHost,
                    "die Adresse darf ##query## erst hinter dem Rechnernamen enthalten (im Pfad oder in der Abfrage)"},
        WordingCase{"AddressUserInfo", SettingsText::AddressUserInfo,
                    "die Adresse darf vor dem Rechnernamen keinen Benutzernamen und kein Kennwort enthalten "
                    "(name:kennwort@)"},
        WordingCase{"AddressBracket", SettingsText::AddressBracket,
                    "eine IPv6-Adresse muss ganz in eckigen Klammern stehen, danach höchstens :Port (zum Beispiel "
                    "https://[::1]:8443/)"},
        WordingCase{"AddressPort", SettingsText::AddressPort,
                    "hinter dem Doppelpunkt nach dem Rechnernamen muss ein Port von 1 bis 65535 stehen (nur Ziffern)"},
        WordingCase{"AddressFragment", SettingsText::AddressFragment,
                    "die Adresse darf # nur in ##query## enthalten (eine Sprungmarke erreicht die Suchmaschine nie; "
                    "ein # der Abfrage wird %23 geschrieben)"},
        WordingCase{"AddressTooLong", SettingsText::AddressTooLong, "die Adresse ist länger als 2000 Zeichen"},
        WordingCase{"NameEmpty", SettingsText::NameEmpty, "der Name darf nicht leer sein"},
        WordingCase{"NameControl", SettingsText::NameControl, "der Name darf keine Steuerzeichen enthalten"},
        WordingCase{"NameTooLong", SettingsText::NameTooLong, "der Name ist länger als 100 Zeichen"},
        WordingCase{"SelectorControl", SettingsText::SelectorControl,
                    "der Selektor darf keine Steuerzeichen enthalten"},
        WordingCase{"SelectorTooLong", SettingsText::SelectorTooLong, "der Selektor ist länger als 500 Zeichen"},
        WordingCase{"UnknownCharset", SettingsText::UnknownCharset,
                    "unbekannter Zeichensatz „%1“ (erlaubt sind Windows-1252 und UTF-8)"},
        WordingCase{"LineTooLong", SettingsText::LineTooLong, "die Zeile ist länger als 2048 Bytes"},
        WordingCase{"LineNotUtf8", SettingsText::LineNotUtf8, "die Zeile ist kein UTF-8-Text"},
        WordingCase{"LineUnknown", SettingsText::LineUnknown,
                    "die Zeile ist weder Kommentar noch Abschnitt noch Schlüssel=Wert"},
        WordingCase{"SectionUnknown", SettingsText::SectionUnknown,
                    "unbekannter Abschnitt (erlaubt sind [Suchmaschine 1] bis [Suchmaschine 8])"},
        WordingCase{"SectionTwice", SettingsText::SectionTwice, "der Abschnitt steht schon in Zeile %1"},
        WordingCase{
            "KeyUnknown", SettingsText::KeyUnknown,
            "unbekannter Schlüssel „%1“ (erlaubt sind Name, Zeichensatz, Seite1 bis Seite5, Ergebnis, Auslassen "
            "und KeineErgebnisse)"},
        WordingCase{"KeyOutsideSection", SettingsText::KeyOutsideSection,
                    "der Schlüssel steht vor dem ersten Abschnitt"},
        WordingCase{"KeyTwice", SettingsText::KeyTwice, "der Schlüssel steht in diesem Abschnitt schon in Zeile %1"},
        WordingCase{
            "EnginesFileDamaged", SettingsText::EnginesFileDamaged,
            "Die Datei %1 ist fehlerhaft, Zeile %2: %3. Wo sie nicht gelesen werden konnte, gelten die eingebauten Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken."},
        WordingCase{
            "EnginesFileUnreadable", SettingsText::EnginesFileUnreadable,
            "Die Datei %1 kann nicht gelesen werden: %2. Es gelten die eingebauten Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken."},
        WordingCase{"FileIsDirectory", SettingsText::FileIsDirectory, "sie ist ein Ordner"},
        WordingCase{"FileIsLink", SettingsText::FileIsLink, "sie ist eine Verknüpfung"},
        WordingCase{"FileNotRegular", SettingsText::FileNotRegular, "sie ist keine gewöhnliche Datei"},
        WordingCase{"FileTooLarge", SettingsText::FileTooLarge, "sie ist größer als 64 KiB"},
        WordingCase{"FileNotReadable", SettingsText::FileNotReadable, "das System verweigert den Zugriff"}),
    RowName());

// The list of terms: what the behaviour tests do not show.
INSTANTIATE_TEST_SUITE_P(
    TermListText, Wording,
    ::testing::Values(
        WordingCase{"TermListReadOnly", SettingsText::TermListReadOnly,
                    "Die Begriffsliste wurde nicht gespeichert: %1 ist schreibgeschützt und bleibt unverändert."},
        WordingCase{"TermListSaveFailed", SettingsText::TermListSaveFailed,
                    "Die Begriffsliste konnte nicht in %1 gespeichert werden."},
        WordingCase{"PauseLabel", SettingsText::PauseLabel, "&Pause zwischen zwei Begriffen"},
        WordingCase{"TermsLabel", SettingsText::TermsLabel, "Such&begriffe (einer je Zeile, bis zu 200)"},
        WordingCase{"AddressesLabel", SettingsText::AddressesLabel,
                    "&Adressen (eine je Zeile: zuerst die eigene, dann bis zu fünf der Mitbewerber)"}),
    RowName());

} // namespace
