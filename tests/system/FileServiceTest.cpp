#include "support/ModesHoldForRoot.h"
#include "support/RowName.h"
#include "support/SeamGuards.h"
#include "support/TestFiles.h"
#include "system/FileService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileService {
void PrintTo(Created created, std::ostream *os)
{
    *os << (created == Created::Yes ? "Yes" : created == Created::NameTaken ? "NameTaken" : "Failed");
}
} // namespace FileService

namespace {

const QByteArray kPage = QByteArrayLiteral("<html>die Seite</html>");

// A folder for the new file and, beside it, one of the user's with one file in it.
class FileServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(outside.isValid());
        writeFile(outsidePath("target.html"), QByteArrayLiteral("outside's own"));
    }

    QString path() const { return folder.path() + QStringLiteral("/1.html"); }
    QString outsidePath(const char *name) const { return outside.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir folder;
    QTemporaryDir outside;
};

TEST_F(FileServiceTest, CreatesANewFileWithExactlyTheBytesAndKnowsItAgain)
{
    FileService::Identity identity;
    ASSERT_EQ(FileService::createNew(path(), kPage, identity), FileService::Created::Yes);

    EXPECT_EQ(describe(path()), "file holding <html>die Seite</html>");
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(identity.inode, std::uint64_t(info.st_ino));
    EXPECT_EQ(identity.device, std::uint64_t(info.st_dev));
    EXPECT_EQ(identity.size, 22);
    EXPECT_TRUE(FileService::removeCreated(path(), identity));
    EXPECT_EQ(describe(path()), "nothing");
}

// Only a plain file whose mode says no is write-protected; what stands there otherwise is
// left to the replacement, which refuses it as no plain file.
TEST_F(FileServiceTest, OnlyAPlainFileThatMayNotBeWrittenIsWriteProtected)
{
    const ModesHoldForRoot modes;
    const QByteArray name = QFile::encodeName(path());
    const QByteArray readOnlyOutside = QFile::encodeName(outsidePath("target.html"));
    ASSERT_EQ(::chmod(readOnlyOutside.constData(), 0444), 0);
    struct Case {
        const char *what;
        std::function<void()> put;
        bool writeProtected;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a file of mode 0644", [&] { writeFile(path(), "x"); }, false},
        {"a file of mode 0444",
         [&] {
             writeFile(path(), "x");
             ASSERT_EQ(::chmod(name.constData(), 0444), 0);
         },
         true},
        {"a file of mode 0200",
         [&] {
             writeFile(path(), "x");
             ASSERT_EQ(::chmod(name.constData(), 0200), 0);
         },
         false},
        {"a link to a file of mode 0444",
         [&] { ASSERT_EQ(::symlink(readOnlyOutside.constData(), name.constData()), 0); }, false},
        {"a folder of mode 0555", [&] { ASSERT_EQ(::mkdir(name.constData(), 0555), 0); }, false},
        {"a FIFO of mode 0444", [&] { ASSERT_EQ(::mkfifo(name.constData(), 0444), 0); }, false},
    };
    for (const Case &c : cases) {
        c.put();
        EXPECT_EQ(FileService::isWriteProtected(path()), c.writeProtected) << c.what;
        struct stat info = {};
        if (::lstat(name.constData(), &info) == 0) {
            ASSERT_EQ(S_ISDIR(info.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData()), 0) << c.what;
        }
    }
}

// What stands under the name, and whether it was there before the call or came in the moment
// between the caller's look and the create: either way it is someone else's, and stays.
enum class Entry { UserFile, LinkToFile, DanglingLink, Directory, Fifo };
enum class When { BeforeTheCall, BetweenLookAndCreate };

struct TakenCase : NamedRow {
    Entry entry;
    When when;
};

struct FileServiceTakenTest : FileServiceTest, ::testing::WithParamInterface<TakenCase> {
    void put(Entry entry)
    {
        const QByteArray name = QFile::encodeName(path());
        switch (entry) {
        case Entry::UserFile:
            writeFile(path(), QByteArrayLiteral("user's own"));
            break;
        case Entry::LinkToFile:
            ASSERT_EQ(::symlink(QFile::encodeName(outsidePath("target.html")).constData(), name.constData()), 0);
            break;
        case Entry::DanglingLink:
            ASSERT_EQ(::symlink(QFile::encodeName(outsidePath("missing.html")).constData(), name.constData()), 0);
            break;
        case Entry::Directory:
            ASSERT_TRUE(QDir().mkdir(path()));
            break;
        case Entry::Fifo:
            ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
            // With a reader, a create that wrongly opened the fifo would write into it, not hang.
            fifoReader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fifoReader, 0);
            break;
        }
    }

    void TearDown() override
    {
        if (fifoReader >= 0)
            ::close(fifoReader);
    }

    int fifoReader = -1;
};

TEST_P(FileServiceTakenTest, CreateNewSaysTheNameIsTakenAndTouchesNothing)
{
    const TakenCase &c = GetParam();
    std::string there;
    int raced = 0;
    const BeforeCreate race([&](const QString &at) {
        EXPECT_EQ(at, path());
        if (c.when == When::BetweenLookAndCreate && raced++ == 0) {
            put(c.entry);
            there = describe(path());
        }
    });
    if (c.when == When::BeforeTheCall) {
        put(c.entry);
        there = describe(path());
    } else {
        ASSERT_EQ(FileService::entryAt(path()), FileService::Entry::None);
    }
    const auto outsideBefore = snapshot(outside.path());

    FileService::Identity identity;
    EXPECT_EQ(FileService::createNew(path(), kPage, identity), FileService::Created::NameTaken);

    ASSERT_FALSE(there.empty());
    EXPECT_EQ(describe(path()), there);
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
    EXPECT_EQ(snapshot(folder.path()).size(), 1u);
    // Nor does a removal of what this call made take the other entry away.
    EXPECT_FALSE(FileService::removeCreated(path(), identity));
    EXPECT_EQ(describe(path()), there);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FileServiceTakenTest,
    ::testing::Values(TakenCase{"UsersFile", Entry::UserFile, When::BeforeTheCall},
                      TakenCase{"LinkToAFileOutside", Entry::LinkToFile, When::BeforeTheCall},
                      TakenCase{"DanglingLink", Entry::DanglingLink, When::BeforeTheCall},
                      TakenCase{"Directory", Entry::Directory, When::BeforeTheCall},
                      TakenCase{"Fifo", Entry::Fifo, When::BeforeTheCall},
                      TakenCase{"UsersFileMadeMeanwhile", Entry::UserFile, When::BetweenLookAndCreate},
                      TakenCase{"LinkMadeMeanwhile", Entry::LinkToFile, When::BetweenLookAndCreate},
                      TakenCase{"DanglingLinkMadeMeanwhile", Entry::DanglingLink, When::BetweenLookAndCreate},
                      TakenCase{"DirectoryMadeMeanwhile", Entry::Directory, When::BetweenLookAndCreate}),
    RowName());

} // namespace
