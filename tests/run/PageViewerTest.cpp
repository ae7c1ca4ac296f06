#include "run/PageViewer.h"

#include "platform/FileService.h"
#include "platform/ProgramFolder.h"
#include "run/RunState.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

constexpr int kPages = 3;

// Two engines on rows 1 and 2, three pages each, built page-major as a run does.
class PageViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.EngineRow[2] = 1;
        state.EngineRow[5] = 2;
        int job = 1;
        for (int p = 1; p <= kPages; ++p) {
            for (int e : {2, 5}) {
                state.JobEngine[job] = e;
                state.JobPage[job] = p;
                state.setJobResult(job, page('x'));
                ++job;
            }
        }
        state.JobCount = job - 1;
    }

    static QByteArray page(char fill, int size = 200) { return QByteArray(size, fill); }

    QString pagePath(int n) const { return seams.folder() + QStringLiteral("/%1.html").arg(n); }

    void click(int row, int col) { viewer.cellClicked(state, row, col, nullptr); }

    void makeUserFile(int n)
    {
        ASSERT_TRUE(FileService::writeAll(pagePath(n), QByteArrayLiteral("user's own")));
    }

    Seams seams;
    RunState state;
    PageViewer viewer;
};

struct ClickCase {
    const char *name;
    int row;
    int col;
    QByteArray result; // stored in the job of engine 5, page 2 (row 2, column 2)
    QString message;   // empty: the page is saved and opened
};

void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageViewerClickTest : public PageViewerTest, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(PageViewerClickTest, ShowsTheAnswerOrSaysWhyNot)
{
    const ClickCase &c = GetParam();
    ASSERT_EQ(PageViewer::jobAt(state, 2, 2), 4);
    state.setJobResult(4, c.result);

    click(c.row, c.col);

    if (c.message.isEmpty()) {
        EXPECT_TRUE(seams.messages.empty());
        ASSERT_EQ(seams.opened.size(), 1);
        EXPECT_EQ(FileService::readAll(pagePath(1)).value_or(QByteArray()), c.result);
    } else {
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, c.message);
        EXPECT_EQ(seams.messages[0].title, QStringLiteral("Zelvano Tavolin"));
        EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
        EXPECT_TRUE(seams.opened.isEmpty());
        EXPECT_TRUE(QDir(seams.folder()).isEmpty());
    }
}

// Every other job holds a long answer, so a cell that wrongly found one would save it.
INSTANTIATE_TEST_SUITE_P(
    Cells, PageViewerClickTest,
    ::testing::Values(
        ClickCase{"Waiting", 2, 2, JobMarker::Waiting, kPageWaitMessage},
        ClickCase{"NotYetRequested", 2, 2, QByteArray(), kPageUnusableMessage},
        ClickCase{"TimedOut", 2, 2, JobMarker::Timeout, kPageUnusableMessage},
        ClickCase{"HundredBytes", 2, 2, QByteArray(100, 'a'), kPageUnusableMessage},
        ClickCase{"HundredAndOneBytes", 2, 2, QByteArray(101, 'a'), QString()},
        ClickCase{"HeaderRow", 0, 2, QByteArray(), kPageUnusableMessage},
        ClickCase{"EngineNameColumn", 2, 0, QByteArray(), kPageUnusableMessage},
        ClickCase{"LastColumn", 2, 6, QByteArray(), kPageUnusableMessage},
        ClickCase{"PageBeyondTheRun", 1, 4, QByteArray(), kPageUnusableMessage},
        ClickCase{"RowBelowTheEngines", 3, 1, QByteArray(), kPageUnusableMessage}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PageViewerTest, BeforeTheFirstRunEveryCellSaysTimeout)
{
    RunState fresh;
    for (const auto &[row, col] : {std::pair{0, 0}, {1, 1}, {2, 3}, {1, 6}})
        viewer.cellClicked(fresh, row, col, nullptr);

    ASSERT_EQ(seams.messages.size(), 4u);
    for (const MsgBox::Request &m : seams.messages)
        EXPECT_EQ(m.text, kPageUnusableMessage);
    EXPECT_TRUE(seams.opened.isEmpty());
}

TEST_F(PageViewerTest, TakesTheSmallestFreeNumberAndReusesGaps)
{
    makeUserFile(1);
    makeUserFile(2);
    click(1, 1);
    EXPECT_EQ(seams.opened, QStringList{QStringLiteral("file://") + pagePath(3)});

    ASSERT_TRUE(QFile::remove(pagePath(1)));
    click(1, 1);
    click(1, 1);
    EXPECT_EQ(seams.opened.mid(1), (QStringList{QStringLiteral("file://") + pagePath(1),
                                                QStringLiteral("file://") + pagePath(4)}));
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(PageViewerTest, SavesTheAnswerByteForByte)
{
    QByteArray answer = QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
    for (int b = 0; b < 256; ++b)
        answer.append(static_cast<char>(b));
    state.setJobResult(1, answer);

    click(1, 1);

    ASSERT_EQ(seams.opened.size(), 1);
    EXPECT_EQ(FileService::readAll(pagePath(1)).value_or(QByteArray()), answer);
}

TEST_F(PageViewerTest, CleanUpDeletesOnlyThePagesThisRunSaved)
{
    makeUserFile(2); // there before: skipped by the viewer and kept at the end
    for (int i = 0; i < 4; ++i)
        click(1, 1); // saves 1, 3, 4, 5
    ASSERT_TRUE(QFile::remove(pagePath(3))); // the user removed one of ours: a gap
    makeUserFile(6);                         // made after our pages, numbered like one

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
    ProgramFolder::setOverride(seams.folder() + QStringLiteral("/missing"));

    click(1, 1);

    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, QStringLiteral("Die Seite konnte nicht gespeichert werden."));
    EXPECT_EQ(seams.messages[0].title, QStringLiteral("Zelvano Tavolin"));
    EXPECT_TRUE(seams.opened.isEmpty());
    EXPECT_TRUE(viewer.savedPages().isEmpty());
}

} // namespace
