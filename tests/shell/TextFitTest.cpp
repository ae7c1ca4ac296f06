#include "model/EngineCatalogue.h"
#include "model/RunState.h"
#include "settings/frmEinstellungen.h"
#include "settings/frmSuchmaschinen.h"
#include "shell/frmAbout.h"
#include "shell/frmZLV.h"
#include "support/EngineBoxes.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "system/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace {

// The face the windows are laid out for, and the Debian package that brings it. tests_fonts
// runs these tests once more on a font configuration without Liberation, where DejaVu Sans
// stands in.
QString expectedFace()
{
    // The fallback applies only when the variable is unset; one set to an empty string yields an
    // empty name, and the face comparison then fails.
    return qEnvironmentVariable("ZLV_EXPECTED_FACE", QStringLiteral("Liberation Sans"));
}

// What a text needs inside its control: from the control's left edge to the text's end,
// and its height.
struct Need {
    int left = 0; // where the text begins inside the control
    // Starts as an invalid size of -1 by -1, so a widget that is none of the kinds needOf knows
    // reports no overflow.
    QSize text;
    int room = 0; // width the control leaves for the text
};

Need needOf(QWidget *w)
{
    const QFontMetrics fm(w->font());
    QStyle *style = w->style();
    Need need;
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        need.left = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                    + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        need.text = fm.size(Qt::TextShowMnemonic, box->text());
        need.room = box->width() - need.left;
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
        const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                            + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        need.text = fm.size(Qt::TextShowMnemonic, button->text());
        need.room = button->width() - margins;
        need.left = (button->width() - need.text.width()) / 2; // centred
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        const QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
        need.left = contents.left();
        need.room = contents.width();
        // A label with a buddy shows its "&" as the access key's underline.
        const int mnemonic = label->buddy() ? Qt::TextShowMnemonic : 0;
        need.text = label->wordWrap() ? fm.boundingRect(QRect(0, 0, contents.width(), 100000),
                                                        Qt::TextWordWrap | label->alignment(), label->text())
                                            .size()
                                      : fm.size(mnemonic, label->text());
    }
    return need;
}

// A text's trouble, or nothing when it fits and stays off its neighbours.
std::string trouble(QWidget *w)
{
    const Need need = needOf(w);
    std::ostringstream out;
    if (need.text.width() > need.room)
        out << " needs " << need.text.width() << " px of " << need.room << " px across;";
    if (need.text.height() > w->height())
        out << " needs " << need.text.height() << " px of " << w->height() << " px down;";
    // Labels and check boxes: the text's own stretch must not run into a control beside it.
    if (!qobject_cast<QPushButton *>(w) && w->parentWidget()) {
        // The stretch is in the parent's coordinates, like the siblings' geometry. A check box at
        // x 10 with left 20 and a text 50 wide covers 30 to 79, so a neighbour starting at 80 is
        // clear and one at 79 is hit. Text overflowing its own control is included.
        const QRect span(w->x() + need.left, w->y(), need.text.width(), w->height());
        for (QObject *o : w->parentWidget()->children()) {
            auto *other = qobject_cast<QWidget *>(o);
            // Hidden siblings cannot collide with anything on screen, and a group box's rectangle
            // does not count as an obstacle.
            if (!other || other == w || !other->isVisibleTo(w->window()) || qobject_cast<QGroupBox *>(other))
                continue;
            if (span.intersects(other->geometry()))
                out << " runs into " << other->objectName().toStdString() << ";";
        }
    }
    return out.str();
}

// The text of the list's current entry, for each entry in turn.
std::string comboTrouble(QComboBox *combo)
{
    // The style is asked for the edit field, which leaves out the frame and the arrow; the full
    // width of the combo box would let too long an entry pass.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                       combo);
    const QFontMetrics fm(combo->font());
    std::ostringstream out;
    for (int i = 0; i < combo->count(); ++i) {
        // Entries are measured without being selected, so no change signal fires. An "&" counts at
        // full width here, unlike on buttons and check boxes.
        const int width = fm.horizontalAdvance(combo->itemText(i));
        if (width > field.width())
            out << " \"" << combo->itemText(i).toStdString() << "\" needs " << width << " px of " << field.width()
                << " px;";
    }
    return out.str();
}

// The first value of a row initialises the NamedRow base, the rest the members below.
struct WindowCase : NamedRow {
    // Receives the fixture's RunState, which a window may keep by reference; factories that have
    // no use for it ignore it.
    std::function<std::unique_ptr<QWidget>(RunState &)> make;
    std::vector<const char *> texts; // the window's own texts that must be among those measured
};

class TextFitTest : public ::testing::TestWithParam<WindowCase>
{
protected:
    // Declared before the state and outside the test body, so both are still alive when the
    // window, a local of the body, is destroyed.
    Seams seams;
    RunState state;
};

TEST_P(TextFitTest, EveryTextFitsItsBox)
{
    const WindowCase &c = GetParam();
    std::unique_ptr<QWidget> window = c.make(state);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    std::set<std::string> measured;
    std::set<std::string> faces;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Empty labels are skipped: they have nothing to measure and would only add their font to
        // the faces.
        const bool isText = qobject_cast<QCheckBox *>(w) || qobject_cast<QPushButton *>(w)
                            || (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->text().isEmpty());
        auto *combo = qobject_cast<QComboBox *>(w);
        if ((!isText && !combo) || !w->isVisibleTo(window.get()))
            continue;
        const std::string name = w->objectName().toStdString();
        // QFontInfo gives the family actually used, where the font itself would only repeat the
        // family asked for.
        faces.insert(QFontInfo(w->font()).family().toStdString());
        const std::string problem = combo ? comboTrouble(combo) : trouble(w);
        EXPECT_EQ(problem, "") << name;
        measured.insert(name);
    }
    const std::string face = expectedFace().toStdString();
    // Equality with a one-element set fails on a substituted face, on a mixture of faces and on a
    // window where nothing was measured.
    EXPECT_EQ(faces, std::set<std::string>{face})
        << "the face " << face
        << " is missing: install the Debian package fonts-liberation2 (scripts/install-deps.sh does)";
    // The loop above silently passes over a control that is missing, hidden or renamed, or a label
    // left empty; this list turns that into a failure.
    for (const char *name : c.texts)
        EXPECT_TRUE(measured.count(name)) << name << " was not measured";
}

// For windows with a default constructor; the parameter is there only to match the signature of
// WindowCase::make.
template <typename Window>
std::unique_ptr<QWidget> make(RunState &)
{
    return std::make_unique<Window>();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TextFitTest,
    ::testing::Values(WindowCase{"MainWindow",
                                 make<frmZLV>,
                                 {"Label1", "Label2", "butStart", "butStop", "chkAltavistade", "chkGooglede",
                                  "chkFireballde", "chkInfoseekde", "chkExcitede", "chkLycosde", "chkHotbotde",
                                  "chkAbacho", "comboAnzSeiten", "lblAnzSeiten", "lblZLV", "sbrZLVText"}},
                      WindowCase{"Settings",
                                 [](RunState &state) -> std::unique_ptr<QWidget> {
                                     return std::make_unique<frmEinstellungen>(state);
                                 },
                                 {"OKButton", "CancelButton", "comboTimeout", "lblTimeout", "lblProxy", "lblPort",
                                  "comboAdressvergleich", "lblAdressvergleich", "lblAdressvergleichHinweis"}},
                      WindowCase{"About",
                                 make<frmAbout>,
                                 {"cmdOK", "cmdSysInfo", "lblDescription", "lblDisclaimer", "lblTitle", "lblVersion"}}),
    RowName());

// Names of every width: short, just too wide for the narrowest box, and far too wide.
const QByteArray kOwnNames = QByteArrayLiteral(
    "[Suchmaschine 1]\nName=Suchmaschine f\xc3\xbcr G\xc3\xa4rten und M\xc3\xb6"
    "bel in \xc3\x96sterreich\n"
    "[Suchmaschine 2]\nName=\xc3\x84"
    "bc\n"
    "[Suchmaschine 3]\nName=WWWWWWWWWWWWWWWW\n"
    "[Suchmaschine 5]\nName=Bild & Ton & Film & Musik & mehr\n"
    "[Suchmaschine 7]\nName=Hotbot deutsch!\n");

// Both files are written before the window is constructed, so the names are in place when it
// builds its boxes. Engines without a section, such as 4, keep their built-in name.
std::unique_ptr<QWidget> windowWithOwnNames(RunState &)
{
    writeFile(ProgramFolder::path() + QStringLiteral("/optionen.ini"), "#\n6000000\n\n\n");
    writeFile(ProgramFolder::path() + QStringLiteral("/suchmaschinen.ini"), kOwnNames);
    return std::make_unique<frmZLV>();
}

INSTANTIATE_TEST_SUITE_P(
    OwnEngines, TextFitTest,
    ::testing::Values(WindowCase{"MainWindowWithOwnNames",
                                 windowWithOwnNames,
                                 {"chkAltavistade", "chkGooglede", "chkFireballde", "chkInfoseekde", "chkExcitede",
                                  "chkLycosde", "chkHotbotde", "chkAbacho"}},
                      WindowCase{"Engines",
                                 [](RunState &state) -> std::unique_ptr<QWidget> {
                                     FillEngineCatalogue(state);
                                     return std::make_unique<frmSuchmaschinen>(state);
                                 },
                                 {"OKButton", "CancelButton", "StandardButton", "lblName1", "lblZeichensatz1",
                                  "lblSeite1_1", "lblSeite8_5", "comboZeichensatz1", "comboZeichensatz8",
                                  "lblErgebnis1", "lblAuslassen1", "lblKeineErgebnisse8", "lblSelektoren"}}),
    RowName());

TEST(EngineBoxNames, AWideNameIsCutShortOnItsBoxAndWholeInItsToolTip)
{
    Seams seams;
    // Only satisfies the factory's signature; windowWithOwnNames does not read it.
    RunState unused;
    std::unique_ptr<QWidget> window = windowWithOwnNames(unused);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    struct Shown {
        int engine;
        const char16_t *name;
        // Whether the name is expected to be shortened on its box.
        bool cut;
    };
    const Shown rows[] = {
        {1, u"Suchmaschine für Gärten und Möbel in Österreich", true},
        {2, u"Äbc", false},
        {3, u"WWWWWWWWWWWWWWWW", true},
        {4, u"Infoseek.de", false},
        {5, u"Bild & Ton & Film & Musik & mehr", true},
    // Fits Liberation Sans, the shipped face; the wider fallback face cuts it.
#ifdef ZLV_WITHOUT_LIBERATION_CONF
        {7, u"Hotbot deutsch!", true},
#else
        {7, u"Hotbot deutsch!", false},
#endif
    };
    for (const Shown &row : rows) {
        auto *box = window->findChild<QCheckBox *>(engineBoxName(row.engine));
        const QString name = QString::fromUtf16(row.name);
        // What the box draws: its text with "&&" as the one "&" it shows.
        const QString drawn = QString(box->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        // Applies to shortened names as well: the text left after the cut, ellipsis included, has
        // to fit the box.
        EXPECT_EQ(trouble(box), "") << row.engine;
        if (row.cut) {
            EXPECT_NE(drawn, name) << row.engine;
            // U+2026 is the ellipsis. Taking off that one character must leave a true beginning of
            // the name: "WWWW…" would give "WWWW", which starts the sixteen-letter name. The full
            // name is then readable only in the tool tip.
            EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
            EXPECT_TRUE(name.startsWith(drawn.chopped(1))) << drawn.toStdString();
            EXPECT_EQ(box->toolTip(), name) << row.engine;
        } else {
            EXPECT_EQ(drawn, name) << row.engine;
            // A tool tip is expected only where the box hides part of the name.
            EXPECT_TRUE(box->toolTip().isEmpty()) << row.engine;
        }
    }
}

} // namespace
