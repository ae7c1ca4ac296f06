#pragma once

#include <QString>

// What the options file and the settings dialog tell the user.
namespace SettingsText {

inline const QString LoadFailed = QStringLiteral("Konnte Optionen nicht laden. Es werden die Standardwerte verwendet.");
inline const QString SaveFailed = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.");
inline const QString DialogTitle = QStringLiteral("Tavolin Einstellungen");
inline const QString MatchLabel = QStringLiteral("&Adressvergleich");
inline const QString MatchSubdomains = QStringLiteral("Domain mit Subdomains");
inline const QString MatchDomainOnly = QStringLiteral("nur diese Domain");
inline const QString MatchExact = QStringLiteral("genaue Adresse");
inline const QString MatchNote = QStringLiteral(
    "Gilt für die Suchmaschinen Ihrer eigenen suchmaschinen.ini; die eingebauten vergleichen die Adresse wie "
    "bisher als Text.");

// The engines dialog.
inline const QString EnginesTitle = QStringLiteral("Suchmaschinen");
inline const QString Ok = QStringLiteral("OK");
inline const QString Cancel = QStringLiteral("Abbrechen");
inline const QString Standard = QStringLiteral("Standard");
inline const QString TodaysEngines = QStringLiteral("Suchmaschinen von heute");
inline const QString EngineHeading = QStringLiteral("Suchmaschine %1");
inline const QString NameLabel = QStringLiteral("Name");
inline const QString CharsetLabel = QStringLiteral("Zeichensatz");
inline const QString PageLabel = QStringLiteral("Seite %1");
// The row's own result rule: the labels (with their access keys), and what each field is for.
inline const QString ResultLabel = QStringLiteral("&Ergebnis");
inline const QString SkipLabel = QStringLiteral("&Auslassen");
inline const QString NoResultsLabel = QStringLiteral("&Keine Ergebnisse");
inline const QString ResultHint = QStringLiteral(
    "CSS-Selektor des Verweises eines Ergebnisses, zum Beispiel li.b_algo h2 > a");
inline const QString SkipHint = QStringLiteral(
    "CSS-Selektor der Blöcke, die keine Ergebnisse sind (Anzeigen, Nachrichten), zum Beispiel li.b_ad");
inline const QString NoResultsHint = QStringLiteral(
    "CSS-Selektor dessen, was eine Seite ohne Ergebnisse kennzeichnet, zum Beispiel .b_no");
inline const QString SelectorForms = QStringLiteral(
    "Ergebnis, Auslassen und Keine Ergebnisse sind CSS-Selektoren aus Typ oder *, #id, .Klasse, [Attribut], "
    "[Attribut=Wert], [Attribut^=Wert], [Attribut*=Wert], Leerzeichen (darin), > (direkt darin), :not(…) eines "
    "einfachen Selektors und Listen mit Komma. Leer gilt die eingebaute Regel der Suchmaschine.");
// What screen readers call a field of row e: its label after the row's heading.
inline QString engineField(int e, const QString &label)
{
    return EngineHeading.arg(e) + QStringLiteral(": ") + label;
}
inline const QString EnginesSaveFailed = QStringLiteral(
    "Die Suchmaschinen konnten nicht in %1 gespeichert werden. Sie gelten, bis das Programm endet.");
inline const QString EnginesNotAFile = QStringLiteral(
    "Die Suchmaschinen wurden nicht gespeichert: unter %1 steht keine gewöhnliche Datei, sondern zum Beispiel "
    "ein Ordner oder eine Verknüpfung; sie bleibt unverändert. Die Suchmaschinen gelten, bis das Programm endet.");
inline const QString EnginesReadOnly = QStringLiteral(
    "Die Suchmaschinen wurden nicht gespeichert: %1 ist schreibgeschützt und bleibt unverändert. Die "
    "Suchmaschinen gelten, bis das Programm endet.");
// Where a field of the dialog is wrong: its row, and its page for an address.
inline const QString RowProblem = QStringLiteral("Zeile %1: %2");
inline const QString RowPageProblem = QStringLiteral("Zeile %1, Seite %2: %3");
inline const QString RowFieldProblem = QStringLiteral("Zeile %1, %2: %3");

// What is wrong with a value, in the dialog and in the file.
inline const QString AddressShape = QStringLiteral(
    "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten");
inline const QString AddressCharacters = QStringLiteral(
    "die Adresse darf keine Leerzeichen, Steuerzeichen oder Umlaute enthalten (andere Zeichen als %XX schreiben)");
inline const QString AddressInnerHttp = QStringLiteral(
    "die Adresse darf http:// nur am Anfang enthalten (weiter hinten als http%3A%2F%2F schreiben)");
inline const QString AddressQueryInHost = QStringLiteral(
    "die Adresse darf ##query## erst hinter dem Rechnernamen enthalten (im Pfad oder in der Abfrage)");
inline const QString AddressUserInfo = QStringLiteral(
    "die Adresse darf vor dem Rechnernamen keinen Benutzernamen und kein Kennwort enthalten (name:kennwort@)");
inline const QString AddressBracket = QStringLiteral(
    "eine IPv6-Adresse muss ganz in eckigen Klammern stehen, danach höchstens :Port (zum Beispiel "
    "https://[::1]:8443/)");
inline const QString AddressPort = QStringLiteral(
    "hinter dem Doppelpunkt nach dem Rechnernamen muss ein Port von 1 bis 65535 stehen (nur Ziffern)");
inline const QString AddressFragment = QStringLiteral(
    "die Adresse darf # nur in ##query## enthalten (eine Sprungmarke erreicht die Suchmaschine nie; ein # der "
    "Abfrage wird %23 geschrieben)");
inline const QString AddressTooLong = QStringLiteral("die Adresse ist länger als 2000 Zeichen");
inline const QString NameEmpty = QStringLiteral("der Name darf nicht leer sein");
inline const QString NameControl = QStringLiteral("der Name darf keine Steuerzeichen enthalten");
inline const QString NameTooLong = QStringLiteral("der Name ist länger als 100 Zeichen");
// Besides these, what Selector::parse says about a selector.
inline const QString SelectorControl = QStringLiteral("der Selektor darf keine Steuerzeichen enthalten");
inline const QString SelectorTooLong = QStringLiteral("der Selektor ist länger als 500 Zeichen");

// What is wrong with a line of suchmaschinen.ini.
inline const QString UnknownCharset = QStringLiteral(
    "unbekannter Zeichensatz „%1“ (erlaubt sind Windows-1252 und UTF-8)");
inline const QString LineTooLong = QStringLiteral("die Zeile ist länger als 2048 Bytes");
inline const QString LineNotUtf8 = QStringLiteral("die Zeile ist kein UTF-8-Text");
inline const QString LineUnknown = QStringLiteral("die Zeile ist weder Kommentar noch Abschnitt noch Schlüssel=Wert");
inline const QString SectionUnknown = QStringLiteral(
    "unbekannter Abschnitt (erlaubt sind [Suchmaschine 1] bis [Suchmaschine 8])");
inline const QString SectionTwice = QStringLiteral("der Abschnitt steht schon in Zeile %1");
inline const QString KeyUnknown = QStringLiteral(
    "unbekannter Schlüssel „%1“ (erlaubt sind Name, Zeichensatz, Seite1 bis Seite5, Ergebnis, Auslassen und "
    "KeineErgebnisse)");
inline const QString KeyOutsideSection = QStringLiteral("der Schlüssel steht vor dem ersten Abschnitt");
inline const QString KeyTwice = QStringLiteral("der Schlüssel steht in diesem Abschnitt schon in Zeile %1");

// The message at start about a damaged suchmaschinen.ini: its path, the line, what is wrong.
inline const QString EnginesFileDamaged = QStringLiteral(
    "Die Datei %1 ist fehlerhaft, Zeile %2: %3. Wo sie nicht gelesen werden konnte, gelten die eingebauten "
    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.");
// The same when the file cannot be read at all: its path and why.
inline const QString EnginesFileUnreadable = QStringLiteral(
    "Die Datei %1 kann nicht gelesen werden: %2. Es gelten die eingebauten Suchmaschinen; die Datei bleibt "
    "unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.");
// This and the next four fill %2 of EnginesFileUnreadable, where "sie" refers to "Die Datei".
inline const QString FileIsDirectory = QStringLiteral("sie ist ein Ordner");
inline const QString FileIsLink = QStringLiteral("sie ist eine Verknüpfung");
inline const QString FileNotRegular = QStringLiteral("sie ist keine gewöhnliche Datei");
// Matches kMaxFileBytes, the limit LoadEngines passes when reading.
inline const QString FileTooLarge = QStringLiteral("sie ist größer als 64 KiB");
// The fallback of whyUnreadable, for a read that failed without a more exact status.
inline const QString FileNotReadable = QStringLiteral("das System verweigert den Zugriff");

// The list of terms and addresses, begriffsliste.txt, and its dialog.
inline const QString TermListTitle = QStringLiteral("Begriffsliste");
inline const QString TermsLabel = QStringLiteral("Such&begriffe (einer je Zeile, bis zu 200)");
inline const QString AddressesLabel = QStringLiteral(
    "&Adressen (eine je Zeile: zuerst die eigene, dann bis zu fünf der Mitbewerber)");
inline const QString PauseLabel = QStringLiteral("&Pause zwischen zwei Begriffen");
inline const QString PauseSuffix = QStringLiteral(" s");
inline const QString TermListUses = QStringLiteral(
    "Jeder Begriff wird mit den Suchmaschinen und der Seitenzahl des Hauptfensters abgefragt.");
inline const QString StartList = QStringLiteral("Liste s&tarten");
inline const QString SaveList = QStringLiteral("&Speichern");
inline const QString TermsField = QStringLiteral("Suchbegriffe");
inline const QString AddressesField = QStringLiteral("Adressen");
// Where the dialog's lists are wrong: the list and its line.
inline const QString ListLineProblem = QStringLiteral("%1, Zeile %2: %3.");
inline const QString ListNoTerm = QStringLiteral("Die Liste enthält keinen Suchbegriff.");
// What is wrong with a line of begriffsliste.txt or of the dialog's lists.
inline const QString TooManyTerms = QStringLiteral("mehr als 200 Suchbegriffe");
inline const QString TooManyAddresses = QStringLiteral(
    "mehr als sechs Adressen (die eigene und höchstens fünf der Mitbewerber)");
inline const QString OwnAddressMissing = QStringLiteral("es fehlt die eigene Adresse");
inline const QString TermControl = QStringLiteral("der Suchbegriff enthält ein Steuerzeichen");
inline const QString TermTooShort = QStringLiteral("der Suchbegriff muss mindestens 2 Zeichen haben");
inline const QString TermMarked = QStringLiteral("der Suchbegriff darf nicht mit # oder [ beginnen");
inline const QString ListAddressCharacters = QStringLiteral(
    "die Adresse darf keine Leerzeichen oder Steuerzeichen enthalten");
inline const QString ListAddressTooLong = QStringLiteral("die Adresse ist länger als 2000 Zeichen");
inline const QString PauseInvalid = QStringLiteral("die Pause muss eine ganze Zahl von 10 bis 3600 Sekunden sein");
inline const QString ListLineOutside = QStringLiteral("vor [Begriffe] und [Adressen] darf nur Pause= stehen");
inline const QString ListSectionUnknown = QStringLiteral(
    "unbekannter Abschnitt (erlaubt sind [Begriffe] und [Adressen])");
// The message about a damaged begriffsliste.txt: its path, the line, what is wrong.
inline const QString TermListDamaged = QStringLiteral("Die Begriffsliste %1 ist fehlerhaft, Zeile %2: %3.");
inline const QString TermListUnreadable = QStringLiteral("Die Begriffsliste %1 kann nicht gelesen werden: %2.");
inline const QString TermListMissing = QStringLiteral("Die Begriffsliste %1 gibt es nicht.");
inline const QString TermListNotAFile = QStringLiteral(
    "Die Begriffsliste wurde nicht gespeichert: unter %1 steht keine gewöhnliche Datei, sondern zum Beispiel ein "
    "Ordner oder eine Verknüpfung; sie bleibt unverändert.");
inline const QString TermListReadOnly = QStringLiteral(
    "Die Begriffsliste wurde nicht gespeichert: %1 ist schreibgeschützt und bleibt unverändert.");
inline const QString TermListSaveFailed = QStringLiteral("Die Begriffsliste konnte nicht in %1 gespeichert werden.");

} // namespace SettingsText
