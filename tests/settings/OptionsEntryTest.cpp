#include "model/RunState.h"
#include "settings/frmEinstellungen.h"
#include "settings/OptionsFile.h"
#include "settings/SettingsText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "system/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

// The first line a save writes. Expected files are built as this header plus timeout, host and
// port, each closed by CR LF.
const QByteArray kHeader = QByteArrayLiteral("# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n");

// The bytes must outlive the system call that gets constData(). As a temporary inside the call's
// own expression they last just long enough.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// What stands at a name, the name itself: its type and, for a link, where it leads.
struct Standing {
    mode_t type = 0;
    QByteArray linkTarget;
    bool operator==(const Standing &other) const { return type == other.type && linkTarget == other.linkTarget; }
};

// Looks at the name with lstat, so a link is described as a link even when its target is missing.
// A name with nothing behind it yields the default Standing: type 0 and no target.
Standing standingAt(const QString &path)
{
    Standing standing;
    struct stat info = {};
    if (::lstat(native(path).constData(), &info) != 0)
        return standing;
    // The mask drops the permission bits, so two entries compare by kind alone.
    standing.type = info.st_mode & S_IFMT;
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        // readlink adds no terminating zero, so the length has to be handed on; a failure returns
        // -1 and becomes an empty target.
        const ssize_t length = ::readlink(native(path).constData(), target, sizeof target);
        standing.linkTarget = QByteArray(target, length > 0 ? static_cast<int>(length) : 0);
    }
    return standing;
}

// Lets a failed comparison show readable values: the type in octal, as the S_IF constants are
// usually given, then the stream is set back to decimal.
void PrintTo(const Standing &standing, std::ostream *out)
{
    *out << "type " << std::oct << standing.type << std::dec << " -> '" << standing.linkTarget.constData() << "'";
}

// Clicks OK in the settings dialog with a new proxy, as the user would.
void storeProxyThroughTheDialog(RunState &state, const QString &host, const QString &port)
{
    // The dialog is never shown. click() runs the connected slots before it returns, so the
    // outcome can be checked right after this function.
    frmEinstellungen dialog(state);
    dialog.findChild<QLineEdit *>(QStringLiteral("txtProxy"))->setText(host);
    dialog.findChild<QLineEdit *>(QStringLiteral("txtPort"))->setText(port);
    dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
}

// Each kind of entry at optionen.ini that is no plain file; `outside` is a folder beside
// the program folder, for whatever a link leads to.
struct OddEntry {
    const char *name;
    // Makes the entry; false when this machine cannot make it (a device without the right to).
    std::function<bool(const QString &file, const QString &outside)> make;
};

// Without this overload GoogleTest would print the raw bytes of the row.
void PrintTo(const OddEntry &row, std::ostream *out)
{
    *out << row.name;
}

bool makeLink(const QString &target, const QString &file)
{
    return ::symlink(native(target).constData(), native(file).constData()) == 0;
}

// The rows cover links, special files and a folder. The FIFO matters for reading too: a blocking
// open for reading waits until a writer appears, so a loader that simply opened it would hang the
// test.
const OddEntry kOddEntries[] = {
    {"DanglingLink",
     [](const QString &file, const QString &outside) {
         // Nothing creates the target here. A writer that followed the link would bring it into
         // being, and expectUntouched looks for exactly that name.
         return makeLink(outside + QStringLiteral("/created-through-the-link.ini"), file);
     }},
    {"LinkToAPlainFile",
     [](const QString &file, const QString &outside) {
         const QString target = outside + QStringLiteral("/shared.ini");
         // These are well-formed settings that differ from the defaults, so following the link
         // shows up on loading as 1000000 instead of 6000000, and on saving as changed bytes.
         writeFile(target, QByteArrayLiteral("1000000\r\nproxy.elsewhere\r\n3128\r\n"));
         return makeLink(target, file);
     }},
    {"LinkToAFolder", [](const QString &file, const QString &outside) { return makeLink(outside, file); }},
    {"Fifo", [](const QString &file, const QString &) { return ::mkfifo(native(file).constData(), 0644) == 0; }},
    {"CharacterDevice",
     [](const QString &file, const QString &) {
         return ::mknod(native(file).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
     }},
    {"Folder", [](const QString &file, const QString &) { return QDir().mkdir(file); }},
};

class OddOptionsEntry : public ::testing::TestWithParam<OddEntry>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid());
        if (!GetParam().make(file, outside.path()))
            GTEST_SKIP() << "cannot make this entry here: " << std::strerror(errno);
        // The snapshots come after make(), because some rows put a file into the outside folder
        // that belongs to the starting state.
        before = standingAt(file);
        outsideBefore =
            QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The entry is as the test made it, nothing was written beside it or where a link leads.
    void expectUntouched()
    {
        // Compares kind and link target, not contents; the contents of a linked file are checked
        // separately below.
        EXPECT_EQ(standingAt(file), before);
        // QDir::System is needed to list FIFOs, devices and dangling links. Without it those
        // entries would be missing from the list, and the expected single name would not match.
        EXPECT_EQ(QDir(seams.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("optionen.ini")});
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  outsideBefore);
        EXPECT_FALSE(QFileInfo::exists(outside.path() + QStringLiteral("/created-through-the-link.ini")));
        // Applies to the row that links to a plain file; the other rows leave no shared.ini
        // behind.
        if (QFileInfo::exists(outside.path() + QStringLiteral("/shared.ini"))) {
            EXPECT_EQ(readFile(outside.path() + QStringLiteral("/shared.ini")),
                      QByteArrayLiteral("1000000\r\nproxy.elsewhere\r\n3128\r\n"));
        }
    }

    // Must stay above file, whose initializer already calls seams.folder(). Members are
    // initialized in the order of declaration.
    Seams seams;
    QTemporaryDir outside;
    const QString file = seams.folder() + QStringLiteral("/optionen.ini");
    Standing before;
    QStringList outsideBefore;
};

TEST_P(OddOptionsEntry, StartSaysSoRunsOnTheDefaultsAndLeavesTheEntry)
{
    frmZLV window;

    // ASSERT rather than EXPECT, since the next line indexes the first message.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, SettingsText::LoadFailed);
    EXPECT_EQ(frmZLVTesting::runState(window).SockTimeOut, 6000000);
    EXPECT_TRUE(frmZLVTesting::runState(window).ProxyServer.isEmpty());
    EXPECT_TRUE(frmZLVTesting::runState(window).ProxyPort.isEmpty());
    expectUntouched();
}

// Loading already reports the odd entry, which gives message 0. The save attempt then adds message
// 1, so the two failures can be told apart by their position.
TEST_P(OddOptionsEntry, SettingsOkSaysTheyCannotBeStoredAndWritesNothing)
{
    RunState state;
    LoadOptions(state, showInMessageBox);
    ASSERT_EQ(seams.messages.size(), 1u);

    storeProxyThroughTheDialog(state, QStringLiteral("proxy.local"), QStringLiteral("8080"));

    ASSERT_EQ(seams.messages.size(), 2u);
    EXPECT_EQ(seams.messages[1].text, SettingsText::SaveFailed);
    // In force for this run all the same.
    EXPECT_EQ(state.ProxyServer, QStringLiteral("proxy.local"));
    EXPECT_EQ(state.ProxyPort, QStringLiteral("8080"));
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddOptionsEntry, ::testing::ValuesIn(kOddEntries), RowName());

TEST(OptionsFileReplace, KeepsTheModeOfTheFileItReplaces)
{
    Seams seams;
    // Starts from 2000000 and saves 4000000, so the byte check below proves that the contents were
    // really replaced and the mode check is not made on the old file.
    writeFile(OptionsFile::path(), QByteArrayLiteral("2000000\r\n\r\n\r\n"));
    ASSERT_EQ(::chmod(native(OptionsFile::path()).constData(), 0640), 0);

    ASSERT_TRUE(OptionsFile::save(4000000, QStringLiteral("p"), QStringLiteral("1")));

    EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "4000000\r\np\r\n1\r\n");
    struct stat info = {};
    ASSERT_EQ(::lstat(native(OptionsFile::path()).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // 07777 keeps the set-id and sticky bits along with the permissions, so an extra bit would
    // fail the comparison too.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Also shows that saving leaves no helper file behind in the folder.
    EXPECT_EQ(QDir(seams.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("optionen.ini")});
}

// An installation in a folder the user may not write, with an administrator's options file
// beside the executable; the per-user folder is what the decision picks for it.
class PresetInReadOnlyFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(installed));
        // The preset has to be written before the folder loses its write permission in the next
        // step; afterwards an ordinary user could not create it.
        writeFile(installed + QStringLiteral("/optionen.ini"), kPreset);
        ASSERT_EQ(::chmod(native(installed).constData(), 0555), 0);
        // What the probe answers for that folder to anyone but root (root writes it anyway).
        const QString chosen = ProgramFolder::choose(installed, false, QString(), home, ProgramFolder::makeUserFolder);
        ASSERT_EQ(chosen, userFolder);
        // The overrides are optional members because their folders are settled only during SetUp.
        // Being declared last, they are also destroyed first, before Seams goes.
        folder.emplace(chosen);
        preset.emplace(installed);
    }
    // Gives the write permission back, since an ordinary user cannot delete entries from a folder
    // with mode 0555 and the temporary tree could not be cleared away.
    void TearDown() override { ::chmod(native(installed).constData(), 0755); }

    void expectPresetUntouched()
    {
        EXPECT_EQ(readFile(installed + QStringLiteral("/optionen.ini")), kPreset);
        EXPECT_EQ(QDir(installed).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("optionen.ini")});
    }
    // Lists hidden and system entries as well, so a leftover helper file would be noticed. A
    // folder that does not exist gives an empty list.
    QStringList userFiles() const
    {
        return QDir(userFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    const QByteArray kPreset = kHeader + "2000000\r\nproxy.firma.local\r\n3128\r\n";
    Seams seams;
    const QString installed = seams.folder() + QStringLiteral("/usr/bin");
    const QString home = seams.folder() + QStringLiteral("/home/anna");
    const QString userFolder = home + QStringLiteral("/.local/share/zelvano-tavolin");
    std::optional<ProgramFolderOverride> folder;
    std::optional<PresetFolderOverride> preset;
};

// The preset's values reach the RunState although the user's folder holds no file, and loading
// copies nothing there.
TEST_F(PresetInReadOnlyFolder, FirstStartTakesThePresetSilentlyAndWritesNothing)
{
    frmZLV window;

    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(frmZLVTesting::runState(window).SockTimeOut, 2000000);
    EXPECT_EQ(frmZLVTesting::runState(window).ProxyServer, QStringLiteral("proxy.firma.local"));
    EXPECT_EQ(frmZLVTesting::runState(window).ProxyPort, QStringLiteral("3128"));
    EXPECT_TRUE(userFiles().isEmpty());
    expectPresetUntouched();
}

TEST_F(PresetInReadOnlyFolder, FirstSaveGoesToTheUsersFolderWhichIsReadFromThenOn)
{
    RunState state;
    LoadOptions(state, showInMessageBox);
    storeProxyThroughTheDialog(state, QStringLiteral("proxy.anna"), QStringLiteral("8080"));

    EXPECT_TRUE(seams.messages.empty());
    // The timeout 2000000 comes from the preset and passes through the dialog unchanged, while
    // host and port are the new ones. The first save therefore carries over what the user did not
    // edit.
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/optionen.ini")), kHeader + "2000000\r\nproxy.anna\r\n8080\r\n");
    expectPresetUntouched();

    // A second window stands for the next start. The preset is still in place with
    // proxy.firma.local, so reading proxy.anna shows which file takes precedence.
    frmZLV next;
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(frmZLVTesting::runState(next).ProxyServer, QStringLiteral("proxy.anna"));
    EXPECT_EQ(frmZLVTesting::runState(next).ProxyPort, QStringLiteral("8080"));
}

TEST_F(PresetInReadOnlyFolder, TheUsersOwnFileWins)
{
    // Host and port are left empty on purpose: if the two files were merged, the preset's proxy
    // would fill the gap and the isEmpty check would fail.
    writeFile(userFolder + QStringLiteral("/optionen.ini"), QByteArrayLiteral("1000000\r\n\r\n\r\n"));

    RunState state;
    LoadOptions(state, showInMessageBox);

    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(state.SockTimeOut, 1000000);
    EXPECT_TRUE(state.ProxyServer.isEmpty());
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/optionen.ini")), QByteArrayLiteral("1000000\r\n\r\n\r\n"));
    expectPresetUntouched();
}

TEST_F(PresetInReadOnlyFolder, WithoutAPresetTheUsersFolderGetsTheDefaults)
{
    ::chmod(native(installed).constData(), 0755);
    // Removing a name needs write permission on its folder, not on the file, hence the chmod
    // before it.
    ASSERT_TRUE(QFile::remove(installed + QStringLiteral("/optionen.ini")));

    RunState state;
    LoadOptions(state, showInMessageBox);

    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, SettingsText::LoadFailed);
    // With neither file present the load is reported and the defaults are written: 6000000 with an
    // empty host and port.
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/optionen.ini")), kHeader + "6000000\r\n\r\n\r\n");
    EXPECT_TRUE(QDir(installed).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

} // namespace
