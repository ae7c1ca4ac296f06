#include "model/EngineCatalogue.h"
#include "settings/EnginesFormat.h"

#include "support/RowName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QString kQueryMissing = QStringLiteral(
    "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten");

// A section that redefines engine 2 whole, in UTF-8, with both line ends.
const QByteArray kEngineTwo = QByteArrayLiteral("[Suchmaschine 2]\r\n"
                                                "Name=Suche f\xc3\xbcr G\xc3\xa4rten\r\n"
                                                "Zeichensatz=UTF-8\n"
                                                "Seite1=https://suche.example/?q=##query##&p=1;x,%20\r\n"
                                                "Seite2=https://suche.example/?q=##query##&p=2\n"
                                                "Seite3=https://suche.example/?q=##query##&p=3\n"
                                                "Seite4=https://suche.example/?q=##query##&p=4\n"
                                                "Seite5=http://alt.example/##query##/5\n");

// A literal with its NUL bytes.
template <std::size_t N>
QByteArray bytesOf(const char (&text)[N])
{
    // The explicit length keeps embedded NULs, where a plain const char * conversion would stop at
    // the first one. N counts the terminator too, so "a\x00" "b" has N = 4 and gives 3 bytes.
    return QByteArray(text, N - 1);
}

// One input file with its expected result. A row states both the report and the surviving values,
// because a damaged line must not stop the lines after it from being read.
struct ParseCase : NamedRow {
    QByteArray file;
    int damagedLine;                                      // 0: none
    // Not looked at when damagedLine is 0.
    const char *damage;                                   // what is wrong, in German (UTF-8)
    // Runs for damaged files as well, since parsing yields a full set of engines either way.
    std::function<void(const EngineDefinitions &)> check; // what the rows must hold
};

struct EnginesParse : ::testing::TestWithParam<ParseCase> {};

// Parses over the built-in engines, so a value that is absent or refused shows up as the built-in
// one. Damage is compared first, then the row's own check inspects the engines.
TEST_P(EnginesParse, TakesWhatIsUsableAndNamesTheFirstDamagedLine)
{
    const ParseCase &c = GetParam();
    const EngineDefinitions builtIn = builtInEngines();
    const EnginesFormat::ParsedEngines parsed = EnginesFormat::parseEngines(c.file, builtIn);
    if (c.damagedLine == 0) {
        // The streamed text is evaluated only when the expectation fails, which is when damage
        // holds a value, so the dereference never touches an empty optional.
        EXPECT_FALSE(parsed.damage.has_value()) << parsed.damage->line << ": " << parsed.damage->what.toStdString();
    } else {
        // ASSERT rather than EXPECT, because the next lines dereference damage. When it fails, the
        // test returns here and the row's check is not run.
        ASSERT_TRUE(parsed.damage.has_value());
        EXPECT_EQ(parsed.damage->line, c.damagedLine);
        EXPECT_EQ(parsed.damage->what, QString::fromUtf8(c.damage));
    }
    c.check(parsed.engines);
}

// A row's own rule as one line: result | skip | no results.
std::string ruleText(const EngineRuleText &rule)
{
    return (rule.result + QStringLiteral(" | ") + rule.skip + QStringLiteral(" | ") + rule.noResults).toStdString();
}

// Every row but those named is the built-in one.
void builtInExcept(const EngineDefinitions &engines, std::initializer_list<int> changed)
{
    const EngineDefinitions builtIn = builtInEngines();
    for (int e = 1; e <= 8; ++e) {
        if (std::find(changed.begin(), changed.end(), e) != changed.end())
            continue;
        const EngineDefinition &got = engines[size_t(e - 1)];
        const EngineDefinition &want = builtIn[size_t(e - 1)];
        EXPECT_EQ(got.name, want.name) << e;
        EXPECT_EQ(got.charset, want.charset) << e;
        EXPECT_EQ(got.pages, want.pages) << e;
        EXPECT_EQ(ruleText(got.rule), " |  | ") << e;
    }
}

// Row e's rule is the given one; every other row is the built-in one.
std::function<void(const EngineDefinitions &)> ruleOfRow(int e, const char *rule)
{
    return [e, rule](const EngineDefinitions &engines) {
        EXPECT_EQ(ruleText(engines[size_t(e - 1)].rule), rule);
        builtInExcept(engines, {e});
    };
}

// Shared by the rows that wrap kEngineTwo in comments or put a byte order mark before it: neither
// may change the result.
void engineTwoRedefined(const EngineDefinitions &engines)
{
    const EngineDefinition &two = engines[1];
    EXPECT_EQ(two.name, QStringLiteral(u"Suche f\u00fcr G\u00e4rten"));
    EXPECT_EQ(two.charset, TermCharset::Utf8);
    // The semicolon, comma and %20 must arrive as written, neither split nor decoded. This line
    // ends in \r\n in the file, so the match also proves that the \r is dropped.
    EXPECT_EQ(two.pages[0], QStringLiteral("https://suche.example/?q=##query##&p=1;x,%20"));
    EXPECT_EQ(two.pages[4], QStringLiteral("http://alt.example/##query##/5"));
    // Guards against values leaking from section 2 into a neighbouring engine.
    builtInExcept(engines, {2});
}

// The built-in first page of engine 1, expected where Seite1 is left out or refused. In
// AddressOf2001Characters the fixed part of the address is 29 characters and 1972 letters follow,
// making 2001, one more than allowed.
const QString kAltavista1 = QStringLiteral(
    "http://www.altavista.de/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de");

// clang-format off
const ParseCase kParseCases[] = {
    {"EmptyFileKeepsEveryRow", QByteArray(), 0, "", [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"CommentsAndBlankLinesAround",
     "# Kommentar\n; auch einer\n\n" + kEngineTwo + "\n# Ende\n", 0, "", engineTwoRedefined},
    {"ByteOrderMarkAtTheStart", "\xef\xbb\xbf" + kEngineTwo, 0, "", engineTwoRedefined},
    {"KeyLeftOutKeepsTheBuiltInValue", "[Suchmaschine 1]\nName=Nur der Name\n", 0, "",
     [](const EngineDefinitions &e) {
         EXPECT_EQ(e[0].name, QStringLiteral("Nur der Name"));
         EXPECT_EQ(e[0].charset, TermCharset::CodePageText);
         EXPECT_EQ(e[0].pages[0], kAltavista1);
         builtInExcept(e, {1});
     }},
    {"Windows1252ByName", "[Suchmaschine 8]\nZeichensatz=Windows-1252\n", 0, "",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[7].charset, TermCharset::Windows1252); EXPECT_EQ(e[7].name, QStringLiteral("Abacho")); }},
    {"MissingQuery", "[Suchmaschine 1]\nName=Eins\nSeite1=http://eins.example/?q=\nSeite2=http://eins.example/?q=##query##\n",
     3, "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten",
     [](const EngineDefinitions &e) {
         EXPECT_EQ(e[0].name, QStringLiteral("Eins"));
         EXPECT_EQ(e[0].pages[0], kAltavista1); // the damaged line keeps the built-in value
         EXPECT_EQ(e[0].pages[1], QStringLiteral("http://eins.example/?q=##query##"));
     }},
    {"NoHttpAddress", "[Suchmaschine 1]\nSeite1=ftp://eins.example/##query##\n", 2,
     "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].pages[0], kAltavista1); }},
    {"UpperCaseSchemeIsNoAddress", "[Suchmaschine 1]\nSeite1=HTTP://eins.example/##query##\n", 2,
     "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].pages[0], kAltavista1); }},
    {"AddressWithoutHost", "[Suchmaschine 1]\nSeite1=https:///##query##\n", 2,
     "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].pages[0], kAltavista1); }},
    {"AddressWithABlank", "[Suchmaschine 1]\nSeite1=http://eins.example/?q=##query## \n", 2,
     "die Adresse darf keine Leerzeichen, Steuerzeichen oder Umlaute enthalten (andere Zeichen als %XX schreiben)",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].pages[0], kAltavista1); }},
    {"AddressWithAnUmlaut", "[Suchmaschine 1]\nSeite1=http://m\xc3\xbcller.example/?q=##query##\n", 2,
     "die Adresse darf keine Leerzeichen, Steuerzeichen oder Umlaute enthalten (andere Zeichen als %XX schreiben)",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].pages[0], kAltavista1); }},
    {"AddressOf2001Characters", "[Suchmaschine 1]\nSeite1=http://eins.example/##query##" + QByteArray(2001 - 29, 'a') + "\n", 2,
     "die Adresse ist länger als 2000 Zeichen", [](const EngineDefinitions &e) { EXPECT_EQ(e[0].pages[0], kAltavista1); }},
    {"LineTooLong", "[Suchmaschine 1]\n# " + QByteArray(2047, 'x') + "\nName=Danach\n", 2,
     "die Zeile ist länger als 2048 Bytes",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].name, QStringLiteral("Danach")); }},
    {"WrongCharsetName", "[Suchmaschine 4]\nName=Vier\nZeichensatz=ISO-8859-1\n", 3,
     "unbekannter Zeichensatz „ISO-8859-1“ (erlaubt sind Windows-1252 und UTF-8)",
     [](const EngineDefinitions &e) {
         EXPECT_EQ(e[3].name, QStringLiteral("Vier"));
         EXPECT_EQ(e[3].charset, TermCharset::CodePageText);
     }},
    {"CharsetNameIsExact", "[Suchmaschine 4]\nZeichensatz=utf-8\n", 2,
     "unbekannter Zeichensatz „utf-8“ (erlaubt sind Windows-1252 und UTF-8)",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[3].charset, TermCharset::CodePageText); }},
    {"BinaryGarbage", bytesOf("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe\n\x00\x01\x02\n"), 1,
     "die Zeile ist kein UTF-8-Text", [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"NulBytesInAName", bytesOf("[Suchmaschine 1]\nName=a\x00" "b\n"), 2,
     "der Name darf keine Steuerzeichen enthalten", [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"EmptyName", "[Suchmaschine 1]\nName=  \n", 2, "der Name darf nicht leer sein",
     [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"NameOf101Characters", "[Suchmaschine 1]\nName=" + QByteArray(101, 'n') + "\n", 2,
     "der Name ist länger als 100 Zeichen", [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"UnknownSection", "[Suchmaschine 9]\nName=Neun\n[Suchmaschine 1]\nName=Eins\n", 1,
     "unbekannter Abschnitt (erlaubt sind [Suchmaschine 1] bis [Suchmaschine 8])",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].name, QStringLiteral("Eins")); builtInExcept(e, {1}); }},
    {"SectionTwice", "[Suchmaschine 1]\nName=Eins\n\n[Suchmaschine 1]\nName=Noch einmal\n", 4,
     "der Abschnitt steht schon in Zeile 1", [](const EngineDefinitions &e) { EXPECT_EQ(e[0].name, QStringLiteral("Eins")); }},
    {"KeyTwice", "[Suchmaschine 1]\nName=Eins\nName=Zwei\n", 3, "der Schlüssel steht in diesem Abschnitt schon in Zeile 2",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].name, QStringLiteral("Eins")); }},
    {"UnknownKey", "[Suchmaschine 1]\nname=Eins\n", 2,
     "unbekannter Schlüssel „name“ (erlaubt sind Name, Zeichensatz, Seite1 bis Seite5, Ergebnis, Auslassen und "
     "KeineErgebnisse)",
     [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"KeyBeforeAnySection", "Name=Eins\n[Suchmaschine 1]\n", 1, "der Schlüssel steht vor dem ersten Abschnitt",
     [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"LineWithoutEquals", "[Suchmaschine 1]\nName Eins\n", 2,
     "die Zeile ist weder Kommentar noch Abschnitt noch Schlüssel=Wert",
     [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"OnlyTheFirstDamageIsNamed", "[Suchmaschine 1]\nZeichensatz=x\nSeite1=x\n", 2,
     "unbekannter Zeichensatz „x“ (erlaubt sind Windows-1252 und UTF-8)",
     [](const EngineDefinitions &e) { builtInExcept(e, {}); }},
    {"RuleOfAllThreeKeys",
     "[Suchmaschine 2]\r\nErgebnis=li.b_algo h2 > a, div.item > a[href^=\"https:\"]\r\n"
     "Auslassen=li.b_ad, #b_context, :not(li)\r\nKeineErgebnisse=.b_no\r\n", 0, "",
     ruleOfRow(2, "li.b_algo h2 > a, div.item > a[href^=\"https:\"] | li.b_ad, #b_context, :not(li) | .b_no")},
    {"RuleKeysInAnyOrderAndAlone", "[Suchmaschine 7]\nKeineErgebnisse=p.leer\nName=Hotbot deutsch\n"
     "[Suchmaschine 5]\nAuslassen=div.gr\xc3\xbcn [data-x*=\"Anzeige\"]\n", 0, "",
     [](const EngineDefinitions &e) {
         EXPECT_EQ(ruleText(e[6].rule), " |  | p.leer");
         EXPECT_EQ(ruleText(e[4].rule), " | div.gr\u00fcn [data-x*=\"Anzeige\"] | ");
         builtInExcept(e, {5, 7});
     }},
    {"EmptyRuleValuesAreNone", "[Suchmaschine 1]\nErgebnis=\nAuslassen=\nKeineErgebnisse=\n", 0, "", ruleOfRow(1, " |  | ")},
    {"SelectorOf500Characters", "[Suchmaschine 1]\nErgebnis=" + QByteArray(500, 'a') + "\n", 0, "",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[0].rule.result, QString(500, QLatin1Char('a'))); }},
    {"ResultSelectorCutShort", "[Suchmaschine 3]\nName=Drei\nErgebnis=li.b_algo >\nAuslassen=li.b_ad\n", 3,
     "Selektor „li.b_algo >“: Selektor erwartet an Stelle 12",
     [](const EngineDefinitions &e) {
         EXPECT_EQ(e[2].name, QStringLiteral("Drei"));
         EXPECT_EQ(ruleText(e[2].rule), " | li.b_ad | "); // the damaged line sets nothing
     }},
    {"SkipSelectorUnsupported", "[Suchmaschine 2]\nAuslassen=a:hover\n", 2,
     "Selektor „a:hover“: „:hover“ wird nicht unterstützt an Stelle 2", ruleOfRow(2, " |  | ")},
    {"NoResultsSelectorOfBlanks", "[Suchmaschine 2]\nKeineErgebnisse=   \n", 2, "Selektor ist leer",
     ruleOfRow(2, " |  | ")},
    {"NoResultsSelectorAfterAnUmlaut", "[Suchmaschine 2]\nKeineErgebnisse=p.gr\xc3\xbcn..x\n", 2,
     "Selektor „p.grün..x“: Name erwartet an Stelle 8", ruleOfRow(2, " |  | ")},
    {"SelectorWithATab", "[Suchmaschine 2]\nErgebnis=div\ta\n", 2, "der Selektor darf keine Steuerzeichen enthalten",
     ruleOfRow(2, " |  | ")},
    {"SelectorOf501Characters", "[Suchmaschine 1]\nErgebnis=" + QByteArray(501, 'a') + "\n", 2,
     "der Selektor ist länger als 500 Zeichen", ruleOfRow(1, " |  | ")},
    {"RuleKeyTwice", "[Suchmaschine 4]\nErgebnis=a\nErgebnis=b\n", 3,
     "der Schlüssel steht in diesem Abschnitt schon in Zeile 2", ruleOfRow(4, "a |  | ")},
    {"RuleKeyIsExact", "[Suchmaschine 4]\nergebnis=a\n", 2,
     "unbekannter Schlüssel „ergebnis“ (erlaubt sind Name, Zeichensatz, Seite1 bis Seite5, Ergebnis, Auslassen und "
     "KeineErgebnisse)", ruleOfRow(4, " |  | ")},
    {"ValueTakenLiterallyWithSemicolonAndEquals", "[Suchmaschine 3]\nName=a;b=c # d\n", 0, "",
     [](const EngineDefinitions &e) { EXPECT_EQ(e[2].name, QStringLiteral("a;b=c # d")); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, EnginesParse, ::testing::ValuesIn(kParseCases), RowName());

EngineDefinitions ownRows()
{
    EngineDefinitions engines = builtInEngines();
    engines[0].name = QStringLiteral(u"Größte Suchmaschine für Gärten, Möbel und Zubehör in Österreich & Südtirol");
    engines[0].charset = TermCharset::Utf8;
    for (int p = 1; p <= 5; ++p)
        engines[0].pages[size_t(p - 1)] = QStringLiteral("https://moebel.example/s?q=##query##&a=1;b=%2C&p=%1").arg(p);
    engines[0].rule = {QStringLiteral(u"div.m\u00f6bel > a[href*=\"=\"]"), QStringLiteral("#ads, .x:not(.y)"),
                       QStringLiteral("p#leer")};
    engines[2].rule.noResults = QString(500, QChar(u'\u00e4'));
    engines[7].name = QString(100, QChar(u'\u00df'));
    engines[7].charset = TermCharset::Windows1252;
    return engines;
}

TEST(EnginesFormat, WrittenRowsReadBackUnchanged)
{
    const EngineDefinitions engines = ownRows();
    const QByteArray file = EnginesFormat::serializeEngines(engines);
    // Over other defaults, so that nothing is taken from them.
    EngineDefinitions others;
    const EnginesFormat::ParsedEngines parsed = EnginesFormat::parseEngines(file, others);
    EXPECT_FALSE(parsed.damage.has_value());
    for (int e = 1; e <= 8; ++e) {
        EXPECT_EQ(parsed.engines[size_t(e - 1)].name, engines[size_t(e - 1)].name) << e;
        EXPECT_EQ(parsed.engines[size_t(e - 1)].pages, engines[size_t(e - 1)].pages) << e;
        EXPECT_EQ(ruleText(parsed.engines[size_t(e - 1)].rule), ruleText(engines[size_t(e - 1)].rule)) << e;
    }
    EXPECT_EQ(parsed.engines[0].charset, TermCharset::Utf8);
    EXPECT_EQ(parsed.engines[7].charset, TermCharset::Windows1252);
    // The built-in rows' own way is written as the character set it stands for.
    EXPECT_EQ(parsed.engines[1].charset, TermCharset::Windows1252);
}

// Pins the written form itself, which a round trip cannot do: a mistake made alike in writing and
// reading would cancel out there.
TEST(EnginesFormat, WritesEveryRowWithEveryKeyInUtf8)
{
    const QByteArray file = EnginesFormat::serializeEngines(ownRows());
    EXPECT_TRUE(file.startsWith("# Zelvano Tavolin - Suchmaschinen\n"));
    EXPECT_FALSE(file.contains('\r'));
    // A \x escape swallows every hex digit after it, so the literal must be split before the b of
    // "bel" and the d of "dtirol". The match also fixes the key order: Name, Zeichensatz, then the
    // pages.
    EXPECT_TRUE(file.contains("\n[Suchmaschine 1]\n"
                              "Name=Gr\xc3\xb6\xc3\x9f"
                              "te Suchmaschine f\xc3\xbcr G\xc3\xa4rten, M\xc3\xb6"
                              "bel und Zubeh\xc3\xb6r in "
                              "\xc3\x96sterreich & S\xc3\xbc"
                              "dtirol\n"
                              "Zeichensatz=UTF-8\n"
                              "Seite1=https://moebel.example/s?q=##query##&a=1;b=%2C&p=1\n"));
    // An untouched built-in engine is written out in full as well, not left out as a default.
    EXPECT_TRUE(file.contains("\n[Suchmaschine 2]\nName=Google.de\nZeichensatz=Windows-1252\n"
                              "Seite1=http://www.google.de/search?q=##query##&hl=de&csr=\n"));
    // The text ends with the last page of engine 8 and its line feed; nothing may follow.
    EXPECT_TRUE(file.endsWith(
        "Seite5=http://www.abacho.de/index.cfm?country=de&lang=de&q=##query##&offset=0023001800140016\n"));
    // The leading line feed ties the count to line starts.
    EXPECT_EQ(file.count("\n[Suchmaschine "), 8);
    // Eight engines with five pages each make 40 lines.
    EXPECT_EQ(file.count("\nSeite"), 40);
}

// Rows 1 to 8 named S1 to S8 with their pages on sN.example, row 2 in UTF-8.
EngineDefinitions shortRows()
{
    EngineDefinitions engines;
    for (int e = 1; e <= 8; ++e) {
        EngineDefinition &engine = engines[size_t(e - 1)];
        engine.name = QStringLiteral("S%1").arg(e);
        engine.charset = e == 2 ? TermCharset::Utf8 : TermCharset::Windows1252;
        for (int p = 1; p <= 5; ++p)
            engine.pages[size_t(p - 1)] = QStringLiteral("http://s%1.example/?q=##query##&p=%2").arg(e).arg(p);
    }
    return engines;
}

// clang-format off
const QByteArray kShortRowsFile = QByteArrayLiteral(
    "# Zelvano Tavolin - Suchmaschinen\n"
    "# UTF-8. Zeilen mit # oder ; am Anfang sind Kommentare. Je Suchmaschine ein Abschnitt\n"
    "# [Suchmaschine 1] bis [Suchmaschine 8] mit Name=, Zeichensatz= (Windows-1252 oder UTF-8)\n"
    "# und Seite1= bis Seite5=; ##query## steht, wo der Suchbegriff hingeh\xc3\xb6rt.\n"
    "\n[Suchmaschine 1]\nName=S1\nZeichensatz=Windows-1252\n"
    "Seite1=http://s1.example/?q=##query##&p=1\n" "Seite2=http://s1.example/?q=##query##&p=2\n" "Seite3=http://s1.example/?q=##query##&p=3\n"
    "Seite4=http://s1.example/?q=##query##&p=4\n" "Seite5=http://s1.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 2]\nName=S2\nZeichensatz=UTF-8\n"
    "Seite1=http://s2.example/?q=##query##&p=1\n" "Seite2=http://s2.example/?q=##query##&p=2\n" "Seite3=http://s2.example/?q=##query##&p=3\n"
    "Seite4=http://s2.example/?q=##query##&p=4\n" "Seite5=http://s2.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 3]\nName=S3\nZeichensatz=Windows-1252\n"
    "Seite1=http://s3.example/?q=##query##&p=1\n" "Seite2=http://s3.example/?q=##query##&p=2\n" "Seite3=http://s3.example/?q=##query##&p=3\n"
    "Seite4=http://s3.example/?q=##query##&p=4\n" "Seite5=http://s3.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 4]\nName=S4\nZeichensatz=Windows-1252\n"
    "Seite1=http://s4.example/?q=##query##&p=1\n" "Seite2=http://s4.example/?q=##query##&p=2\n" "Seite3=http://s4.example/?q=##query##&p=3\n"
    "Seite4=http://s4.example/?q=##query##&p=4\n" "Seite5=http://s4.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 5]\nName=S5\nZeichensatz=Windows-1252\n"
    "Seite1=http://s5.example/?q=##query##&p=1\n" "Seite2=http://s5.example/?q=##query##&p=2\n" "Seite3=http://s5.example/?q=##query##&p=3\n"
    "Seite4=http://s5.example/?q=##query##&p=4\n" "Seite5=http://s5.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 6]\nName=S6\nZeichensatz=Windows-1252\n"
    "Seite1=http://s6.example/?q=##query##&p=1\n" "Seite2=http://s6.example/?q=##query##&p=2\n" "Seite3=http://s6.example/?q=##query##&p=3\n"
    "Seite4=http://s6.example/?q=##query##&p=4\n" "Seite5=http://s6.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 7]\nName=S7\nZeichensatz=Windows-1252\n"
    "Seite1=http://s7.example/?q=##query##&p=1\n" "Seite2=http://s7.example/?q=##query##&p=2\n" "Seite3=http://s7.example/?q=##query##&p=3\n"
    "Seite4=http://s7.example/?q=##query##&p=4\n" "Seite5=http://s7.example/?q=##query##&p=5\n"
    "\n[Suchmaschine 8]\nName=S8\nZeichensatz=Windows-1252\n"
    "Seite1=http://s8.example/?q=##query##&p=1\n" "Seite2=http://s8.example/?q=##query##&p=2\n" "Seite3=http://s8.example/?q=##query##&p=3\n"
    "Seite4=http://s8.example/?q=##query##&p=4\n" "Seite5=http://s8.example/?q=##query##&p=5\n");
// clang-format on

TEST(EnginesFormat, RowsWithoutARuleOfTheirOwnAreWrittenAsEver)
{
    EXPECT_EQ(EnginesFormat::serializeEngines(shortRows()).toStdString(), kShortRowsFile.toStdString());
}

TEST(EnginesFormat, TheRuleKeysFollowTheirRowsPagesOnlyWhereSet)
{
    EngineDefinitions engines = shortRows();
    engines[1].rule = {QStringLiteral("li.b_algo h2 > a"), QStringLiteral("li.b_ad"), QStringLiteral(".b_no")};
    engines[5].rule.skip = QStringLiteral(u"div.gr\u00fcn");
    QByteArray expected = kShortRowsFile;
    expected.replace("Seite5=http://s2.example/?q=##query##&p=5\n",
                     "Seite5=http://s2.example/?q=##query##&p=5\n"
                     "Ergebnis=li.b_algo h2 > a\nAuslassen=li.b_ad\nKeineErgebnisse=.b_no\n");
    expected.replace("Seite5=http://s6.example/?q=##query##&p=5\n",
                     "Seite5=http://s6.example/?q=##query##&p=5\nAuslassen=div.gr\xc3\xbcn\n");
    const QByteArray file = EnginesFormat::serializeEngines(engines);
    EXPECT_EQ(file.toStdString(), expected.toStdString());

    const EnginesFormat::ParsedEngines parsed = EnginesFormat::parseEngines(file, EngineDefinitions{});
    EXPECT_FALSE(parsed.damage.has_value());
    for (int e = 1; e <= 8; ++e) {
        const char *rule = e == 2 ? "li.b_algo h2 > a | li.b_ad | .b_no" : e == 6 ? " | div.grün | " : " |  | ";
        EXPECT_EQ(ruleText(parsed.engines[size_t(e - 1)].rule), rule) << e;
    }
}

TEST(EnginesFormat, TheExampleHoldsEightEnginesOfTodayOverHttps)
{
    const QByteArray file = readFile(QStringLiteral(ZLV_SOURCE_DIR "/docs/suchmaschinen-beispiel.ini"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains("# Achtung: Suchmaschinen \xc3\xa4ndern ihre Adressen von Zeit zu Zeit, und manche "
                              "lehnen automatische\n# Abfragen ab"));
    const EnginesFormat::ParsedEngines parsed = EnginesFormat::parseEngines(file, EngineDefinitions{});
    EXPECT_FALSE(parsed.damage.has_value()) << parsed.damage->line << ": " << parsed.damage->what.toStdString();
    for (const EngineDefinition &engine : parsed.engines) {
        EXPECT_FALSE(engine.name.isEmpty());
        EXPECT_EQ(engine.charset, TermCharset::Utf8) << engine.name.toStdString();
        for (const QString &page : engine.pages)
            EXPECT_TRUE(page.startsWith(QStringLiteral("https://"))) << page.toStdString();
    }
    EXPECT_EQ(parsed.engines[0].name, QStringLiteral("Google.de"));
    for (const EngineDefinition &engine : parsed.engines)
        EXPECT_EQ(ruleText(engine.rule), " |  | ") << engine.name.toStdString();

    // The rule shown commented out on the Bing row is one the program takes once the "# " is gone.
    QByteArray uncommented = file;
    for (const char *key : {"Ergebnis=", "Auslassen=", "KeineErgebnisse="}) {
        ASSERT_EQ(uncommented.count(QByteArray("\n# ") + key), 1) << key;
        uncommented.replace(QByteArray("\n# ") + key, QByteArray("\n") + key);
    }
    const EnginesFormat::ParsedEngines ruled = EnginesFormat::parseEngines(uncommented, EngineDefinitions{});
    EXPECT_FALSE(ruled.damage.has_value()) << ruled.damage->line << ": " << ruled.damage->what.toStdString();
    EXPECT_EQ(ruled.engines[1].name, QStringLiteral("Bing"));
    EXPECT_EQ(ruleText(ruled.engines[1].rule), "li.b_algo h2 > a | li.b_ad | .b_no");
}

const char kBadPort[] =
    "hinter dem Doppelpunkt nach dem Rechnernamen muss ein Port von 1 bis 65535 stehen (nur Ziffern)";
const char kBracket[] = "eine IPv6-Adresse muss ganz in eckigen Klammern stehen, danach höchstens :Port (zum Beispiel "
                        "https://[::1]:8443/)";
const char kFragment[] =
    "die Adresse darf # nur in ##query## enthalten (eine Sprungmarke erreicht die Suchmaschine nie; "
    "ein # der Abfrage wird %23 geschrieben)";

// One value for a validator. The text ends at its first NUL, so NUL bytes inside a name are tested
// through the parse table instead.
struct ValueCase : NamedRow {
    const char16_t *value;
    // Selects the validator: addressProblem when true, nameProblem when false.
    bool isAddress;
    const char *problem; // empty: none
};

struct ValueCheck : ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueCheck, NamesWhatIsWrong)
{
    const ValueCase &c = GetParam();
    const QString value = QString::fromUtf16(c.value);
    const std::optional<QString> problem = c.isAddress ? EnginesFormat::addressProblem(value)
                                                       : EnginesFormat::nameProblem(value);
    // No problem becomes an empty string, so accepted and refused values share one comparison.
    EXPECT_EQ(problem.value_or(QString()), QString::fromUtf8(c.problem));
}

const ValueCase kValueCases[] = {
    {"PlainHttp", u"http://a/##query##", true, ""},
    {"Https", u"https://a.example:8443/x?q=##query##&y=%C3%A4", true, ""},
    {"QueryInTheMiddle", u"http://a/x##query##y", true, ""},
    {"NoQuery", u"http://a/x", true, "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
    {"QueryWrittenOtherwise", u"http://a/#query#", true,
     "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
    {"OnlyTheScheme", u"https://", true, "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
    {"Empty", u"", true, "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
    {"Tab", u"http://a/\t##query##", true,
     "die Adresse darf keine Leerzeichen, Steuerzeichen oder Umlaute enthalten (andere Zeichen als %XX schreiben)"},
    {"HttpsWithHttpFurtherOn", u"https://a/?u=http://b&q=##query##", true,
     "die Adresse darf http:// nur am Anfang enthalten (weiter hinten als http%3A%2F%2F schreiben)"},
    {"HttpTwice", u"http://a/##query##http://", true,
     "die Adresse darf http:// nur am Anfang enthalten (weiter hinten als http%3A%2F%2F schreiben)"},
    {"HttpWrittenEscapedFurtherOn", u"http://a/?u=http%3A%2F%2Fb&q=##query##", true, ""},
    {"HttpWithoutPath", u"http://a.example?q=##query##", true, ""},
    {"HttpWithPort", u"http://a.example:8080/s?q=##query##", true, ""},
    {"HttpsPortWithoutPath", u"https://a.example:8443?q=##query##&x=1", true, ""},
    {"Ipv6", u"https://[::1]/s?q=##query##", true, ""},
    {"Ipv6WithPort", u"https://[::1]:8443?q=##query##", true, ""},
    {"PortZero", u"https://a.example:0/s?q=##query##", true, kBadPort},
    {"Port99999", u"https://a.example:99999/s?q=##query##", true, kBadPort},
    {"PortOfLetters", u"https://a.example:abc/s?q=##query##", true, kBadPort},
    {"PortMinusOne", u"https://a.example:-1/s?q=##query##", true, kBadPort},
    {"PortEmpty", u"https://a.example:/s?q=##query##", true, kBadPort},
    {"HttpPortEmpty", u"http://a.example:?q=##query##", true, kBadPort},
    {"UserAndPassword", u"https://user:pw@a.example/s?q=##query##", true,
     "die Adresse darf vor dem Rechnernamen keinen Benutzernamen und kein Kennwort enthalten (name:kennwort@)"},
    {"UserOnlyOverHttp", u"http://user@a.example/s?q=##query##", true,
     "die Adresse darf vor dem Rechnernamen keinen Benutzernamen und kein Kennwort enthalten (name:kennwort@)"},
    {"BracketNotClosed", u"https://[::1/s?q=##query##", true, kBracket},
    {"BracketNotClosedBeforeThePort", u"https://[::1:8443/s?q=##query##", true, kBracket},
    {"TextAfterTheBracket", u"https://[::1]x/s?q=##query##", true, kBracket},
    {"Ipv6WithoutBrackets", u"https://::1/s?q=##query##", true, kBracket},
    {"FragmentAfterTheQuery", u"https://a.example/s?q=##query###oben", true, kFragment},
    {"FragmentBeforeTheQuery", u"http://a.example/#s?q=##query##", true, kFragment},
    {"FragmentWithoutPath", u"https://a.example#x##query##", true, kFragment},
    {"QueryAsTheHost", u"https://##query##/s", true,
     "die Adresse darf ##query## erst hinter dem Rechnernamen enthalten (im Pfad oder in der Abfrage)"},
    {"QueryAsThePort", u"https://a.example:##query##/s", true,
     "die Adresse darf ##query## erst hinter dem Rechnernamen enthalten (im Pfad oder in der Abfrage)"},
    {"NoHostBeforeThePort", u"https://:8443/s?q=##query##", true,
     "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
    {"NoHostBeforeTheQuery", u"http://?q=##query##", true,
     "die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
    {"NameWithUmlautAndAmpersand", u"Bild & Tön", false, ""},
    {"NameOf100Characters",
     u"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789", false,
     ""},
    {"NameWithLineBreak", u"a\nb", false, "der Name darf keine Steuerzeichen enthalten"},
    {"EmptyName", u"", false, "der Name darf nicht leer sein"},
};

// Googletest needs the generated names to be unique within the table and made of letters, digits
// and underscores, which limits how a new row may be called.
INSTANTIATE_TEST_SUITE_P(Table, ValueCheck, ::testing::ValuesIn(kValueCases), RowName());

} // namespace
