#include "settings/frmBegriffsliste.h"
#include "settings/TermListFile.h"
#include "settings/TermListFormat.h"
#include "shell/frmZLV.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <sys/stat.h>

namespace {

// "[Begriffe]" with count terms "begriff 1" ..., then one address.
QByteArray manyTerms(int count)
{
    QByteArray bytes = "[Begriffe]\n";
    for (int i = 1; i <= count; ++i)
        bytes += "begriff " + QByteArray::number(i) + '\n';
    return bytes + "[Adressen]\nkunde.de\n";
}

// A term, then "[Adressen]" with count addresses.
QByteArray manyAddresses(int count)
{
    QByteArray bytes = "[Begriffe]\ngartenbau\n[Adressen]\n";
    for (int i = 1; i <= count; ++i)
        bytes += "www.firma" + QByteArray::number(i) + ".de\n";
    return bytes;
}

struct ListCase : NamedRow {
    QByteArray bytes;
    QStringList terms; // the first three, where there are more
    int termCount;
    QStringList addresses;
    int pause;
    int damageLine; // 0: not damaged
    std::string damage;
};

class TermListParse : public ::testing::TestWithParam<ListCase>
{};

TEST_P(TermListParse, ReadsTheListOrNamesTheLineAndTheFault)
{
    const ListCase &row = GetParam();
    const TermListFormat::Parsed parsed = TermListFormat::parse(row.bytes);
    EXPECT_EQ(parsed.list.terms.mid(0, 3), row.terms);
    EXPECT_EQ(parsed.list.terms.size(), row.termCount);
    EXPECT_EQ(parsed.list.addresses, row.addresses);
    EXPECT_EQ(parsed.list.pauseSeconds, row.pause);
    ASSERT_EQ(parsed.damage.has_value(), row.damageLine != 0);
    if (parsed.damage) {
        EXPECT_EQ(parsed.damage->line, row.damageLine);
        EXPECT_EQ(parsed.damage->what.toStdString(), row.damage);
    }
}

const QStringList kOwn = {QStringLiteral("kunde.de")};

INSTANTIATE_TEST_SUITE_P(
    Rows, TermListParse,
    ::testing::Values(
        ListCase{{"Plain"},
                 "Pause=20\n[Begriffe]\ngartenbau\nrote schuhe\n[Adressen]\nhttp://www.kunde.de/\nwww.rivale.de\n",
                 {QStringLiteral("gartenbau"), QStringLiteral("rote schuhe")},
                 2,
                 {QStringLiteral("http://www.kunde.de/"), QStringLiteral("www.rivale.de")},
                 20,
                 0,
                 ""},
        ListCase{{"CrLfBomCommentsBlanksAndSpaces"},
                 "\xEF\xBB\xBF# meine Liste\r\n\r\n[Begriffe]\r\n  gartenmöbel kaufen  \r\n# kein Begriff\r\n"
                 "[Adressen]\r\nkunde.de\r\n",
                 {QStringLiteral("gartenmöbel kaufen")},
                 1,
                 kOwn,
                 10,
                 0,
                 ""},
        ListCase{{"Empty"}, "", {}, 0, {}, 10, 0, ""},
        ListCase{{"TwoHundredTerms"},
                 manyTerms(200),
                 {QStringLiteral("begriff 1"), QStringLiteral("begriff 2"), QStringLiteral("begriff 3")},
                 200,
                 kOwn,
                 10,
                 0,
                 ""},
        ListCase{{"TwoHundredAndOneTerms"},
                 manyTerms(201),
                 {QStringLiteral("begriff 1"), QStringLiteral("begriff 2"), QStringLiteral("begriff 3")},
                 200,
                 {},
                 10,
                 202,
                 "mehr als 200 Suchbegriffe"},
        ListCase{{"SixAddresses"},
                 manyAddresses(6),
                 {QStringLiteral("gartenbau")},
                 1,
                 {QStringLiteral("www.firma1.de"), QStringLiteral("www.firma2.de"), QStringLiteral("www.firma3.de"),
                  QStringLiteral("www.firma4.de"), QStringLiteral("www.firma5.de"), QStringLiteral("www.firma6.de")},
                 10,
                 0,
                 ""},
        ListCase{{"SevenAddresses"},
                 manyAddresses(7),
                 {QStringLiteral("gartenbau")},
                 1,
                 {QStringLiteral("www.firma1.de"), QStringLiteral("www.firma2.de"), QStringLiteral("www.firma3.de"),
                  QStringLiteral("www.firma4.de"), QStringLiteral("www.firma5.de"), QStringLiteral("www.firma6.de")},
                 10,
                 10,
                 "mehr als sechs Adressen (die eigene und höchstens fünf der Mitbewerber)"},
        ListCase{{"NoOwnAddress"},
                 "[Begriffe]\ngartenbau\n\n[Adressen]\n\n",
                 {QStringLiteral("gartenbau")},
                 1,
                 {},
                 10,
                 4,
                 "es fehlt die eigene Adresse"},
        ListCase{{"NoAddressSection"},
                 "[Begriffe]\ngartenbau\n",
                 {QStringLiteral("gartenbau")},
                 1,
                 {},
                 10,
                 2,
                 "es fehlt die eigene Adresse"},
        ListCase{{"ControlCharacterInTerm"},
                 "[Begriffe]\ngartenbau\ngarten\x01"
                 "bau\n[Adressen]\nkunde.de\n",
                 {QStringLiteral("gartenbau")},
                 1,
                 {},
                 10,
                 3,
                 "der Suchbegriff enthält ein Steuerzeichen"},
        ListCase{
            {"OneLetterTerm"}, "[Begriffe]\ng\n", {}, 0, {}, 10, 2, "der Suchbegriff muss mindestens 2 Zeichen haben"},
        ListCase{{"SpaceInAddress"},
                 "[Begriffe]\ngartenbau\n[Adressen]\nkunde .de\n",
                 {QStringLiteral("gartenbau")},
                 1,
                 {},
                 10,
                 4,
                 "die Adresse darf keine Leerzeichen oder Steuerzeichen enthalten"},
        ListCase{{"PauseNine"},
                 "Pause=9\n",
                 {},
                 0,
                 {},
                 10,
                 1,
                 "die Pause muss eine ganze Zahl von 10 bis 3600 Sekunden sein"},
        ListCase{{"PauseAnHourAndASecond"},
                 "Pause=3601\n",
                 {},
                 0,
                 {},
                 10,
                 1,
                 "die Pause muss eine ganze Zahl von 10 bis 3600 Sekunden sein"},
        ListCase{{"PauseInWords"},
                 "Pause=zehn\n",
                 {},
                 0,
                 {},
                 10,
                 1,
                 "die Pause muss eine ganze Zahl von 10 bis 3600 Sekunden sein"},
        ListCase{{"PauseAnHour"}, "Pause=3600\n", {}, 0, {}, 3600, 0, ""},
        ListCase{{"TermBeforeTheSections"},
                 "# Liste\ngartenbau\n",
                 {},
                 0,
                 {},
                 10,
                 2,
                 "vor [Begriffe] und [Adressen] darf nur Pause= stehen"},
        ListCase{{"UnknownSection"},
                 "[Begriff]\n",
                 {},
                 0,
                 {},
                 10,
                 1,
                 "unbekannter Abschnitt (erlaubt sind [Begriffe] und [Adressen])"},
        ListCase{{"SectionTwice"},
                 "[Begriffe]\ngartenbau\n[Begriffe]\n",
                 {QStringLiteral("gartenbau")},
                 1,
                 {},
                 10,
                 3,
                 "der Abschnitt steht schon in Zeile 1"},
        ListCase{{"NotUtf8"},
                 "[Begriffe]\ngarten\xFC"
                 "bau\n",
                 {},
                 0,
                 {},
                 10,
                 2,
                 "die Zeile ist kein UTF-8-Text"}),
    RowName());

const TermList kList{{QStringLiteral("gartenbau"), QStringLiteral("gartenmöbel kaufen")},
                     {QStringLiteral("http://www.kunde.de/"), QStringLiteral("www.rivale.de")},
                     25};
const QByteArray kListBytes = "# Zelvano Tavolin - Begriffsliste (UTF-8, ein Eintrag je Zeile)\n"
                              "Pause=25\n\n[Begriffe]\ngartenbau\ngartenm\xC3\xB6"
                              "bel kaufen\n\n[Adressen]\nhttp://www.kunde.de/\nwww.rivale.de\n";

TEST(TermListFile, SavesTheListByteForByteBesideTheOptionsAndReadsItBack)
{
    Seams seams;
    EXPECT_EQ(TermListFile::path(), seams.folder() + QStringLiteral("/begriffsliste.txt"));
    ASSERT_EQ(TermListFile::save(kList), TermListFile::Saved::Yes);
    EXPECT_EQ(readFile(seams.folder() + QStringLiteral("/begriffsliste.txt")), kListBytes);
    const TermListFile::Loaded loaded = TermListFile::load(TermListFile::path());
    EXPECT_EQ(loaded.status, TermListFile::Loaded::Status::Read);
    EXPECT_EQ(loaded.list.terms, kList.terms);
    EXPECT_EQ(loaded.list.addresses, kList.addresses);
    EXPECT_EQ(loaded.list.pauseSeconds, 25);
}

struct InPlace : NamedRow {
    // Puts what stands at the list's name; returns what the user would see there.
    std::function<void(const QString &folder)> make;
    std::string readMessage; // %1: the folder
};

class TermListInPlace : public ::testing::TestWithParam<InPlace>
{};

TEST_P(TermListInPlace, IsNeitherReadNorWritten)
{
    const InPlace &row = GetParam();
    Seams seams;
    row.make(seams.folder());
    const std::string before = describe(TermListFile::path());
    const TermListFile::Loaded loaded = TermListFile::load(TermListFile::path());
    EXPECT_EQ(loaded.status, TermListFile::Loaded::Status::Unreadable);
    EXPECT_EQ(loaded.message.toStdString(),
              QString::fromStdString(row.readMessage).replace(QStringLiteral("%1"), seams.folder()).toStdString());

    const TermListFile::Saved saved = TermListFile::save(kList);
    EXPECT_EQ(saved, TermListFile::Saved::NotAFile);
    EXPECT_EQ(TermListFile::savedMessage(saved).toStdString(),
              "Die Begriffsliste wurde nicht gespeichert: unter " + seams.folder().toStdString()
                  + "/begriffsliste.txt steht keine gewöhnliche Datei, sondern zum Beispiel ein Ordner oder eine "
                    "Verknüpfung; sie bleibt unverändert.");
    EXPECT_EQ(describe(TermListFile::path()), before);
    EXPECT_EQ(readFile(seams.folder() + QStringLiteral("/fremd.txt")), QByteArray("fremd\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TermListInPlace,
    ::testing::Values(
        InPlace{{"Link"},
                [](const QString &folder) {
                    writeFile(folder + QStringLiteral("/fremd.txt"), "fremd\n");
                    QFile::link(folder + QStringLiteral("/fremd.txt"), folder + QStringLiteral("/begriffsliste.txt"));
                },
                "Die Begriffsliste %1/begriffsliste.txt kann nicht gelesen werden: sie ist eine Verknüpfung."},
        InPlace{{"Folder"},
                [](const QString &folder) {
                    writeFile(folder + QStringLiteral("/fremd.txt"), "fremd\n");
                    QDir(folder).mkdir(QStringLiteral("begriffsliste.txt"));
                },
                "Die Begriffsliste %1/begriffsliste.txt kann nicht gelesen werden: sie ist ein Ordner."},
        InPlace{{"Fifo"},
                [](const QString &folder) {
                    writeFile(folder + QStringLiteral("/fremd.txt"), "fremd\n");
                    ASSERT_EQ(
                        mkfifo(QFile::encodeName(folder + QStringLiteral("/begriffsliste.txt")).constData(), 0600), 0);
                },
                "Die Begriffsliste %1/begriffsliste.txt kann nicht gelesen werden: sie ist keine gewöhnliche "
                "Datei."}),
    RowName());

TEST(TermListFile, ADamagedOrMissingFileIsNamedWithItsLine)
{
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/liste.txt");
    EXPECT_EQ(TermListFile::load(file).message, QStringLiteral("Die Begriffsliste %1 gibt es nicht.").arg(file));
    writeFile(file, "Pause=10\n[Begriffe]\ngartenbau\n[Adressen]\nkunde .de\n");
    const TermListFile::Loaded loaded = TermListFile::load(file);
    EXPECT_EQ(loaded.status, TermListFile::Loaded::Status::Damaged);
    EXPECT_EQ(loaded.message.toStdString(),
              "Die Begriffsliste " + file.toStdString()
                  + " ist fehlerhaft, Zeile 5: die Adresse darf keine Leerzeichen oder Steuerzeichen enthalten.");
}

// The dialog, shown as the user sees it.
struct DialogRig {
    explicit DialogRig(const TermList &list = {}, bool mayStart = true)
        : dialog(list, mayStart)
    {
        dialog.show();
        terms = dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtBegriffe"));
        addresses = dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtAdressen"));
        pause = dialog.findChild<QSpinBox *>(QStringLiteral("spinPause"));
        start = dialog.findChild<QPushButton *>(QStringLiteral("butListeStarten"));
        save = dialog.findChild<QPushButton *>(QStringLiteral("butSpeichern"));
    }
    Seams seams;
    frmBegriffsliste dialog;
    QPlainTextEdit *terms = nullptr;
    QPlainTextEdit *addresses = nullptr;
    QSpinBox *pause = nullptr;
    QPushButton *start = nullptr;
    QPushButton *save = nullptr;
};

std::string spokenName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).toStdString() : std::string("(none)");
}

TEST(TermListDialog, NamesItsFieldsAndButtonsAndShowsTheList)
{
    DialogRig rig(kList);
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("Begriffsliste"));
    EXPECT_EQ(spokenName(rig.terms), "Suchbegriffe (einer je Zeile, bis zu 200)");
    EXPECT_EQ(spokenName(rig.addresses),
              "Adressen (eine je Zeile: zuerst die eigene, dann bis zu fünf der Mitbewerber)");
    EXPECT_EQ(spokenName(rig.pause), "Pause zwischen zwei Begriffen");
    EXPECT_EQ(spokenName(rig.start), "Liste starten");
    EXPECT_EQ(spokenName(rig.save), "Speichern");
    EXPECT_EQ(rig.start->text(), QStringLiteral("Liste s&tarten"));
    EXPECT_EQ(rig.save->text(), QStringLiteral("&Speichern"));
    EXPECT_EQ(rig.dialog.findChild<QPushButton *>(QStringLiteral("butAbbrechen"))->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(
        rig.dialog.findChild<QLabel *>(QStringLiteral("lblHauptfenster"))->text(),
        QStringLiteral("Jeder Begriff wird mit den Suchmaschinen und der Seitenzahl des Hauptfensters abgefragt."));
    EXPECT_EQ(rig.terms->toPlainText(), QStringLiteral("gartenbau\ngartenmöbel kaufen"));
    EXPECT_EQ(rig.addresses->toPlainText(), QStringLiteral("http://www.kunde.de/\nwww.rivale.de"));
    EXPECT_EQ(rig.pause->text(), QStringLiteral("25 s"));
    // The pause may be lengthened, never set below ten seconds.
    rig.pause->setValue(3);
    EXPECT_EQ(rig.pause->value(), 10);
    EXPECT_FALSE(DialogRig(kList, false).start->isEnabled()) << "no list may start during a run";
}

struct DialogFault : NamedRow {
    QString terms;
    QString addresses;
    bool startClicked;
    std::string message;
    const char *field; // where the cursor stands afterwards
    int line;          // from 1
};

class TermListDialogFault : public ::testing::TestWithParam<DialogFault>
{};

TEST_P(TermListDialogFault, NamesTheListAndLineAndWritesNothing)
{
    const DialogFault &row = GetParam();
    DialogRig rig;
    rig.terms->setPlainText(row.terms);
    rig.addresses->setPlainText(row.addresses);
    (row.startClicked ? rig.start : rig.save)->click();
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.seams.messages[0].text.toStdString(), row.message);
    auto *field = rig.dialog.findChild<QPlainTextEdit *>(QLatin1String(row.field));
    EXPECT_EQ(field->textCursor().blockNumber() + 1, row.line);
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_FALSE(QFile::exists(rig.seams.folder() + QStringLiteral("/begriffsliste.txt")));
}

QString manyLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("www.firma%1.de").arg(i);
    return lines.join(QLatin1Char('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TermListDialogFault,
    ::testing::Values(
        DialogFault{{"ShortTermOnStart"},
                    QStringLiteral("gartenbau\n\nx"),
                    QStringLiteral("kunde.de"),
                    true,
                    "Suchbegriffe, Zeile 3: der Suchbegriff muss mindestens 2 Zeichen haben.",
                    "txtBegriffe",
                    3},
        DialogFault{{"CommentMarkOnSave"},
                    QStringLiteral("#gartenbau"),
                    QStringLiteral("kunde.de"),
                    false,
                    "Suchbegriffe, Zeile 1: der Suchbegriff darf nicht mit # oder [ beginnen.",
                    "txtBegriffe",
                    1},
        DialogFault{{"SevenAddresses"},
                    QStringLiteral("gartenbau"),
                    manyLines(7),
                    false,
                    "Adressen, Zeile 7: mehr als sechs Adressen (die eigene und höchstens fünf der Mitbewerber).",
                    "txtAdressen",
                    7},
        DialogFault{{"NoOwnAddress"},
                    QStringLiteral("gartenbau"),
                    QStringLiteral("  \n"),
                    true,
                    "Adressen, Zeile 1: es fehlt die eigene Adresse.",
                    "txtAdressen",
                    1},
        DialogFault{{"NoTermOnStart"},
                    QString(),
                    QStringLiteral("kunde.de"),
                    true,
                    "Die Liste enthält keinen Suchbegriff.",
                    "txtBegriffe",
                    1}),
    RowName());

TEST(TermListDialog, SaveWritesTheFileAndStartHandsTheListOn)
{
    DialogRig rig;
    rig.terms->setPlainText(QStringLiteral(" gartenbau \n\ngartenmöbel kaufen\n"));
    rig.addresses->setPlainText(QStringLiteral("http://www.kunde.de/\nwww.rivale.de"));
    rig.pause->setValue(25);
    rig.save->click();
    EXPECT_TRUE(rig.seams.messages.empty());
    EXPECT_EQ(rig.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(rig.seams.folder() + QStringLiteral("/begriffsliste.txt")), kListBytes);

    DialogRig starting(kList);
    starting.start->click();
    EXPECT_EQ(starting.dialog.result(), 2);
    EXPECT_EQ(starting.dialog.list().terms, kList.terms);
    EXPECT_EQ(starting.dialog.list().addresses, kList.addresses);
}

TEST(TermListDialog, OpensFromTheFileMenuAndSaysWhatIsWrongWithTheFile)
{
    Seams seams;
    writeFile(seams.folder() + QStringLiteral("/optionen.ini"), "# ZLV Tavolin\r\n6000000\r\n\r\n\r\n");
    writeFile(seams.folder() + QStringLiteral("/begriffsliste.txt"), "[Begriffe]\ngartenbau\nx\n");
    frmZLV window;
    window.show();
    auto *entry = window.findChild<QAction *>(QStringLiteral("mnuBegriffsliste"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Begriffs&liste ..."));
    QString shownTerms;
    QTimer::singleShot(0, [&shownTerms] {
        auto *dialog = qobject_cast<frmBegriffsliste *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownTerms = dialog->findChild<QPlainTextEdit *>(QStringLiteral("txtBegriffe"))->toPlainText();
        dialog->reject();
    });
    entry->trigger();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.toStdString(), "Die Begriffsliste " + seams.folder().toStdString()
                                                        + "/begriffsliste.txt ist fehlerhaft, Zeile 3: der "
                                                          "Suchbegriff muss mindestens 2 Zeichen haben.");
    EXPECT_EQ(shownTerms, QStringLiteral("gartenbau"));
    EXPECT_EQ(readFile(seams.folder() + QStringLiteral("/begriffsliste.txt")),
              QByteArray("[Begriffe]\ngartenbau\nx\n"));
}

} // namespace
