#include "settings/SettingsText.h"
#include "system/ProgramFolder.h"

#include "model/RunState.h"
#include "settings/OptionsFile.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// What the sandbox holds before the decision.
enum class Before { Nothing, UserFolderExists, HomeIsAFile };

struct FolderCase : NamedRow {
    bool programFolderTakesFile;
    const char *xdgDataHome; // "@" stands for the sandbox
    const char *home;
    Before before;
    const char *expected; // "program" for the program folder
};

const FolderCase kFolderCases[] = {
    {"WritableProgramFolderStaysBesideTheProgram", true, "", "@/home/anna", Before::Nothing, "program"},
    {"WritableProgramFolderIgnoresAnExistingUserFolder", true, "", "@/home/anna", Before::UserFolderExists, "program"},
    {"ReadOnlyProgramFolderCreatesTheUserFolder", false, "", "@/home/anna", Before::Nothing,
     "@/home/anna/.local/share/zelvano-tavolin"},
    {"ReadOnlyProgramFolderTakesTheExistingUserFolder", false, "", "@/home/anna", Before::UserFolderExists,
     "@/home/anna/.local/share/zelvano-tavolin"},
    {"XdgDataHomeSet", false, "@/data", "@/home/anna", Before::Nothing, "@/data/zelvano-tavolin"},
    {"XdgDataHomeWithTrailingSlash", false, "@/data/", "@/home/anna", Before::Nothing, "@/data/zelvano-tavolin"},
    {"XdgDataHomeRelativeCountsAsUnset", false, "data", "@/home/anna", Before::Nothing,
     "@/home/anna/.local/share/zelvano-tavolin"},
    {"UserFolderThatCannotBeCreated", false, "", "@/home/anna", Before::HomeIsAFile, "program"},
    {"NoHomeAndNoXdgDataHome", false, "", "", Before::Nothing, "program"},
};

class ProgramFolderDecision : public ::testing::TestWithParam<FolderCase>
{
protected:
    QString inSandbox(const char *text) const
    {
        return QString::fromUtf8(text).replace(QLatin1Char('@'), sandbox.path());
    }

    QTemporaryDir sandbox;
};

TEST_P(ProgramFolderDecision, PicksTheFolderAndCreatesOnlyWhatItUses)
{
    const FolderCase &c = GetParam();
    const QString programFolder = sandbox.filePath(QStringLiteral("opt"));
    const QString annasFolder = inSandbox("@/home/anna/.local/share/zelvano-tavolin");
    if (c.before == Before::UserFolderExists) {
        ASSERT_TRUE(QDir().mkpath(annasFolder));
    }
    if (c.before == Before::HomeIsAFile) {
        ASSERT_TRUE(QDir().mkpath(inSandbox("@/home")));
        writeFile(inSandbox("@/home/anna"), QByteArrayLiteral("not a folder"));
    }

    const QString chosen = ProgramFolder::choose(programFolder, c.programFolderTakesFile, inSandbox(c.xdgDataHome),
                                                 inSandbox(c.home), ProgramFolder::makeUserFolder);

    const QString expected = QString::fromUtf8(c.expected) == QStringLiteral("program") ? programFolder
                                                                                        : inSandbox(c.expected);
    EXPECT_EQ(chosen, expected);
    if (chosen != programFolder) {
        EXPECT_TRUE(QFileInfo(chosen).isDir());
        writeFile(chosen + QStringLiteral("/optionen.ini"), QByteArrayLiteral("# x\r\n"));
    }
    // A user folder that is not used is not made either.
    if (c.before == Before::Nothing && chosen == programFolder) {
        EXPECT_FALSE(QFileInfo::exists(annasFolder));
    }
    if (c.programFolderTakesFile) {
        EXPECT_FALSE(QFileInfo::exists(inSandbox("@/data")));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramFolderDecision, ::testing::ValuesIn(kFolderCases), RowName());

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

TEST(ProgramFolderCreation, NewFoldersAreTheUsersAloneAndExistingOnesKeepTheirMode)
{
    QTemporaryDir sandbox;
    const QString home = sandbox.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);

    ASSERT_TRUE(ProgramFolder::makeUserFolder(home + QStringLiteral("/.local/share/zelvano-tavolin")));

    EXPECT_EQ(modeOf(home), 0755u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/.local")), 0700u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/.local/share")), 0700u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/.local/share/zelvano-tavolin")), 0700u);
    // Making it again finds it in place.
    EXPECT_TRUE(ProgramFolder::makeUserFolder(home + QStringLiteral("/.local/share/zelvano-tavolin")));
}

TEST(ProgramFolderCreation, AFileInTheWayIsNoFolder)
{
    QTemporaryDir sandbox;
    writeFile(sandbox.filePath(QStringLiteral("zelvano-tavolin")), QByteArrayLiteral("x"));
    EXPECT_FALSE(ProgramFolder::makeUserFolder(sandbox.filePath(QStringLiteral("zelvano-tavolin"))));
    EXPECT_FALSE(ProgramFolder::makeUserFolder(QStringLiteral("relative/zelvano-tavolin")));
    EXPECT_EQ(readFile(sandbox.filePath(QStringLiteral("zelvano-tavolin"))), QByteArrayLiteral("x"));
}

TEST(ProgramFolderProbe, CreatesAndRemovesItsProbeFile)
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("optionen.ini")), QByteArrayLiteral("keep"));

    EXPECT_TRUE(ProgramFolder::takesFile(folder.path()));

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("optionen.ini")});
}

TEST(ProgramFolderProbe, AMissingFolderOrAFileTakesNoFile)
{
    QTemporaryDir sandbox;
    writeFile(sandbox.filePath(QStringLiteral("file")), QByteArrayLiteral("x"));
    EXPECT_FALSE(ProgramFolder::takesFile(sandbox.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(ProgramFolder::takesFile(sandbox.filePath(QStringLiteral("file"))));
}

TEST(ProgramFolderPath, AWritableProgramFolderIsTheExecutablesFolder)
{
    const ProgramFolderOverride noOverride{QString()};
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
}

// Beside a program that keeps its files in its own folder, optionen.ini is just its file.
TEST(ProgramFolderPath, AWritableProgramFolderNamesNoPresetFolder)
{
    const ProgramFolderOverride noOverride{QString()};
    ASSERT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(ProgramFolder::presetFolder(), QString());
}

// The user sees the same as with an unwritable program folder before: the defaults and one message.
TEST(ProgramFolderPath, NoUsableFolderStartsWithTheDefaults)
{
    Seams seams;
    QTemporaryDir sandbox;
    const QString programFolder = sandbox.filePath(QStringLiteral("missing"));
    writeFile(sandbox.filePath(QStringLiteral("home")), QByteArrayLiteral("x"));
    const ProgramFolderOverride chosen(ProgramFolder::choose(
        programFolder, false, QString(), sandbox.filePath(QStringLiteral("home")), ProgramFolder::makeUserFolder));

    RunState state;
    state.SockTimeOut = 1;
    LoadOptions(state, showInMessageBox);

    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, SettingsText::LoadFailed);
    EXPECT_EQ(state.SockTimeOut, 6000000);
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/optionen.ini")));
}

struct ShownCase : NamedRow {
    const char *folder;
    const char *home;
    const char *shown;
};

struct ProgramFolderShown : ::testing::TestWithParam<ShownCase> {};

TEST_P(ProgramFolderShown, WritesTheHomeFolderAsTilde)
{
    const ShownCase &c = GetParam();
    EXPECT_EQ(ProgramFolder::shownPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.home)),
              QString::fromUtf8(c.shown));
}

const ShownCase kShownCases[] = {
    {"UnderHome", "/home/anna/.local/share/zelvano-tavolin", "/home/anna", "~/.local/share/zelvano-tavolin"},
    {"HomeWithTrailingSlash", "/home/anna/.local/share/zelvano-tavolin", "/home/anna/",
     "~/.local/share/zelvano-tavolin"},
    {"OnlyANamesakeOfHome", "/home/annabel/zelvano-tavolin", "/home/anna", "/home/annabel/zelvano-tavolin"},
    {"OutsideHome", "/opt/zelvano", "/home/anna", "/opt/zelvano"},
    {"HomeIsTheRoot", "/opt/zelvano", "/", "/opt/zelvano"},
    {"NoHome", "/opt/zelvano", "", "/opt/zelvano"},
};

INSTANTIATE_TEST_SUITE_P(Table, ProgramFolderShown, ::testing::ValuesIn(kShownCases), RowName());

} // namespace
