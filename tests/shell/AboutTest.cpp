#include "config-zelvano.h"
#include "shell/frmAbout.h"
#include "shell/frmZLV.h"
#include "shell/ShellText.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "system/RegistryTesting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
constexpr Registry::Root HKLM = Registry::HKEY_LOCAL_MACHINE;

// A missing label gives a text that no expectation matches, so the test fails with a readable
// message instead of a null pointer.
QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

struct Opening {
    bool modal = false;
    QString caption;
    QString title;
    QString version;
    QString description;
    QString spokenDescription;
    QString focus;
    bool closedByKey = false;
};

// Opens the about box from the menu and, inside it, reads it and presses key.
Opening openAboutAndPress(frmZLV &window, Qt::Key key)
{
    Opening seen;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QStringLiteral("frmAbout"))
            return;
        seen.modal = true;
        seen.caption = dialog->windowTitle();
        seen.title = labelText(dialog, "lblTitle");
        seen.version = labelText(dialog, "lblVersion");
        seen.description = labelText(dialog, "lblDescription");
        if (QAccessibleInterface *label = QAccessible::queryAccessibleInterface(
                dialog->findChild<QLabel *>(QStringLiteral("lblDescription"))))
            seen.spokenDescription = label->text(QAccessible::Name);
        seen.focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        // Spoil the texts: the next opening must fill them again.
        dialog->findChild<QLabel *>(QStringLiteral("lblVersion"))->setText(QStringLiteral("alt"));
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
        seen.closedByKey = !dialog->isVisible();
        if (!seen.closedByKey)
            static_cast<QDialog *>(dialog)->reject();
    });
    window.findChild<QAction *>(QStringLiteral("mnuUeberZLV"))->trigger();
    return seen;
}

TEST(AboutDialog, EachOpeningIsFreshAndEnterOrEscapeCloses)
{
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Lines broken as the label shows them, with no carriage return to show or to read out.
    const QString description = QStringLiteral("Zelvano Tavolin ermittelt die Position beliebiger Seiten in den "
                                               "wichtigsten deutschen Suchmaschinen.\n\n\n\n\nhttp://" ZLV_MAKER_HOST
                                               "\n" ZLV_MAKER_MAIL);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        const Opening seen = openAboutAndPress(window, key);
        ASSERT_TRUE(seen.modal);
        EXPECT_EQ(seen.caption, ShellText::aboutTitle());
        EXPECT_EQ(seen.title, QStringLiteral("Zelvano Tavolin"));
        EXPECT_EQ(seen.version, QStringLiteral("Version 0.7.2"));
        EXPECT_EQ(seen.description, description);
        EXPECT_EQ(seen.spokenDescription, description);
        EXPECT_FALSE(seen.description.contains(QLatin1Char('\r')) || seen.description.contains(QLatin1Char('\\')));
        EXPECT_EQ(seen.focus, QStringLiteral("cmdOK"));
        EXPECT_TRUE(seen.closedByKey);
    }
    EXPECT_TRUE(window.findChildren<frmAbout *>().isEmpty());
    window.CloseMainWindow();
}

TEST(AboutDialog, ShowsIconNoticeAndFixedSize)
{
    frmAbout dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *icon = dialog.findChild<QLabel *>(QStringLiteral("picIcon"));
    ASSERT_NE(icon, nullptr);
    // 540 twips square at 240, 240: the 32-pixel icon inside the picture box's 2-pixel border.
    EXPECT_EQ(icon->geometry(), QRect(16, 16, 36, 36));
    // Both images are brought to the same pixel format so that their colours can be compared one
    // by one.
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage icon32 = QImage(QStringLiteral(":/zelvano/icon32.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon32.size(), QSize(32, 32));
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Pixels that are not fully opaque are mixed with the background when drawn, so their
            // colour on the screen differs from the one in the file.
            if (qAlpha(icon32.pixel(x, y)) != 255)
                continue;
            ++opaque;
            // The offset 18 is the label's position of 16 plus the border of 2, so icon pixel (0,
            // 0) is expected at (18, 18) of the dialog.
            ASSERT_EQ(QColor(shown.pixel(18 + x, 18 + y)), QColor(icon32.pixel(x, y))) << x << "," << y;
        }
    }
    // Guards against a comparison that skipped nearly everything: more than a quarter of the 1024
    // pixels must have been opaque.
    EXPECT_GT(opaque, 256);
    EXPECT_TRUE(labelText(&dialog, "lblDisclaimer").contains(QStringLiteral("Zelvano")));
    // Equal smallest and largest sizes are what keeps the user from resizing the box.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->text(), QStringLiteral("&Systeminfo..."));
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->isDefault());
}

// Enter presses the button that has the focus: "Systeminfo..." starts the program and the
// box stays open; back on OK, Enter closes it.
TEST(AboutDialog, EnterPressesTheFocusedButton)
{
    EmptyRegistry registry;
    Registry::setValue(HKLM, kPathKey, QStringLiteral("PATH"), Registry::TypeText,
                       "/nirgends/hardinfo" + QByteArray(1, '\0'));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        // New seams for each key, so that the list of started programs holds this pass only and
        // can be compared as a whole.
        Seams seams;
        frmAbout dialog;
        dialog.show();
        // A widget has the application's focus only in the active window, so the checks on
        // focusWidget() need this and the wait that follows.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *sysInfo = dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        ASSERT_EQ(QApplication::focusWidget(), ok);

        // Tab goes from OK to "Systeminfo..." and, further down, back to OK, so the two buttons
        // form the whole tab chain.
        QTest::keyClick(ok, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), sysInfo);
        QTest::keyClick(sysInfo, key);
        // The stored value ends in a zero byte, but the started path must not contain it.
        EXPECT_EQ(seams.started, QStringList{QStringLiteral("/nirgends/hardinfo")});
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_TRUE(dialog.isVisible());
        // A result of 0 together with a visible box shows that Enter did not also reach the
        // default button.
        EXPECT_EQ(dialog.result(), 0);

        QTest::keyClick(sysInfo, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ok);
        EXPECT_TRUE(ok->isDefault());
        QTest::keyClick(ok, key);
        EXPECT_FALSE(dialog.isVisible());
        // Accepted tells a press of OK from a close by Escape, which would give Rejected.
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(seams.started.size(), 1);
    }
}

// The etched line above the buttons, as rendered: a grey row at twips 3165 (pixel 211)
// from x 90 to 5880 twips (pixels 6 to 392), then two white rows from (105, 3180).
TEST(AboutDialog, EtchedLineReadsGreyThenWhite)
{
    frmAbout dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shown = dialog.grab().toImage();
    // The pixel positions below hold at this size only, so a scaled rendering stops the test here.
    ASSERT_EQ(shown.size(), QSize(404, 285));
    const QColor grey(128, 128, 128);
    const QColor white(255, 255, 255);
    // Taken six pixels above the line. It must differ from the grey and the white, or the checks
    // for where the line ends would prove nothing.
    const QColor background = QColor(shown.pixel(200, 205));
    ASSERT_NE(background, grey);
    ASSERT_NE(background, white);

    // Starts at 7, the first column that has both colours: 105 twips at 15 to the pixel. Column 6
    // is grey only and is checked after the loop.
    for (int x = 7; x <= 392; ++x) {
        ASSERT_EQ(QColor(shown.pixel(x, 210)), background) << x;
        ASSERT_EQ(QColor(shown.pixel(x, 211)), grey) << x;
        ASSERT_EQ(QColor(shown.pixel(x, 212)), white) << x;
        ASSERT_EQ(QColor(shown.pixel(x, 213)), white) << x;
        ASSERT_EQ(QColor(shown.pixel(x, 214)), background) << x;
    }
    // The ends: grey starts one pixel further left than white, both stop at 392.
    EXPECT_EQ(QColor(shown.pixel(6, 211)), grey);
    EXPECT_EQ(QColor(shown.pixel(5, 211)), background);
    EXPECT_EQ(QColor(shown.pixel(6, 212)), background);
    EXPECT_EQ(QColor(shown.pixel(393, 211)), background);
    EXPECT_EQ(QColor(shown.pixel(393, 212)), background);
}

// The registry as a case sets it up, then a click on "Systeminfo...".
struct SysInfoCase : NamedRow {
    QByteArray firstValue; // "PATH" of the first key; empty: missing
    bool firstDenied;      // the first key opens for reading only
    bool secondValue;      // the second key names the test's folder
    bool fileInFolder;     // MSINFO32.EXE lies in that folder
    // The answer that the seam gives to a start, whether or not the file exists.
    bool startWorks;
    const char *expectStart; // "first", "second" or nothing
    bool expectMessage;
};

// Each case starts from an empty registry and leaves the program's own values behind.
template <typename Case>
class CleanRegistryTest : public ::testing::TestWithParam<Case>
{
protected:
    EmptyRegistry registry;
};

struct SysInfoTest : CleanRegistryTest<SysInfoCase> {};

// Appends the terminating zero as a byte of the data, so it counts towards the size of the value.
// Written inside a plain literal it would be lost when the literal is converted.
QByteArray withZero(const QByteArray &text)
{
    return text + QByteArray(1, '\0');
}

TEST_P(SysInfoTest, StartsWhatTheRegistryNamesOrSaysItIsUnavailable)
{
    const SysInfoCase &c = GetParam();
    Seams seams;
    seams.startResult = c.startWorks;
    const QString firstPath = QStringLiteral("/nirgends/hardinfo");
    const QString secondProgram = seams.folder() + QStringLiteral("/MSINFO32.EXE");

    // An empty firstValue writes nothing at all. A value that exists with size 0 behaves
    // differently and has its own test, SysInfoZeroSize.
    if (!c.firstValue.isEmpty())
        Registry::setValue(HKLM, kPathKey, QStringLiteral("PATH"), Registry::TypeText, c.firstValue);
    if (c.firstDenied)
        Registry::setAllowedAccess(HKLM, kPathKey, Registry::ReadAccess);
    if (c.secondValue)
        Registry::setText(HKLM, kFolderKey, QStringLiteral("MSINFO"), seams.folder());
    // An empty file is enough, since only its presence matters to the lookup.
    if (c.fileInFolder) {
        ASSERT_TRUE(QFile(secondProgram).open(QIODevice::WriteOnly));
    }

    frmAbout dialog;
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();

    // Without expectStart nothing may be started. "first" expects the stored bytes up to the zero,
    // so "/nirgends/hardinfo" plus zero becomes "/nirgends/hardinfo". The QByteArray makes ==
    // compare the characters and not the pointers.
    const QString expected = c.expectStart == nullptr ? QString()
                             : QByteArray(c.expectStart) == "first"
                                 ? QString::fromLatin1(c.firstValue).section(QChar(0), 0, 0)
                                 : secondProgram;
    // A start that fails is recorded too, so FirstNotStartableSecondNotTried expects one entry
    // here and a message as well.
    EXPECT_EQ(seams.started, expected.isEmpty() ? QStringList() : QStringList{expected});
    if (c.expectMessage) {
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, ShellText::SysInfoUnavailable);
        EXPECT_EQ(seams.messages[0].title, QStringLiteral("Zelvano Tavolin"));
        EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
    } else {
        EXPECT_TRUE(seams.messages.empty());
    }
    EXPECT_EQ(Registry::openHandleCount(), 0);
}

const QByteArray kFirst = withZero("/nirgends/hardinfo");
// The limit counts the terminating zero: 1023 characters plus the zero make 1024 bytes, which are
// still read.
const QByteArray kFitsExactly = withZero(QByteArray(1023, 'p'));
// One character more gives 1025 bytes, and the value is treated as if it were not there.
const QByteArray kTooLong = withZero(QByteArray(1024, 'p'));

// The second key is a fallback for a first value that cannot be read, not for a program that
// cannot be started. Once a first path has been read, a failed start leads straight to the
// message, even with MSINFO32.EXE lying ready in the second folder.
INSTANTIATE_TEST_SUITE_P(
    Lookups, SysInfoTest,
    ::testing::Values(
        // The first path is started as it stands: it does not exist, and nobody looks.
        SysInfoCase{"FirstStartedWithoutFileTest", kFirst, false, true, true, true, "first", false},
        SysInfoCase{"FirstNotStartableSecondNotTried", kFirst, false, true, true, false, "first", true},
        SysInfoCase{"SecondFolderWithProgram", {}, false, true, true, true, "second", false},
        SysInfoCase{"SecondFolderWithoutProgram", {}, false, true, false, true, nullptr, true},
        SysInfoCase{"NeitherPresent", {}, false, false, false, true, nullptr, true},
        SysInfoCase{"FirstOf1024BytesIsRead", kFitsExactly, false, true, true, true, "first", false},
        SysInfoCase{"FirstTooLongCountsAsMissing", kTooLong, false, true, true, true, "second", false},
        SysInfoCase{"FirstDeniedFallsThrough", kFirst, true, true, true, true, "second", false},
        SysInfoCase{"FirstDeniedNoSecond", kFirst, true, false, false, true, nullptr, true}),
    RowName());

// A value of size 0 needs the raw layer: setValue with no bytes at all.
TEST(SysInfoZeroSize, RaisesAndClosesTheKey)
{
    EmptyRegistry registry;
    Seams seams;
    Registry::setValue(HKLM, kPathKey, QStringLiteral("PATH"), Registry::TypeText, QByteArray());
    // The second key and its program are both in place, so the empty start list below shows that
    // the error ends the whole lookup. A value that is merely missing would have led to this
    // program.
    Registry::setText(HKLM, kFolderKey, QStringLiteral("MSINFO"), seams.folder());
    ASSERT_TRUE(QFile(seams.folder() + QStringLiteral("/MSINFO32.EXE")).open(QIODevice::WriteOnly));

    QString value = QStringLiteral("vorher");
    // Called directly, the function throws. StartSysInfo() below must turn the same error into one
    // message and let nothing escape.
    EXPECT_THROW(frmAbout::GetKeyValue(HKLM, kPathKey, QStringLiteral("PATH"), value), frmAbout::KeyValueError);

    frmAbout dialog;
    dialog.StartSysInfo();
    EXPECT_TRUE(seams.started.isEmpty());
    EXPECT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(Registry::openHandleCount(), 0);
}

struct KeyValueCase : NamedRow {
    std::uint32_t type;
    QByteArray data;
    bool found;
    // The caller's string after the call. It holds "vorher" before, so the same word here means
    // that the call left it alone.
    QString value;
};

struct GetKeyValueTest : CleanRegistryTest<KeyValueCase> {};

TEST_P(GetKeyValueTest, ReadsTrimsAndFormats)
{
    const KeyValueCase &c = GetParam();
    Registry::setValue(HKLM, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Wert"), c.type, c.data);

    QString value = QStringLiteral("vorher");
    // The result and the string are separate answers: the row with type 3 is found, yet its string
    // stays as it was, while a value that is too long is not found and empties it.
    EXPECT_EQ(frmAbout::GetKeyValue(HKLM, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Wert"), value), c.found);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Registry::openHandleCount(), 0);
}

// Numbers are stored with the lowest byte first and shown as eight hex digits: the bytes 01 02 03
// f4 become &hF4030201, and 2a 00 00 00 becomes &h0000002A. The first row passes its length of 9,
// eight characters and the zero, because the zero would otherwise not be part of the data.
INSTANTIATE_TEST_SUITE_P(
    Values, GetKeyValueTest,
    ::testing::Values(KeyValueCase{"TextWithZero", Registry::TypeText, QByteArray("C:\\x.exe\0", 9), true,
                                   QStringLiteral("C:\\x.exe")},
                      KeyValueCase{"TextWithoutZero", Registry::TypeText, "abc", true, QStringLiteral("abc")},
                      KeyValueCase{"TextInCodePage", Registry::TypeText, QByteArrayLiteral("Gr\xfc\xdf") + "e" + '\0',
                                   true, QStringLiteral("Grüße")},
                      KeyValueCase{"Dword", Registry::TypeDword, QByteArray("\x2a\x00\x00\x00", 4), true,
                                   QStringLiteral("&h0000002A")},
                      KeyValueCase{"DwordHighByteFirst", Registry::TypeDword, QByteArray("\x01\x02\x03\xf4", 4), true,
                                   QStringLiteral("&hF4030201")},
                      KeyValueCase{"OtherTypeLeavesValue", 3, "bin", true, QStringLiteral("vorher")},
                      KeyValueCase{"TooLong", Registry::TypeText, QByteArray(1025, 'x'), false, QString()}),
    RowName());

TEST(GetKeyValueFailure, MissingKeyOrValueEmptiesTheText)
{
    EmptyRegistry registry;
    Registry::setText(HKLM, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Wert"), QStringLiteral("x"));
    // This key and its value exist, and reading is allowed. The lookup below still has to fail,
    // which shows that GetKeyValue asks for more than read access.
    Registry::setAllowedAccess(HKLM, QStringLiteral("SOFTWARE\\Gesperrt"), Registry::ReadAccess);
    Registry::setText(HKLM, QStringLiteral("SOFTWARE\\Gesperrt"), QStringLiteral("Wert"), QStringLiteral("x"));

    // The three ways to fail, in order: no such key, a key without the value, and a key that
    // cannot be opened as asked. In each of them the old text must go, so a caller cannot take it
    // for a result.
    for (const auto &[key, name] :
         {std::pair{"SOFTWARE\\Fehlt", "Wert"}, {"SOFTWARE\\Test", "Fehlt"}, {"SOFTWARE\\Gesperrt", "Wert"}}) {
        QString value = QStringLiteral("vorher");
        EXPECT_FALSE(frmAbout::GetKeyValue(HKLM, QString::fromLatin1(key), QString::fromLatin1(name), value))
            << key << " " << name;
        EXPECT_TRUE(value.isEmpty());
    }
    EXPECT_EQ(Registry::openHandleCount(), 0);
}

} // namespace
