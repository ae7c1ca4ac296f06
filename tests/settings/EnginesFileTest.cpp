#include "model/EngineCatalogue.h"
#include "model/RunState.h"
#include "settings/EnginesFile.h"
#include "settings/EnginesFormat.h"
#include "settings/frmSuchmaschinen.h"
#include "settings/OptionsFile.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/EngineBoxes.h"
#include "support/ModesHoldForRoot.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// With an options file in place the start has no message about that file, so the tests that write
// this can take the recorded messages as being about the engines alone.
const QByteArray kOptions = QByteArrayLiteral("# ZLV Tavolin\r\n6000000\r\n\r\n\r\n");

// The permissions a file's mode holds (Qt adds the user's own ones beside them).
const QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                     | QFile::ExeOther;

// Spells the path out instead of asking EnginesFile::path(), which the first test compares with
// the same text.
QString engineFile(const Seams &seams)
{
    return seams.folder() + QStringLiteral("/suchmaschinen.ini");
}

// Hidden and system entries are included so that leftover temporary files and dangling links show
// up too. Sorting by name makes two listings comparable.
QStringList folderEntries(const Seams &seams)
{
    return QDir(seams.folder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(EnginesFile, LiesBesideTheOptionsFile)
{
    Seams seams;
    EXPECT_EQ(EnginesFile::path(), seams.folder() + QStringLiteral("/suchmaschinen.ini"));
}

TEST(EnginesFile, WithoutTheFileTheFirstStartWritesOnlyTheOptionsAndKeepsTheBuiltInRows)
{
    Seams seams;
    frmZLV window;
    ASSERT_EQ(seams.messages.size(), 1u); // the options file's own message
    // The options file is written at the first start, but no engines file: that one appears only
    // after an OK in the dialog.
    EXPECT_EQ(folderEntries(seams), QStringList{QStringLiteral("optionen.ini")});
    RunState builtIn;
    FillEngineCatalogue(builtIn);
    const RunState &state = frmZLVTesting::runState(window);
    EXPECT_EQ(state.EngineTable, builtIn.EngineTable);
    EXPECT_EQ(state.EngineHost, builtIn.EngineHost);
    for (int e = 1; e <= 8; ++e) {
        // Built-in rows carry CodePageText, a value of its own beside Windows1252, which is what
        // an OK in the dialog stores.
        EXPECT_EQ(state.EngineCharset[e], TermCharset::CodePageText) << e;
        auto *box = window.findChild<QCheckBox *>(engineBoxName(e));
        EXPECT_EQ(box->text(), builtIn.EngineTable[e][1]) << e;
        // These names need no tool tip; the round trip below shows a long one that gets it.
        EXPECT_TRUE(box->toolTip().isEmpty()) << e;
    }
}

// What stands at the file's place before the start, and how to tell it is unchanged after it.
struct DamagedCase : NamedRow {
    // Puts the damaged object at the path. It runs before the window is built.
    std::function<void(const QString &path)> make;
    const char *message; // German, UTF-8; %1 is the file's path
    // Receives the engines in force after the start, to tell which parts of the file were still
    // taken.
    std::function<void(const EngineDefinitions &)> check;
};

struct DamagedFile : ::testing::TestWithParam<DamagedCase> {};

// Describes what stands under path, so that "before" and "after" can be compared.
QString standing(const QString &path)
{
    const QFileInfo info(path);
    // Links are tested first because the other questions follow them: a link to a folder would
    // pass as a folder, and a dangling one as an empty file.
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    if (info.isDir())
        return QStringLiteral("folder with ") + QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(',');
    // Hex keeps bytes that are not text comparable and readable in a failure message.
    return QStringLiteral("file ") + QString::fromLatin1(readFile(path).toHex());
}

TEST_P(DamagedFile, IsToldOnceByLineAndLeftAsItIs)
{
    const DamagedCase &c = GetParam();
    Seams seams;
    writeFile(OptionsFile::path(), kOptions);
    const QString path = engineFile(seams);
    c.make(path);
    // Taken after make and before the window starts, so a later difference can only come from the
    // start itself.
    const QString before = standing(path);
    const QStringList entries = folderEntries(seams);

    frmZLV window;
    // One message even if the whole file is unusable. The test stops here otherwise, since the
    // next lines read the first entry.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, QString::fromUtf8(c.message).arg(path));
    EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
    EXPECT_EQ(standing(path), before);
    EXPECT_EQ(folderEntries(seams), entries);
    c.check(catalogueEngines(frmZLVTesting::runState(window)));
    // The check boxes show what the catalogue holds.
    EXPECT_EQ(window.findChild<QCheckBox *>(engineBoxName(1))->text(),
              frmZLVTesting::runState(window).EngineTable[1][1]);
}

// The bytes are copied into the returned function, which is called long after the argument is
// gone.
std::function<void(const QString &)> fileWith(const QByteArray &bytes)
{
    return [bytes](const QString &path) { writeFile(path, bytes); };
}

// Expects that nothing from the file got through: names, pages and character sets are all as built
// in. EngineDefinitions counts from 0, while the file, the widgets and EngineTable count from 1.
void allBuiltIn(const EngineDefinitions &engines)
{
    const EngineDefinitions builtIn = builtInEngines();
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(engines[size_t(e)].name, builtIn[size_t(e)].name);
        EXPECT_EQ(engines[size_t(e)].pages, builtIn[size_t(e)].pages);
        EXPECT_EQ(engines[size_t(e)].charset, TermCharset::CodePageText);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    ::testing::Values(
        DamagedCase{"MissingQuery",
                    fileWith("# eigene\n[Suchmaschine 3]\nName=Dritte\nSeite1=https://drei.example/?q=\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 4: die Adresse muss mit http:// oder https:// beginnen und "
                    "##query## enthalten. Wo sie nicht gelesen werden konnte, gelten die eingebauten Suchmaschinen; "
                    "die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    [](const EngineDefinitions &e) {
                        EXPECT_EQ(e[2].name, QStringLiteral("Dritte"));
                        EXPECT_EQ(e[2].pages[0], builtInEngines()[2].pages[0]);
                    }},
        DamagedCase{"NoHttpAddress", fileWith("[Suchmaschine 1]\r\nSeite2=www.eins.example/?q=##query##\r\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 2: die Adresse muss mit http:// oder https:// beginnen und "
                    "##query## enthalten. Wo sie nicht gelesen werden konnte, gelten die eingebauten Suchmaschinen; "
                    "die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    allBuiltIn},
        DamagedCase{"PortOutOfRange",
                    fileWith("[Suchmaschine 3]\nName=Drei\nSeite1=https://drei.example:99999?q=##query##\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 3: hinter dem Doppelpunkt nach dem Rechnernamen muss ein Port "
                    "von 1 bis 65535 stehen (nur Ziffern). Wo sie nicht gelesen werden konnte, gelten die eingebauten "
                    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    [](const EngineDefinitions &e) {
                        EXPECT_EQ(e[2].name, QStringLiteral("Drei"));
                        EXPECT_EQ(e[2].pages[0], builtInEngines()[2].pages[0]);
                    }},
        DamagedCase{"UserInfo",
                    fileWith("# eigene\r\n\r\n[Suchmaschine 6]\r\nSeite2=https://anna:geheim@sechs.example/"
                             "?q=##query##\r\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 4: die Adresse darf vor dem Rechnernamen keinen Benutzernamen "
                    "und kein Kennwort enthalten (name:kennwort@). Wo sie nicht gelesen werden konnte, gelten die "
                    "eingebauten Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK "
                    "drücken.",
                    allBuiltIn},
        DamagedCase{"LineTooLong",
                    fileWith("[Suchmaschine 2]\nName=Zwei\nSeite1=http://zwei.example/##query##" + QByteArray(3000, 'x')
                             + "\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 3: die Zeile ist länger als 2048 Bytes. Wo sie nicht gelesen "
                    "werden konnte, gelten die eingebauten Suchmaschinen; die Datei bleibt unverändert, bis Sie im "
                    "Dialog „Suchmaschinen“ OK drücken.",
                    [](const EngineDefinitions &e) { EXPECT_EQ(e[1].name, QStringLiteral("Zwei")); }},
        DamagedCase{"SelectorThatDoesNotParse",
                    fileWith("[Suchmaschine 2]\nName=Bing\nErgebnis=li.b_algo h2 >\nAuslassen=li.b_ad\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 3: Selektor „li.b_algo h2 >“: Selektor erwartet an Stelle 15. "
                    "Wo sie nicht gelesen werden konnte, gelten die eingebauten Suchmaschinen; die Datei bleibt "
                    "unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    [](const EngineDefinitions &e) {
                        EXPECT_EQ(e[1].name, QStringLiteral("Bing"));
                        EXPECT_TRUE(e[1].rule.result.isEmpty());
                        EXPECT_EQ(e[1].rule.skip, QStringLiteral("li.b_ad"));
                    }},
        DamagedCase{"WrongCharsetName", fileWith("[Suchmaschine 5]\nZeichensatz=Latin-1\n"),
                    "Die Datei %1 ist fehlerhaft, Zeile 2: unbekannter Zeichensatz „Latin-1“ (erlaubt sind "
                    "Windows-1252 und UTF-8). Wo sie nicht gelesen werden konnte, gelten die eingebauten "
                    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    allBuiltIn},
        DamagedCase{"BinaryGarbage", fileWith(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452ff00fe")),
                    "Die Datei %1 ist fehlerhaft, Zeile 1: die Zeile ist kein UTF-8-Text. Wo sie nicht gelesen werden "
                    "konnte, gelten die eingebauten Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog "
                    "„Suchmaschinen“ OK drücken.",
                    allBuiltIn},
        DamagedCase{"Directory",
                    [](const QString &path) {
                        ASSERT_TRUE(QDir().mkdir(path));
                        writeFile(path + QStringLiteral("/drin"), "x");
                    },
                    "Die Datei %1 kann nicht gelesen werden: sie ist ein Ordner. Es gelten die eingebauten "
                    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    allBuiltIn},
        DamagedCase{"DanglingLink",
                    [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".fehlt"), path)); },
                    "Die Datei %1 kann nicht gelesen werden: sie ist eine Verknüpfung. Es gelten die eingebauten "
                    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    allBuiltIn},
        DamagedCase{"LinkToAFile",
                    [](const QString &path) {
                        writeFile(path + QStringLiteral(".echt"), "[Suchmaschine 1]\nName=Durch den Link\n");
                        ASSERT_TRUE(QFile::link(path + QStringLiteral(".echt"), path));
                    },
                    "Die Datei %1 kann nicht gelesen werden: sie ist eine Verknüpfung. Es gelten die eingebauten "
                    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    allBuiltIn},
        DamagedCase{"LargerThan64KiB", fileWith(QByteArray(64 * 1024 + 1, '#')),
                    "Die Datei %1 kann nicht gelesen werden: sie ist größer als 64 KiB. Es gelten die eingebauten "
                    "Suchmaschinen; die Datei bleibt unverändert, bis Sie im Dialog „Suchmaschinen“ OK drücken.",
                    allBuiltIn}),
    RowName());

// The dialog on a catalogue of its own, as the window hands it over.
class EnginesDialog : public ::testing::Test
{
protected:
    // Only the catalogue is filled here. A test that wants other rows changes state before it
    // calls open(), as the dialog takes its contents from there.
    void SetUp() override { FillEngineCatalogue(state); }

    // Replaces the dialog of an earlier call, so a test can open it several times. It waits until
    // the window is active because the focus checks and key presses depend on that. A failed wait
    // ends only this function.
    void open()
    {
        dialog = std::make_unique<frmSuchmaschinen>(state);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Looks a widget up by object name, a line edit unless another type is given. A missing one is
    // reported with its name.
    template <typename T = QLineEdit>
    T *child(const QString &name)
    {
        T *widget = dialog->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit *name(int e) { return child(QStringLiteral("txtName%1").arg(e)); }
    // Engine and page both count from 1, as in the object names: page(7, 2) is txtSeite7_2.
    QLineEdit *page(int e, int p) { return child(QStringLiteral("txtSeite%1_%2").arg(e).arg(p)); }
    QComboBox *charset(int e) { return child<QComboBox>(QStringLiteral("comboZeichensatz%1").arg(e)); }
    QPushButton *button(const char *objectName) { return child<QPushButton>(QString::fromLatin1(objectName)); }

    // The order of these members matters: they are destroyed from last to first, so the dialog
    // goes before the state it works on and before the seams.
    Seams seams;
    RunState state;
    std::unique_ptr<frmSuchmaschinen> dialog;
};

TEST_F(EnginesDialog, OpensWithTheCatalogueAndGermanButtons)
{
    state.EngineTable[4][1] = QStringLiteral("Vierte");
    state.EngineCharset[6] = TermCharset::Utf8;
    open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("frmSuchmaschinen"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Suchmaschinen"));
    // Equal limits mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(button("OKButton")->text(), QStringLiteral("OK"));
    EXPECT_EQ(button("CancelButton")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(button("StandardButton")->text(), QStringLiteral("Standard"));
    EXPECT_TRUE(button("OKButton")->isDefault());
    EXPECT_EQ(name(1)->text(), QStringLiteral("Altavista.de"));
    EXPECT_EQ(name(4)->text(), QStringLiteral("Vierte"));
    // Column 1 of EngineTable holds the name, so page p stands in column p + 1: page 2 in column
    // 3, page 5 in column 6.
    EXPECT_EQ(page(7, 2)->text(), state.EngineTable[7][3]);
    EXPECT_EQ(page(8, 5)->text(),
              QStringLiteral("http://www.abacho.de/index.cfm?country=de&lang=de&q=##query##&offset=0023001800140016"));
    QStringList charsets;
    for (int i = 0; i < charset(1)->count(); ++i)
        charsets << charset(1)->itemText(i);
    // The order is relied on elsewhere in these tests, which choose by index: 0 is Windows-1252, 1
    // is UTF-8.
    EXPECT_EQ(charsets, (QStringList{"Windows-1252", "UTF-8"}));
    // A built-in row with CodePageText is shown as Windows-1252; the list has no entry of its own
    // for it.
    EXPECT_EQ(charset(1)->currentText(), QStringLiteral("Windows-1252"));
    EXPECT_EQ(charset(6)->currentText(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(name(1)->hasFocus());
}

struct WrongField {
    const char *field; // its object name
    const char16_t *value;
    const char *message; // German, UTF-8
};

TEST_F(EnginesDialog, OkNamesTheFirstWrongFieldAndWritesNothing)
{
    const WrongField cases[] = {
        {"txtSeite3_2", u"http://drei.example/?q=",
         "Zeile 3, Seite 2: die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
        {"txtSeite1_5", u"ftp://eins.example/##query##",
         "Zeile 1, Seite 5: die Adresse muss mit http:// oder https:// beginnen und ##query## enthalten"},
        {"txtSeite8_1", u"https://acht.example/?q=##query##&x=ä",
         "Zeile 8, Seite 1: die Adresse darf keine Leerzeichen, Steuerzeichen oder Umlaute enthalten (andere Zeichen als %XX schreiben)"},
        {"txtName6", u" ", "Zeile 6: der Name darf nicht leer sein"},
        {"txtSeite2_3", u"https://zwei.example:8443?q=##query###oben",
         "Zeile 2, Seite 3: die Adresse darf # nur in ##query## enthalten (eine Sprungmarke erreicht die Suchmaschine "
         "nie; ein # der Abfrage wird %23 geschrieben)"},
        {"txtSeite5_1", u"https://anna:geheim@fuenf.example/?q=##query##",
         "Zeile 5, Seite 1: die Adresse darf vor dem Rechnernamen keinen Benutzernamen und kein Kennwort enthalten "
         "(name:kennwort@)"},
        {"txtSeite4_4", u"https://[::1/?q=##query##",
         "Zeile 4, Seite 4: eine IPv6-Adresse muss ganz in eckigen Klammern stehen, danach höchstens :Port (zum "
         "Beispiel https://[::1]:8443/)"},
        {"txtSeite7_2", u"https://sieben.example:/?q=##query##",
         "Zeile 7, Seite 2: hinter dem Doppelpunkt nach dem Rechnernamen muss ein Port von 1 bis 65535 stehen (nur "
         "Ziffern)"},
        {"txtErgebnis4", u"li.b_algo >", "Zeile 4, Ergebnis: Selektor „li.b_algo >“: Selektor erwartet an Stelle 12"},
        {"txtAuslassen1", u"li.b_ad, a:hover",
         "Zeile 1, Auslassen: Selektor „li.b_ad, a:hover“: „:hover“ wird nicht unterstützt an Stelle 11"},
        {"txtKeineErgebnisse8", u"  ", "Zeile 8, Keine Ergebnisse: Selektor ist leer"},
        // Pasted with its line break, it would end the value in the file.
        {"txtErgebnis2", u"li.b_algo\nh2 > a", "Zeile 2, Ergebnis: der Selektor darf keine Steuerzeichen enthalten"},
    };
    for (const WrongField &c : cases) {
        seams.messages.clear();
        open();
        charset(2)->setCurrentIndex(1);
        QLineEdit *field = child(QString::fromLatin1(c.field));
        field->setText(QString::fromUtf16(c.value));
        button("OKButton")->click();
        ASSERT_EQ(seams.messages.size(), 1u) << c.message;
        EXPECT_EQ(seams.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(field->hasFocus()) << c.message;
        EXPECT_FALSE(field->visibleRegion().isEmpty()) << c.message;
        EXPECT_EQ(field->selectedText(), QString::fromUtf16(c.value));
        EXPECT_FALSE(QFileInfo::exists(EnginesFile::path()));
        EXPECT_EQ(state.EngineCharset[2], TermCharset::CodePageText);
    }
}

TEST_F(EnginesDialog, StandardPutsTheBuiltInRowsBackAndOkWritesThem)
{
    state.EngineTable[2][1] = QStringLiteral("Eigene");
    state.EngineTable[2][2] = QStringLiteral("https://eigen.example/?q=##query##");
    state.EngineCharset[2] = TermCharset::Utf8;
    state.EngineRule[2] = {QStringLiteral("div.eigen > a"), QStringLiteral("div.anzeige"), QStringLiteral("p.leer")};
    open();
    EXPECT_EQ(child(QStringLiteral("txtErgebnis2"))->text(), QStringLiteral("div.eigen > a"));
    EXPECT_EQ(child(QStringLiteral("txtKeineErgebnisse2"))->text(), QStringLiteral("p.leer"));
    name(5)->setText(QStringLiteral("Noch eine"));
    button("StandardButton")->click();
    for (const char *rule : {"txtErgebnis2", "txtAuslassen2", "txtKeineErgebnisse2"})
        EXPECT_TRUE(child(QString::fromLatin1(rule))->text().isEmpty()) << rule;
    EXPECT_EQ(name(2)->text(), QStringLiteral("Google.de"));
    EXPECT_EQ(page(2, 1)->text(), QStringLiteral("http://www.google.de/search?q=##query##&hl=de&csr="));
    EXPECT_EQ(charset(2)->currentText(), QStringLiteral("Windows-1252"));
    EXPECT_EQ(name(5)->text(), QStringLiteral("Excite.de"));
    // Nothing is stored before OK.
    EXPECT_EQ(state.EngineTable[2][1], QStringLiteral("Eigene"));
    EXPECT_FALSE(QFileInfo::exists(EnginesFile::path()));

    button("OKButton")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(state.EngineTable[2][1], QStringLiteral("Google.de"));
    EXPECT_EQ(state.EngineTable[2][2], QStringLiteral("http://www.google.de/search?q=##query##&hl=de&csr="));
    EXPECT_EQ(state.EngineHost[2], QStringLiteral("www.google.de"));
    // Back as it was built in, it sends its terms as it always did.
    EXPECT_EQ(state.EngineCharset[2], TermCharset::CodePageText);
    EXPECT_TRUE(state.EngineRule[2].isEmpty());
    const QByteArray file = readFile(EnginesFile::path());
    EXPECT_TRUE(file.contains("\n[Suchmaschine 2]\nName=Google.de\nZeichensatz=Windows-1252\n"
                              "Seite1=http://www.google.de/search?q=##query##&hl=de&csr=\n"));
    EXPECT_FALSE(file.contains("Ergebnis"));
    EXPECT_FALSE(file.contains("Auslassen="));
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(EnginesDialog, CancelEscapeAndTheCloseBoxChangeNothing)
{
    writeFile(EnginesFile::path(), "[Suchmaschine 1]\nName=Alt\n");
    const auto table = state.EngineTable;
    const auto charsets = state.EngineCharset;
    for (int way = 0; way < 3; ++way) {
        open();
        name(1)->setText(QStringLiteral("Neu"));
        charset(1)->setCurrentIndex(1);
        child(QStringLiteral("txtErgebnis1"))->setText(QStringLiteral("a.neu"));
        if (way == 0)
            button("CancelButton")->click();
        else if (way == 1)
            QTest::keyClick(name(1), Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << way;
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_EQ(state.EngineTable, table);
        EXPECT_EQ(state.EngineCharset, charsets);
        EXPECT_TRUE(state.EngineRule[1].isEmpty());
        EXPECT_EQ(readFile(EnginesFile::path()), QByteArray("[Suchmaschine 1]\nName=Alt\n"));
    }
}

TEST_F(EnginesDialog, EnterPressesOk)
{
    open();
    name(3)->setText(QStringLiteral("Drei"));
    // The key goes to a field in the middle of the form, not to the button: OK answers because it
    // is the default button.
    QTest::keyClick(page(3, 4), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(state.EngineTable[3][1], QStringLiteral("Drei"));
    EXPECT_TRUE(readFile(EnginesFile::path()).contains("\nName=Drei\n"));
}

// Every row has the same labels: an access key pressed again goes on to the next row's field,
// scrolled into view.
TEST_F(EnginesDialog, TheRuleLabelsAccessKeysWalkTheRows)
{
    open();
    const struct {
        Qt::Key key;
        const char *stem;
    } keys[] = {{Qt::Key_E, "txtErgebnis"}, {Qt::Key_A, "txtAuslassen"}, {Qt::Key_K, "txtKeineErgebnisse"}};
    for (const auto &k : keys) {
        for (int e = 1; e <= 8; ++e) {
            QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
            QLineEdit *field = child(QStringLiteral("%1%2").arg(QLatin1String(k.stem)).arg(e));
            EXPECT_TRUE(field->hasFocus()) << k.stem << e;
            EXPECT_EQ(field->visibleRegion().boundingRect().size(), field->size()) << k.stem << e;
        }
    }
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblKeineErgebnisse3"))->text(), QStringLiteral("&Keine Ergebnisse"));
    EXPECT_EQ(child(QStringLiteral("txtAuslassen3"))->toolTip(),
              QStringLiteral("CSS-Selektor der Blöcke, die keine Ergebnisse sind (Anzeigen, Nachrichten), zum Beispiel "
                             "li.b_ad"));
}

TEST_F(EnginesDialog, OkNeverWritesThroughALinkOrIntoAFolder)
{
    const QString target = seams.folder() + QStringLiteral("/anderswo.ini");
    writeFile(target, "fremd");
    // The order counts: the first round leaves a link at the path, and the second removes it to
    // make room for a folder. Removing a link leaves its target alone, so the content check on the
    // target holds in both rounds.
    for (const bool folder : {false, true}) {
        const QString path = EnginesFile::path();
        if (folder)
            ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path));
        else
            ASSERT_TRUE(QFile::link(target, path));
        seams.messages.clear();
        open();
        name(1)->setText(QStringLiteral("Bleibt im Speicher"));
        button("OKButton")->click();
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text,
                  QStringLiteral("Die Suchmaschinen wurden nicht gespeichert: unter %1 steht keine gewöhnliche Datei, "
                                 "sondern zum Beispiel ein Ordner oder eine Verknüpfung; sie bleibt unverändert. Die "
                                 "Suchmaschinen gelten, bis das Programm endet.")
                      .arg(path));
        // The rows take effect in memory even though saving was refused, as the message says.
        EXPECT_EQ(state.EngineTable[1][1], QStringLiteral("Bleibt im Speicher"));
        EXPECT_EQ(readFile(target), QByteArray("fremd"));
        EXPECT_EQ(QFileInfo(path).isSymLink(), !folder);
        EXPECT_EQ(QFileInfo(path).isDir(), folder);
        // No temporary file stays behind.
        EXPECT_TRUE(
            QDir(seams.folder()).entryList({QStringLiteral("*.neu-*")}, QDir::AllEntries | QDir::Hidden).isEmpty())
            << folder;
    }
}

TEST_F(EnginesDialog, OkReplacesTheFileWholeAndKeepsItsPermissions)
{
    writeFile(EnginesFile::path(), "# von Hand\n[Suchmaschine 1]\nName=Alt\n");
    ASSERT_TRUE(QFile::setPermissions(EnginesFile::path(), QFile::ReadOwner | QFile::WriteOwner));
    open();
    button("OKButton")->click();
    const QByteArray file = readFile(EnginesFile::path());
    EXPECT_TRUE(file.startsWith("# Zelvano Tavolin - Suchmaschinen\n"));
    EXPECT_FALSE(file.contains("# von Hand"));
    EXPECT_EQ(QFile::permissions(EnginesFile::path()) & kModeBits, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QDir(seams.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"suchmaschinen.ini"});
}

TEST_F(EnginesDialog, OkLeavesAWriteProtectedFileAsItIsAndSaysSo)
{
    const QByteArray own = "# von Hand, schreibgeschützt\n[Suchmaschine 1]\nName=Alt\n";
    writeFile(EnginesFile::path(), own);
    ASSERT_TRUE(QFile::setPermissions(EnginesFile::path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const ModesHoldForRoot modes;
    open();
    name(1)->setText(QStringLiteral("Nur heute"));
    button("OKButton")->click();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text,
              QStringLiteral("Die Suchmaschinen wurden nicht gespeichert: %1 ist schreibgeschützt und bleibt "
                             "unverändert. Die Suchmaschinen gelten, bis das Programm endet.")
                  .arg(EnginesFile::path()));
    EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
    EXPECT_EQ(readFile(EnginesFile::path()), own);
    EXPECT_EQ(QFile::permissions(EnginesFile::path()) & kModeBits,
              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(folderEntries(seams), QStringList{"suchmaschinen.ini"});
    EXPECT_EQ(state.EngineTable[1][1], QStringLiteral("Nur heute"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(EnginesDialog, OkInAFolderThatTakesNoFileKeepsTheRowsAndSaysSo)
{
    const QString blocker = seams.folder() + QStringLiteral("/blocker");
    // A plain file takes the place of a parent folder, so the program folder beneath it cannot be
    // created. This fails for every user, whereas a folder without write permission would not stop
    // root.
    writeFile(blocker, "x");
    const ProgramFolderOverride programFolder(blocker + QStringLiteral("/sub"));
    open();
    name(1)->setText(QStringLiteral("Nur heute"));
    button("OKButton")->click();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text,
              QStringLiteral("Die Suchmaschinen konnten nicht in %1 gespeichert werden. Sie gelten, bis das Programm "
                             "endet.")
                  .arg(blocker + QStringLiteral("/sub/suchmaschinen.ini")));
    EXPECT_EQ(state.EngineTable[1][1], QStringLiteral("Nur heute"));
    // Unlike a wrong field, a failed save does not keep the dialog open.
    EXPECT_FALSE(dialog->isVisible());
}

// The example as it stands in docs/, read as a user would copy it.
QByteArray exampleFile()
{
    return readFile(QStringLiteral(ZLV_SOURCE_DIR "/docs/suchmaschinen-beispiel.ini"));
}

// From the first section on: the rows, without the comments above and among them.
QByteArray rowsOf(const QByteArray &file)
{
    const qsizetype first = file.indexOf("[Suchmaschine 1]\n");
    if (first < 0)
        return QByteArray();
    QByteArray rows;
    for (const QByteArray &line : file.mid(first).split('\n')) {
        if (!line.startsWith('#'))
            rows += line + '\n';
    }
    return rows;
}

TEST_F(EnginesDialog, TodaysEnginesFillEveryRowAndOkWritesTheExamplesRows)
{
    open();
    name(4)->setText(QStringLiteral("Eigene"));
    QTest::mouseClick(button("TodayButton"), Qt::LeftButton);
    EXPECT_EQ(button("TodayButton")->text(), QStringLiteral("Suchmaschinen von heute"));
    EXPECT_EQ(name(1)->text(), QStringLiteral("Google.de"));
    EXPECT_EQ(name(4)->text(), QStringLiteral("Ecosia"));
    EXPECT_EQ(name(8)->text(), QStringLiteral("Brave Search"));
    EXPECT_EQ(page(3, 2)->text(), QStringLiteral("https://html.duckduckgo.com/html/?q=##query##&kl=de-de&s=30&dc=31"));
    EXPECT_EQ(page(8, 5)->text(), QStringLiteral("https://search.brave.com/search?q=##query##&source=web&offset=4"));
    // Every field of every row is the example's.
    const EngineDefinitions example = EnginesFormat::parseEngines(exampleFile(), EngineDefinitions{}).engines;
    for (int e = 1; e <= 8; ++e) {
        EXPECT_EQ(name(e)->text(), example[size_t(e - 1)].name) << e;
        EXPECT_EQ(charset(e)->currentText(), QStringLiteral("UTF-8")) << e;
        for (int p = 1; p <= 5; ++p)
            EXPECT_EQ(page(e, p)->text(), example[size_t(e - 1)].pages[size_t(p - 1)]) << e << "," << p;
    }
    // Nothing is stored before OK.
    EXPECT_EQ(state.EngineTable[1][1], QStringLiteral("Altavista.de"));
    EXPECT_FALSE(QFileInfo::exists(EnginesFile::path()));

    QTest::mouseClick(button("OKButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(seams.messages.empty());
    const QByteArray file = readFile(EnginesFile::path());
    EXPECT_TRUE(file.startsWith("# Zelvano Tavolin - Suchmaschinen\n"));
    ASSERT_FALSE(rowsOf(exampleFile()).isEmpty());
    EXPECT_EQ(rowsOf(file), rowsOf(exampleFile()));
    EXPECT_EQ(state.EngineTable[8][1], QStringLiteral("Brave Search"));
    EXPECT_EQ(state.EngineHost[8], QStringLiteral("search.brave.com"));
    EXPECT_EQ(state.EngineCharset[1], TermCharset::Utf8);
}

TEST_F(EnginesDialog, TodaysEnginesThenAbbrechenLeaveNoFile)
{
    const auto table = state.EngineTable;
    open();
    QTest::mouseClick(button("TodayButton"), Qt::LeftButton);
    ASSERT_EQ(name(2)->text(), QStringLiteral("Bing"));
    QTest::mouseClick(button("CancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(EnginesFile::path()));
    EXPECT_EQ(folderEntries(seams), QStringList{});
    EXPECT_EQ(state.EngineTable, table);
}

// Every interface below root, depth first, as a screen reader walks the tree.
void walk(QAccessibleInterface *root, int depth, const std::function<void(QAccessibleInterface *, int)> &visit)
{
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *child = root->child(i)) {
            visit(child, depth);
            walk(child, depth + 1, visit);
        }
    }
}

const char *roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Grouping:
        return "Gruppe";
    case QAccessible::StaticText:
        return "Text";
    case QAccessible::EditableText:
        return "Feld";
    case QAccessible::ComboBox:
        return "Liste";
    case QAccessible::PushButton:
        return "Knopf";
    default:
        return "anderes";
    }
}

// What a screen reader meets in the dialog, one row an interface: role, name, value, actions,
// indented by its depth below the rows' frame. The scroll area's own parts are left out.
TEST_F(EnginesDialog, TheAccessibleTreeNamesEveryFieldWithItsEngine)
{
    state.EngineCharset[2] = TermCharset::Utf8;
    open();
    QStringList seen;
    walk(QAccessible::queryAccessibleInterface(dialog.get()), 0, [&seen](QAccessibleInterface *iface, int depth) {
        const QString object = iface->object() ? iface->object()->objectName() : QString();
        if (object.isEmpty() || object.startsWith(QLatin1String("qt_")) || object == QLatin1String("scrEngines")
            || object == QLatin1String("engineRows"))
            return;
        const QStringList actions = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
        seen << QString(std::max(0, depth - 3) * 2, QLatin1Char(' ')) + QLatin1String(roleName(iface->role()))
                    + QStringLiteral(" | ") + iface->text(QAccessible::Name) + QStringLiteral(" | ")
                    + (iface->role() == QAccessible::ComboBox ? iface->text(QAccessible::Value) : QString())
                    + QStringLiteral(" | ") + actions.join(QLatin1Char(','));
    });
    QStringList expected{QStringLiteral(
        "Text | Ergebnis, Auslassen und Keine Ergebnisse sind CSS-Selektoren aus Typ oder *, #id, .Klasse, "
        "[Attribut], [Attribut=Wert], [Attribut^=Wert], [Attribut*=Wert], Leerzeichen (darin), > (direkt darin), "
        ":not(…) eines einfachen Selektors und Listen mit Komma. Leer gilt die eingebaute Regel der Suchmaschine. "
        "|  | ")};
    for (int e = 1; e <= 8; ++e) {
        const QString charset = e == 2 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
        expected
            << QStringLiteral("Gruppe | Suchmaschine %1 |  | ").arg(e) << QStringLiteral("  Text | Name |  | ")
            << QStringLiteral("  Feld | Suchmaschine %1: Name |  | SetFocus").arg(e)
            << QStringLiteral("  Text | Zeichensatz |  | ")
            << QStringLiteral("  Liste | Suchmaschine %1: Zeichensatz | %2 | ShowMenu,SetFocus").arg(e).arg(charset);
        for (int p = 1; p <= 5; ++p)
            expected << QStringLiteral("  Text | Seite %1 |  | ").arg(p)
                     << QStringLiteral("  Feld | Suchmaschine %1: Seite %2 |  | SetFocus").arg(e).arg(p);
        for (const char *rule : {"Ergebnis", "Auslassen", "Keine Ergebnisse"})
            expected << QStringLiteral("  Text | %1 |  | ").arg(QLatin1String(rule))
                     << QStringLiteral("  Feld | Suchmaschine %1: %2 |  | SetFocus").arg(e).arg(QLatin1String(rule));
    }
    expected << QStringLiteral("Knopf | OK |  | Press,SetFocus")
             << QStringLiteral("Knopf | Abbrechen |  | Press,SetFocus")
             << QStringLiteral("Knopf | Standard |  | Press,SetFocus")
             << QStringLiteral("Knopf | Suchmaschinen von heute |  | Press,SetFocus");
    // One line a row, so that a difference reads as the table.
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// Long enough to need a tool tip, with umlauts to test the UTF-8 encoding and an ampersand, which
// has a special meaning in widget labels.
const QString kLongName = QStringLiteral(u"Größte Suchmaschine für Gärten, Möbel und Zubehör in Österreich & Südtirol");

// Runs inside the dialog's own event loop: fills the rows and presses OK.
void answerEnginesDialog(const std::function<void(frmSuchmaschinen &)> &fill)
{
    // Must be called before the menu entry is triggered, because triggering blocks until the
    // dialog closes; the timer fires inside that wait. fill is copied, since this function has
    // returned by then.
    QTimer::singleShot(0, [fill] {
        // Without an open dialog nothing is filled in and nothing fails here, so the caller has to
        // check that fill really ran.
        auto *dialog = qobject_cast<frmSuchmaschinen *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        fill(*dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
}

TEST(EnginesRoundTrip, DialogFileNextStartDialog)
{
    Seams seams;
    writeFile(OptionsFile::path(), kOptions);
    const auto field = [](frmSuchmaschinen &dialog, const QString &objectName) {
        return dialog.findChild<QLineEdit *>(objectName);
    };
    {
        frmZLV window;
        window.show();
        auto *entry = window.findChild<QAction *>(QStringLiteral("mnuSuchmaschinen"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QStringLiteral("&Suchmaschinen ..."));
        bool filled = false;
        answerEnginesDialog([&](frmSuchmaschinen &dialog) {
            filled = true;
            field(dialog, QStringLiteral("txtName1"))->setText(kLongName);
            dialog.findChild<QComboBox *>(QStringLiteral("comboZeichensatz1"))->setCurrentIndex(1);
            for (int p = 1; p <= 5; ++p)
                field(dialog, QStringLiteral("txtSeite1_%1").arg(p))
                    ->setText(
                        QStringLiteral("https://moebel.example/m%C3%B6bel?q=##query##&seite=") + QString::number(p));
            field(dialog, QStringLiteral("txtName7"))->setText(QStringLiteral(u"Kurz & gut"));
            dialog.findChild<QComboBox *>(QStringLiteral("comboZeichensatz7"))->setCurrentIndex(0);
            field(dialog, QStringLiteral("txtErgebnis1"))->setText(QStringLiteral(u"div.m\u00f6bel > a"));
            field(dialog, QStringLiteral("txtAuslassen1"))->setText(QStringLiteral("div.anzeige, #oben"));
            field(dialog, QStringLiteral("txtKeineErgebnisse7"))->setText(QStringLiteral("p.leer"));
        });
        entry->trigger();
        ASSERT_TRUE(filled);
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Opened afresh, it shows what the last OK stored; Abbrechen keeps it.
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto *dialog = qobject_cast<frmSuchmaschinen *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->findChild<QLineEdit *>(QStringLiteral("txtName1"))->text();
            dialog->findChild<QLineEdit *>(QStringLiteral("txtName1"))->setText(QStringLiteral("verworfen"));
            dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
        entry->trigger();
        EXPECT_EQ(shown, kLongName);
        QStringList fileMenu;
        for (QAction *a : window.findChild<QMenu *>(QStringLiteral("mnuDatei"))->actions())
            fileMenu << a->text();
        EXPECT_EQ(fileMenu, (QStringList{"&Einstellungen ...", "&Suchmaschinen ...", "Begriffs&liste ...",
                                         "&Verlauf ...", "Ergebnisse e&xportieren ...", "&Beenden"}));
        // In force at once: the check boxes show the new names.
        auto *box = window.findChild<QCheckBox *>(engineBoxName(1));
        EXPECT_EQ(box->toolTip(), kLongName);
        EXPECT_EQ(window.findChild<QCheckBox *>(engineBoxName(7))->text(), QStringLiteral("Kurz && gut"));
        EXPECT_EQ(frmZLVTesting::runState(window).EngineRule[1].result, QStringLiteral(u"div.m\u00f6bel > a"));
    }
    const QByteArray file = readFile(seams.folder() + QStringLiteral("/suchmaschinen.ini"));
    EXPECT_TRUE(file.contains("[Suchmaschine 1]\nName=" + kLongName.toUtf8()
                              + "\nZeichensatz=UTF-8\nSeite1=https://moebel.example/m%C3%B6bel?q=##query##&seite=1\n"));
    EXPECT_TRUE(file.contains("[Suchmaschine 7]\nName=Kurz & gut\nZeichensatz=Windows-1252\n"));
    EXPECT_TRUE(file.contains("Seite5=https://moebel.example/m%C3%B6bel?q=##query##&seite=5\n"
                              "Ergebnis=div.m\xc3\xb6"
                              "bel > a\nAuslassen=div.anzeige, #oben\n\n[Suchmaschine 2]\n"));
    EXPECT_TRUE(file.contains("\nKeineErgebnisse=p.leer\n\n[Suchmaschine 8]\n"));
    EXPECT_EQ(file.count("Ergebnis"), 2); // the two lines above

    // The next start reads it back without a word.
    frmZLV next;
    EXPECT_TRUE(seams.messages.empty());
    RunState &state = frmZLVTesting::runState(next);
    EXPECT_EQ(state.EngineTable[1][1], kLongName);
    EXPECT_EQ(state.EngineTable[1][6], QStringLiteral("https://moebel.example/m%C3%B6bel?q=##query##&seite=5"));
    EXPECT_EQ(state.EngineHost[1], QStringLiteral("moebel.example"));
    EXPECT_EQ(state.EngineCharset[1], TermCharset::Utf8);
    EXPECT_EQ(state.EngineTable[7][1], QStringLiteral("Kurz & gut"));
    EXPECT_EQ(state.EngineCharset[7], TermCharset::Windows1252);
    EXPECT_TRUE(state.EngineRuled[1]);
    EXPECT_EQ(state.EngineRule[1].result, QStringLiteral(u"div.m\u00f6bel > a"));
    EXPECT_EQ(state.EngineRule[1].skip, QStringLiteral("div.anzeige, #oben"));
    EXPECT_TRUE(state.EngineRule[1].noResults.isEmpty());
    EXPECT_EQ(state.EngineRule[7].noResults, QStringLiteral("p.leer"));
    EXPECT_TRUE(state.EngineRule[2].isEmpty());
    EXPECT_EQ(state.EngineTable[2][1], QStringLiteral("Google.de"));
    EXPECT_EQ(next.findChild<QCheckBox *>(engineBoxName(1))->toolTip(), kLongName);

    frmSuchmaschinen dialog(state);
    EXPECT_EQ(field(dialog, QStringLiteral("txtName1"))->text(), kLongName);
    EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("comboZeichensatz1"))->currentText(),
              QStringLiteral("UTF-8"));
    EXPECT_EQ(field(dialog, QStringLiteral("txtSeite1_3"))->text(),
              QStringLiteral("https://moebel.example/m%C3%B6bel?q=##query##&seite=3"));
    EXPECT_EQ(field(dialog, QStringLiteral("txtName7"))->text(), QStringLiteral("Kurz & gut"));
    EXPECT_EQ(field(dialog, QStringLiteral("txtErgebnis1"))->text(), QStringLiteral(u"div.m\u00f6bel > a"));
    EXPECT_EQ(field(dialog, QStringLiteral("txtKeineErgebnisse7"))->text(), QStringLiteral("p.leer"));
    EXPECT_EQ(dialog.rows()[1].pages, builtInEngines()[1].pages);
}

} // namespace
