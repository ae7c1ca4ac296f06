#include "run/PageViewer.h"

#include "model/RunState.h"
#include "run/RunText.h"
#include "run/RunView.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"
#include "widgets/Desktop.h"
#include "widgets/MsgBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kPages = 3;

// The window as the page viewer sees it: messages stand on their own, and pages go to the
// desktop as the main window sends them.
class ViewerView : public RunView
{
public:
    QString queryText() const override { return QString(); }
    int pageIndex() const override { return 0; }
    bool engineTicked(int) const override { return false; }
    QString addressText() const override { return QString(); }
    void focusQuery() override {}
    void setStatusText(const QString &) override {}
    void setProgressText(const QString &) override {}
    void showEngineRows(const QStringList &) override {}
    // No parent window exists here, hence the null. The text ends up in seams.messages, where the
    // tests also read the title and the buttons.
    void showMessage(const QString &text) override { MsgBox::show(nullptr, text); }
    bool askYesNo(const QString &, const QString &) override { return false; }
    void PaintGrid() override {}
    CellTally cellTally() const override { return {}; }
    void CloseMainWindow() override {}
    void HyperJump(const QString &url) override { Desktop::shellOpen(url); }
    void openFile(const QString &path) override { Desktop::openFile(path); }
    bool windowClosed() const override { return false; }
};

// Two engines on rows 1 and 2, three pages each, built page-major as a run does.
class PageViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Engine numbers differ from their rows on purpose: engine 2 is on row 1 and engine 5 on
        // row 2, so code that mixes up the two finds the wrong job or none.
        state.EngineRow[2] = 1;
        state.EngineRow[5] = 2;
        int job = 1;
        for (int p = 1; p <= kPages; ++p) {
            // Engines are the inner loop, so page 1 gets jobs 1 and 2, page 2 gets jobs 3 and 4,
            // page 3 gets jobs 5 and 6. Engine 5 on page 2 is therefore job 4.
            for (int e : {2, 5}) {
                state.JobEngine[job] = e;
                state.JobPage[job] = p;
                state.setJobResult(job, page('x'));
                ++job;
            }
        }
        // The loop leaves job one past the last number used: 7 after six jobs, so the count is 6.
        state.JobCount = job - 1;
    }

    // The default of 200 bytes lies above the 100 that still count as unusable, so a click on an
    // untouched job saves a page.
    static QByteArray page(char fill, int size = 200) { return QByteArray(size, fill); }

    QString pagePath(int n) const { return seams.folder() + QStringLiteral("/%1.html").arg(n); }

    void click(int row, int col) { viewer.cellClicked(state, row, col); }

    // A failed ASSERT returns from this helper only; the test that called it runs on, though it is
    // marked as failed.
    void makeUserFile(int n) { ASSERT_TRUE(FileService::writeAll(pagePath(n), QByteArrayLiteral("user's own"))); }

    // Members are built in this order and destroyed in reverse. The seams stand before the viewer
    // exists and outlast it, and view has to come before viewer, which is built from it.
    Seams seams;
    RunState state;
    ViewerView view;
    PageViewer viewer{view};
};

struct ClickCase : NamedRow {
    int row;
    int col;
    QByteArray result; // stored in the job of engine 5, page 2 (row 2, column 2)
    QString message;   // empty: the page is saved and opened
};

// The parameter comes from WithParamInterface, not TestWithParam, because PageViewerTest already
// derives from Test and a second Test base would be ambiguous.
struct PageViewerClickTest : PageViewerTest, ::testing::WithParamInterface<ClickCase> {};

TEST_P(PageViewerClickTest, ShowsTheAnswerOrSaysWhyNot)
{
    const ClickCase &c = GetParam();
    // Guards the table's premise: if the job layout in SetUp changes, the test stops here instead
    // of storing the result in a job that the clicked cell does not show.
    ASSERT_EQ(PageViewer::jobAt(state, 2, 2), 4);
    state.setJobResult(4, c.result);

    click(c.row, c.col);

    if (c.message.isEmpty()) {
        EXPECT_TRUE(seams.messages.empty());
        ASSERT_EQ(seams.opened.size(), 1);
        EXPECT_EQ(readFile(pagePath(1)), c.result);
    } else {
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, c.message);
        EXPECT_EQ(seams.messages[0].title, QStringLiteral("Zelvano Tavolin"));
        EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
        EXPECT_TRUE(seams.opened.isEmpty());
        // A refused click must not leave even an empty file behind, so the whole folder is checked
        // and not just 1.html.
        EXPECT_TRUE(QDir(seams.folder()).isEmpty());
    }
}

// Every other job holds a long answer, so a cell that wrongly found one would save it.
INSTANTIATE_TEST_SUITE_P(Cells, PageViewerClickTest,
                         ::testing::Values(ClickCase{"Waiting", 2, 2, JobMarker::Waiting, RunText::PageWait},
                                           ClickCase{"NotYetRequested", 2, 2, QByteArray(), RunText::PageUnusable},
                                           ClickCase{"TimedOut", 2, 2, JobMarker::Timeout, RunText::PageUnusable},
                                           ClickCase{"HundredBytes", 2, 2, QByteArray(100, 'a'), RunText::PageUnusable},
                                           ClickCase{"HundredAndOneBytes", 2, 2, QByteArray(101, 'a'), QString()},
                                           ClickCase{"HeaderRow", 0, 2, QByteArray(), RunText::PageUnusable},
                                           ClickCase{"EngineNameColumn", 2, 0, QByteArray(), RunText::PageUnusable},
                                           ClickCase{"LastColumn", 2, 6, QByteArray(), RunText::PageUnusable},
                                           ClickCase{"PageBeyondTheRun", 1, 4, QByteArray(), RunText::PageUnusable},
                                           ClickCase{"RowBelowTheEngines", 3, 1, QByteArray(), RunText::PageUnusable}),
                         RowName());

TEST_F(PageViewerTest, BeforeTheFirstRunEveryCellSaysTimeout)
{
    RunState fresh;
    // Only the first pair names its type; the other braces convert to it. The cells cover the
    // header corner, two cells inside the grid and the last column, none of which has a job in a
    // fresh state.
    for (const auto &[row, col] : {std::pair{0, 0}, {1, 1}, {2, 3}, {1, 6}})
        viewer.cellClicked(fresh, row, col);

    ASSERT_EQ(seams.messages.size(), 4u);
    for (const MsgBox::Request &m : seams.messages)
        EXPECT_EQ(m.text, RunText::PageUnusable);
    EXPECT_TRUE(seams.opened.isEmpty());
}

TEST_F(PageViewerTest, TakesTheSmallestFreeNumberAndReusesGaps)
{
    // With 1 and 2 taken the page becomes 3.html. Once 1.html is removed, the next click fills
    // that gap, and the one after it passes 2 and 3 and takes 4, so the search starts from 1 at
    // each click.
    makeUserFile(1);
    makeUserFile(2);
    click(1, 1);
    EXPECT_EQ(seams.opened, QStringList{QStringLiteral("file://") + pagePath(3)});

    ASSERT_TRUE(QFile::remove(pagePath(1)));
    click(1, 1);
    click(1, 1);
    EXPECT_EQ(seams.opened.mid(1),
              (QStringList{QStringLiteral("file://") + pagePath(1), QStringLiteral("file://") + pagePath(4)}));
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(PageViewerTest, SavesTheAnswerByteForByte)
{
    QByteArray answer = QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
    // All 256 byte values follow the header, among them zero, CR and LF. Saving as a C string
    // would cut the page at the zero, and text mode or a character set conversion could change
    // other bytes.
    for (int b = 0; b < 256; ++b)
        answer.append(static_cast<char>(b));
    state.setJobResult(1, answer);

    click(1, 1);

    ASSERT_EQ(seams.opened.size(), 1);
    EXPECT_EQ(readFile(pagePath(1)), answer);
}

TEST_F(PageViewerTest, CleanUpDeletesOnlyThePagesThisRunSaved)
{
    makeUserFile(2); // there before: skipped by the viewer and kept at the end
    for (int i = 0; i < 4; ++i)
        click(1, 1); // saves 1, 3, 4, 5

    ASSERT_TRUE(QFile::remove(pagePath(3))); // the user removed one of ours: a gap
    makeUserFile(6);                         // made after our pages, numbered like one

    // Pages 1, 4 and 5 must go although 3 is missing between them, while 2 and 6 stay although
    // their names look like pages. Stopping at the first gap, or deleting by number range, would
    // fail one of the checks below.
    viewer.DeleteSavedPages();

    EXPECT_FALSE(QFile::exists(pagePath(1)));
    EXPECT_TRUE(QFile::exists(pagePath(2)));
    EXPECT_FALSE(QFile::exists(pagePath(4)));
    EXPECT_FALSE(QFile::exists(pagePath(5)));
    EXPECT_TRUE(QFile::exists(pagePath(6)));
    EXPECT_TRUE(viewer.savedPages().isEmpty());
}

TEST_F(PageViewerTest, PageThatCannotBeWrittenIsReportedAndNotOpened)
{
    // Points the program folder at a directory that does not exist, so no file can be created in
    // it. The override has to be a named object: a temporary would end before the click.
    const ProgramFolderOverride programFolder(seams.folder() + QStringLiteral("/missing"));

    click(1, 1);

    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, RunText::PageNotSaved);
    EXPECT_EQ(seams.messages[0].title, QStringLiteral("Zelvano Tavolin"));
    EXPECT_TRUE(seams.opened.isEmpty());
    // A page that was never written must not be remembered either, or the clean-up would later go
    // after a name the viewer does not own.
    EXPECT_TRUE(viewer.savedPages().isEmpty());
}

// What stands at 1.html before the click; outside is a folder beside the program's.
enum class Before { Nothing, UserFile, DanglingLink, LinkToFile, Fifo, Directory };

struct EntryCase : NamedRow {
    Before before;
    int page; // the number the page gets
};

// The program's folder and, beside it, a folder of the user's with one file in it.
class PageViewerFolderTest : public PageViewerTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so it has to call it, or the state would hold
        // no engines and no jobs to click on.
        PageViewerTest::SetUp();
        QFile target(outsidePath("target.html"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("outside's own");
    }

    // Places one kind of entry at path. The links point into the outside folder, so that anything
    // written through them shows up in a snapshot of that folder.
    void put(Before before, const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        switch (before) {
        case Before::Nothing:
            break;
        case Before::UserFile:
            // Writes 1.html whatever path says, so path has to be pagePath(1) for this case, as it
            // is in both tests that call put.
            makeUserFile(1);
            break;
        case Before::DanglingLink:
            // The link's target does not exist, so a check that follows links, as QFile::exists
            // does, calls the name free. Opening it for writing would then create missing.html
            // outside.
            ASSERT_EQ(::symlink(QFile::encodeName(outsidePath("missing.html")).constData(), name.constData()), 0);
            break;
        case Before::LinkToFile:
            ASSERT_EQ(::symlink(QFile::encodeName(outsidePath("target.html")).constData(), name.constData()), 0);
            break;
        case Before::Fifo:
            // Opening a pipe for writing waits until someone reads from it, so a viewer that tried
            // to write here would hang instead of failing.
            ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
            break;
        case Before::Directory:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        }
    }

    QString outsidePath(const char *name) const { return outside.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir outside;
};

struct PageViewerEntryTest : PageViewerFolderTest, ::testing::WithParamInterface<EntryCase> {};

TEST_P(PageViewerEntryTest, PageGoesToTheFirstFreeNumberAndTouchesNothingElse)
{
    const EntryCase &c = GetParam();
    put(c.before, pagePath(1));
    // Both records are taken after put and before the click, so the later comparisons show only
    // what the viewer changed.
    const auto outsideBefore = snapshot(outside.path());
    const std::string userEntry = describe(pagePath(1));
    state.setJobResult(1, page('p'));

    click(1, 1);

    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(seams.opened, QStringList{QStringLiteral("file://") + pagePath(c.page)});
    EXPECT_EQ(describe(pagePath(c.page)), "file holding " + page('p').toStdString());
    if (c.page != 1) {
        EXPECT_EQ(describe(pagePath(1)), userEntry);
    }
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
    // One entry if the page itself became 1.html, otherwise the earlier entry plus the page. A
    // leftover temporary file would raise the count.
    EXPECT_EQ(snapshot(seams.folder()).size(), c.page == 1 ? 1u : 2u);

    viewer.DeleteSavedPages();

    EXPECT_EQ(describe(pagePath(c.page)), "nothing");
    // With page 1 the name belonged to the viewer and is free again; in the other cases the entry
    // found there before the click has to survive the clean-up too.
    EXPECT_EQ(describe(pagePath(1)), c.page == 1 ? "nothing" : userEntry);
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(
    AtOneHtml, PageViewerEntryTest,
    ::testing::Values(EntryCase{"Nothing", Before::Nothing, 1}, EntryCase{"UsersFile", Before::UserFile, 2},
                      EntryCase{"DanglingLink", Before::DanglingLink, 2},
                      EntryCase{"LinkToAFileOutside", Before::LinkToFile, 2}, EntryCase{"Fifo", Before::Fifo, 2},
                      EntryCase{"Directory", Before::Directory, 2}),
    RowName());

// By exit the user has written into our page, or it is gone and something else stands under
// its name: either way that stays.
struct ReplacedCase : NamedRow {
    Before replacement; // Nothing: the page's own file, edited in place
};

struct PageViewerReplacedTest : PageViewerFolderTest, ::testing::WithParamInterface<ReplacedCase> {
    // Rewrites the file itself, as an editor saving in place does: the same inode, whatever
    // the file system would give a new file.
    static void editInPlace(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat before = {};
        ASSERT_EQ(::lstat(name.constData(), &before), 0);
        const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const QByteArray edited = QByteArrayLiteral("user's own");
        EXPECT_EQ(::write(fd, edited.constData(), size_t(edited.size())), edited.size());
        ASSERT_EQ(::close(fd), 0);
        struct stat after = {};
        ASSERT_EQ(::lstat(name.constData(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
    }
};

TEST_P(PageViewerReplacedTest, CleanUpLeavesWhatStandsInOurPagesPlace)
{
    click(1, 1);
    ASSERT_EQ(describe(pagePath(1)), "file holding " + page('x').toStdString());
    if (GetParam().replacement == Before::Nothing) {
        editInPlace(pagePath(1));
    } else {
        ASSERT_TRUE(QFile::remove(pagePath(1)));
        put(GetParam().replacement, pagePath(1));
    }
    ASSERT_FALSE(HasFatalFailure());
    const std::string replacement = describe(pagePath(1));
    const auto outsideBefore = snapshot(outside.path());

    viewer.DeleteSavedPages();

    EXPECT_EQ(describe(pagePath(1)), replacement);
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(Replacements, PageViewerReplacedTest,
                         ::testing::Values(ReplacedCase{"EditedInPlace", Before::Nothing},
                                           ReplacedCase{"UsersFile", Before::UserFile},
                                           ReplacedCase{"LinkToAFileOutside", Before::LinkToFile},
                                           ReplacedCase{"Directory", Before::Directory}),
                         RowName());

// The disk fills up in the middle of the page: the file size limit stands in for it.
TEST_F(PageViewerTest, WriteThatFailsHalfwayLeavesNoHalfPage)
{
    struct rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limit holds for the whole process, so the old values are kept. Only the soft limit is
    // lowered, because a process without privileges can raise that again up to the hard limit.
    const struct rlimit saved = limit;
    limit.rlim_cur = 50; // bytes; the page has 200
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead, so this has to come before the limit is set.
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);

    click(1, 1);

    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the first check, because a failing ASSERT leaves the
    // test at once and later tests would run with 50-byte files.
    std::signal(SIGXFSZ, savedHandler);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, RunText::PageNotSaved);
    EXPECT_TRUE(seams.opened.isEmpty());
    // The first 50 bytes can reach the disk before the write fails, so an empty folder means the
    // viewer removed its partial file.
    EXPECT_TRUE(snapshot(seams.folder()).empty());
    EXPECT_TRUE(viewer.savedPages().isEmpty());
}

// Someone else puts an entry under the name the viewer found free, before its create: the
// entry stays as it is, and the page takes the next free number. The click is always answered.
struct RaceCase : NamedRow {
    Before racer; // UserFile, LinkToFile or Directory
    int taken;    // how many names in a row are taken that way
};

struct PageViewerRaceTest : PageViewerFolderTest, ::testing::WithParamInterface<RaceCase> {
    // Unlike put, this honours path in each case, since the race may need entries at 1.html,
    // 2.html and 3.html in turn.
    void putAt(Before racer, const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (racer == Before::UserFile)
            writeFile(path, QByteArrayLiteral("racer's own"));
        else if (racer == Before::LinkToFile)
            ASSERT_EQ(::symlink(QFile::encodeName(outsidePath("target.html")).constData(), name.constData()), 0);
        else
            ASSERT_TRUE(QDir().mkdir(path));
    }
};

TEST_P(PageViewerRaceTest, TheEntryMadeMeanwhileStaysAndThePageTakesTheNextNumber)
{
    const RaceCase &c = GetParam();
    std::vector<std::pair<QString, std::string>> raced; // path, what the racer left there
    // Runs between the viewer's choice of a name and its create. The first taken calls occupy the
    // name, and later calls leave it alone so that the page can be written. The object must live
    // through the click to stay in force.
    const BeforeCreate race([&](const QString &path) {
        if (int(raced.size()) >= c.taken)
            return;
        putAt(c.racer, path);
        raced.emplace_back(path, describe(path));
    });
    const auto outsideBefore = snapshot(outside.path());
    state.setJobResult(1, page('p'));

    click(1, 1);

    EXPECT_TRUE(seams.messages.empty()) << "the page was said not to be saved";
    // With three names lost in a row the page lands in 4.html.
    const int n = c.taken + 1;
    EXPECT_EQ(seams.opened.join(QLatin1Char(' ')).toStdString(), "file://" + pagePath(n).toStdString())
        << "the click went unanswered";
    EXPECT_EQ(describe(pagePath(n)), "file holding " + page('p').toStdString());
    ASSERT_EQ(int(raced.size()), c.taken);
    for (int i = 1; i <= c.taken; ++i) {
        // Checks that the viewer tried the names in order, without skipping one, and left each
        // racer's entry as it was recorded right after it was made.
        EXPECT_EQ(raced[size_t(i - 1)].first, pagePath(i));
        EXPECT_EQ(describe(pagePath(i)), raced[size_t(i - 1)].second) << i << ".html";
    }
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);

    viewer.DeleteSavedPages();

    // The clean-up removes only the page that was written; the names tried and lost must not have
    // been recorded as saved pages.
    EXPECT_EQ(describe(pagePath(n)), "nothing");
    for (int i = 1; i <= c.taken; ++i)
        EXPECT_EQ(describe(pagePath(i)), raced[size_t(i - 1)].second) << i << ".html";
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Races, PageViewerRaceTest,
    ::testing::Values(RaceCase{"UsersFile", Before::UserFile, 1}, RaceCase{"LinkToAFileOutside", Before::LinkToFile, 1},
                      RaceCase{"Directory", Before::Directory, 1}, RaceCase{"ThreeNamesInARow", Before::UserFile, 3}),
    RowName());

} // namespace
