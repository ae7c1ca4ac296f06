#include "config-zelvano.h"
#include "model/RunState.h"
#include "settings/OptionsFile.h"
#include "settings/SettingsText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The complete file with default values: header, timeout, then two empty lines for host and port.
// The empty lines are written out, so the file has four lines even without a proxy.
const QByteArray kFirstStartFile = QByteArrayLiteral(
    "# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n6000000\r\n\r\n\r\n");

TEST(OptionsFile, FirstStartTellsTheUserAndWritesTheDefaults)
{
    Seams seams;
    const QString path = seams.folder() + QStringLiteral("/optionen.ini");
    // Confirms the redirection before a window is opened; if it failed, the test would otherwise
    // work on a file outside the temporary folder.
    ASSERT_EQ(OptionsFile::path(), path);

    {
        // The inner scope closes this first window before the second one is built, as between two
        // runs of the program.
        frmZLV window;
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, SettingsText::LoadFailed);
        EXPECT_EQ(seams.messages[0].title, AppInfo::AppTitle);
        EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
        EXPECT_EQ(readFile(path), kFirstStartFile);
        EXPECT_EQ(frmZLVTesting::runState(window).SockTimeOut, 6000000);
        EXPECT_TRUE(frmZLVTesting::runState(window).ProxyServer.isEmpty());
        EXPECT_TRUE(frmZLVTesting::runState(window).ProxyPort.isEmpty());
    }

    frmZLV second;
    // Still the one message from the first start: the file written then is found and read now, so
    // nothing more is reported.
    EXPECT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(frmZLVTesting::runState(second).SockTimeOut, 6000000);
    EXPECT_TRUE(frmZLVTesting::runState(second).ProxyServer.isEmpty());
    EXPECT_TRUE(frmZLVTesting::runState(second).ProxyPort.isEmpty());
    EXPECT_EQ(readFile(path), kFirstStartFile);
}

TEST(OptionsFile, StartReadsTheSettingsFromTheFile)
{
    Seams seams;
    writeFile(OptionsFile::path(),
              QByteArrayLiteral("# header\r\n2000000\r\nproxy.example\r\n3128\r\nGenaueAdresse\r\n"));
    frmZLV window;
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(frmZLVTesting::runState(window).MatchScope, AddressScope::ExactAddress);
    EXPECT_EQ(frmZLVTesting::runState(window).SockTimeOut, 2000000);
    EXPECT_EQ(frmZLVTesting::runState(window).ProxyServer, QStringLiteral("proxy.example"));
    EXPECT_EQ(frmZLVTesting::runState(window).ProxyPort, QStringLiteral("3128"));
}

struct HandEdited : NamedRow {
    QByteArray file;
    std::int32_t timeout;
    QString host;
    QString port;
    AddressScope scope = AddressScope::DomainWithSubdomains;
};

struct HandEditedFile : ::testing::TestWithParam<HandEdited> {};

TEST_P(HandEditedFile, ReadsWhatIsUsableAndKeepsTheDefaultsForTheRest)
{
    const HandEdited &row = GetParam();
    Seams seams;
    writeFile(OptionsFile::path(), row.file);

    RunState state;
    state.SockTimeOut = 42;
    state.ProxyServer = QStringLiteral("stale");
    state.ProxyPort = QStringLiteral("stale");
    state.MatchScope = AddressScope::DomainOnly;
    LoadOptions(state, showInMessageBox);

    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(state.SockTimeOut, row.timeout);
    EXPECT_EQ(state.ProxyServer, row.host);
    EXPECT_EQ(state.ProxyPort, row.port);
    EXPECT_EQ(state.MatchScope, row.scope);
    // Reading never rewrites the user's file.
    EXPECT_EQ(readFile(OptionsFile::path()), row.file);
}

// A null QString compares equal to an empty one, so this fits both a missing line and an empty
// line.
const QString kNone;
const QString kHost = QStringLiteral("proxy.local");
const QString kPort = QStringLiteral("8080");

INSTANTIATE_TEST_SUITE_P(
    Rows, HandEditedFile,
    ::testing::Values(
        HandEdited{"AsWritten", "# ZLV Tavolin\r\n1000000\r\nproxy.local\r\n8080\r\n", 1000000, kHost, kPort},
        HandEdited{"CommentsAnywhere", "#a\r\n#b\r\n8000000\r\n#c\r\nproxy.local\r\n# port follows\r\n8080\r\n",
                   8000000, kHost, kPort},
        HandEdited{"ExtraLinesIgnored", "#h\r\n1000000\r\nproxy.local\r\n8080\r\nmore\r\n#x\r\n9999\r\n", 1000000,
                   kHost, kPort},
        HandEdited{"NoHeader", "2000000\r\nproxy.local\r\n8080\r\n", 2000000, kHost, kPort},
        HandEdited{"NoFinalLineEnd", "2000000\r\nproxy.local\r\n8080", 2000000, kHost, kPort},
        HandEdited{"LfOnly", "#h\n2000000\nproxy.local\n8080\n", 2000000, kHost, kPort},
        HandEdited{"MixedLineEnds", "#h\n2000000\r\nproxy.local\n8080\r\n", 2000000, kHost, kPort},
        // The host line reads as a comment: the port becomes the host and no port remains.
        HandEdited{"HostStartingWithHash", "#h\r\n2000000\r\n#proxy\r\n8080\r\n", 2000000, kPort, kNone},
        // A line is a comment by its first byte; blanks around a value go only after that.
        HandEdited{"BlankBeforeHashIsAValue", "#h\r\n2000000\r\n #proxy\r\n8080\r\n", 2000000, QStringLiteral("#proxy"),
                   kPort},
        HandEdited{"ValuesTakenAsTheyStand", "#h\r\n2000000\r\n proxy local \r\nabc\r\n", 2000000,
                   QStringLiteral("proxy local"), QStringLiteral("abc")},
        HandEdited{"BlanksAroundHostAndPort", "#h\r\n2000000\r\n \tproxy.local \r\n 8080\t \r\n", 2000000, kHost,
                   kPort},
        HandEdited{"BlanksOnlyAsHostAndPort", "#h\r\n2000000\r\n  \r\n\t\r\n", 2000000, kNone, kNone},
        HandEdited{"TimeoutNoEntryHas", "#h\r\n1234567\r\n\r\n\r\n", 1234567, kNone, kNone},
        HandEdited{"NegativeTimeout", "#h\r\n-5\r\n\r\n\r\n", -5, kNone, kNone},
        HandEdited{"LargestTimeout", "#h\r\n2147483647\r\n\r\n\r\n", 2147483647, kNone, kNone},
        HandEdited{"SmallestTimeout", "#h\r\n-2147483648\r\n\r\n\r\n", -2147483647 - 1, kNone, kNone},
        HandEdited{"TimeoutOnly", "#h\r\n2000000\r\n", 2000000, kNone, kNone},
        HandEdited{"TimeoutAndHostOnly", "#h\r\n2000000\r\nproxy.local", 2000000, kHost, kNone},
        HandEdited{"OnlyComments", "#h\r\n#x\r\n", 6000000, kNone, kNone},
        HandEdited{"EmptyFile", "", 6000000, kNone, kNone},
        HandEdited{"EmptyTimeout", "#h\r\n\r\nproxy.local\r\n8080\r\n", 6000000, kHost, kPort},
        HandEdited{"GarbageTimeout", "#h\r\nschnell\r\nproxy.local\r\n8080\r\n", 6000000, kHost, kPort},
        HandEdited{"TimeoutWithTrailingText", "#h\r\n4000000x\r\nproxy.local\r\n8080\r\n", 6000000, kHost, kPort},
        HandEdited{"TimeoutAboveRange", "#h\r\n2147483648\r\nproxy.local\r\n8080\r\n", 6000000, kHost, kPort},
        HandEdited{"TimeoutBelowRange", "#h\r\n-2147483649\r\nproxy.local\r\n8080\r\n", 6000000, kHost, kPort},
        HandEdited{"TimeoutFarAboveRange", "#h\r\n99999999999999999999999\r\nproxy.local\r\n8080\r\n", 6000000, kHost,
                   kPort},
        HandEdited{"ScopeDomainOnly", "#h\r\n1000000\r\nproxy.local\r\n8080\r\nNurDomain\r\n", 1000000, kHost, kPort,
                   AddressScope::DomainOnly},
        HandEdited{"ScopeExactWithBlanksAndComments", "#h\r\n1000000\r\n\r\n\r\n#x\r\n\tGenaueAdresse \r\n#y\r\n",
                   1000000, kNone, kNone, AddressScope::ExactAddress},
        HandEdited{"ScopeDefaultByName", "#h\n1000000\n\n\nDomainMitSubdomains", 1000000, kNone, kNone},
        HandEdited{"ScopeUnknownIsTheDefault", "#h\r\n1000000\r\n\r\n\r\nnurdomain\r\n", 1000000, kNone, kNone},
        HandEdited{"ScopeAsShownIsUnknown", "#h\r\n1000000\r\n\r\n\r\nnur diese Domain\r\n", 1000000, kNone, kNone},
        HandEdited{"ScopeOnlyAsTheFourthValue", "#h\r\n1000000\r\n\r\n\r\n\r\nNurDomain\r\n", 1000000, kNone, kNone},
        HandEdited{"CodePageBytes", "#h\r\n2000000\r\nm\xfcller\x80\r\n8080\r\n", 2000000,
                   QStringLiteral(u"m\u00fcller\u20ac"), kPort}),
    RowName());

TEST(OptionsFile, SerializesTheFourLineForm)
{
    EXPECT_EQ(OptionsFormat::serializeOptions(6000000, QString(), QString()), kFirstStartFile);
    EXPECT_EQ(OptionsFormat::serializeOptions(6000000, QString(), QString(), AddressScope::DomainWithSubdomains),
              kFirstStartFile);
    EXPECT_EQ(
        OptionsFormat::serializeOptions(6000000, QStringLiteral("p"), QStringLiteral("1"), AddressScope::DomainOnly),
        QByteArrayLiteral("# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n6000000\r\np\r\n1\r\n"
                          "NurDomain\r\n"));
    EXPECT_EQ(OptionsFormat::serializeOptions(6000000, QString(), QString(), AddressScope::ExactAddress),
              QByteArrayLiteral("# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n6000000\r\n\r\n\r\n"
                                "GenaueAdresse\r\n"));
    EXPECT_EQ(
        OptionsFormat::serializeOptions(-7, QStringLiteral(u"pr\u00f6xy"), QStringLiteral("x 1")),
        QByteArrayLiteral("# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n-7\r\npr\xf6xy\r\nx 1\r\n"));
}

TEST(OptionsFile, WrittenValuesReadBackUnchanged)
{
    const QString host = QStringLiteral(u"h\u00e4st name");
    const QString port = QStringLiteral("not a number");
    for (const AddressScope scope :
         {AddressScope::DomainWithSubdomains, AddressScope::DomainOnly, AddressScope::ExactAddress}) {
        const OptionsFormat::ParsedOptions parsed = OptionsFormat::parseOptions(
            OptionsFormat::serializeOptions(-2147483647 - 1, host, port, scope));
        EXPECT_EQ(parsed.SockTimeOut, -2147483647 - 1);
        EXPECT_EQ(parsed.ProxyServer, host);
        EXPECT_EQ(parsed.ProxyPort, port);
        EXPECT_EQ(parsed.MatchScope.value_or(AddressScope::DomainWithSubdomains), scope);
    }
}

TEST(OptionsFile, UnreadableFileIsReportedAndKept)
{
    Seams seams;
    // Root reads any file whatever its mode; this one opens but refuses to be read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), OptionsFile::path()));
    // The test depends on a read that fails. Where reading succeeds there is nothing to observe,
    // so it is skipped rather than failed.
    if (FileService::readAll(OptionsFile::path()))
        GTEST_SKIP() << "no unreadable file can be made here";

    RunState state;
    state.SockTimeOut = 42;
    state.ProxyServer = QStringLiteral("stale");
    LoadOptions(state, showInMessageBox);

    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, SettingsText::LoadFailed);
    EXPECT_EQ(state.SockTimeOut, 6000000);
    EXPECT_TRUE(state.ProxyServer.isEmpty());
    EXPECT_TRUE(state.ProxyPort.isEmpty());
    // The link must still be there with its old target: the defaults went into memory but did not
    // replace the entry that could not be read.
    EXPECT_TRUE(QFileInfo(OptionsFile::path()).isSymLink());
    EXPECT_EQ(QFileInfo(OptionsFile::path()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
}

TEST(OptionsFile, FolderThatTakesNoFileStartsWithTheDefaults)
{
    Seams seams;
    const QString blocker = seams.folder() + QStringLiteral("/blocker");
    writeFile(blocker, QByteArrayLiteral("x"));
    // The folder's parent is a regular file, so neither the folder nor a file in it can be
    // created. This holds for root as well, which a mere permission bit would not stop.
    const ProgramFolderOverride programFolder(blocker + QStringLiteral("/sub"));

    frmZLV window;
    // Exactly one message: the defaults cannot be written here either, but that second failure is
    // not reported on top of the failed load.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, SettingsText::LoadFailed);
    EXPECT_EQ(frmZLVTesting::runState(window).SockTimeOut, 6000000);
    EXPECT_TRUE(frmZLVTesting::runState(window).ProxyServer.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(OptionsFile::path()));
}

} // namespace
