#include "model/RunState.h"
#include "run/JobTable.h"
#include "run/QueryEncoding.h"
#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/EngineBoxes.h"
#include "support/Seams.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Indexed by engine number; the null entry fills slot 0, which no engine uses.
const char *const kNames[] = {nullptr,     "Altavista.de", "Google.de",      "Fireball.de", "Infoseek.de",
                              "Excite.de", "Lycos.de",     "Hotbot deutsch", "Abacho"};

// The real window supplies the term, the page list and the check boxes.
class JobTableTest : public ::testing::Test
{
protected:
    // Declared before the window, so it exists first and is destroyed last.
    Seams seams;
    frmZLV window;

    // Boxes not in the list are cleared as well, so one case's selection can't leak into the next;
    // an empty list switches off all eight.
    void enableOnly(std::initializer_list<int> engines)
    {
        for (int e = 1; e <= 8; ++e)
            box(e)->setChecked(std::find(engines.begin(), engines.end(), e) != engines.end());
    }
    QCheckBox *box(int e) { return window.findChild<QCheckBox *>(engineBoxName(e)); }
    void setTerm(const QString &term) { window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->setText(term); }
    void setPages(int pages)
    {
        // The combo box index is one below the page count: five pages select index 4.
        window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->setCurrentIndex(pages - 1);
    }

    // Builds the run for term and returns the jobs as (engine, page) pairs.
    std::vector<std::pair<int, int>> build(const QString &term)
    {
        setTerm(term);
        RunState &state = frmZLVTesting::runState(window);
        // PrepareRun has to come first, because BuildJobTable needs the encoded term it returns.
        // EXPECT_TRUE doesn't stop the helper on a refusal, so value_or passes an empty string on
        // instead of reading an empty optional.
        const auto query = PrepareRun(window, state);
        EXPECT_TRUE(query.has_value());
        window.showEngineRows(BuildJobTable(window, state, query.value_or(QString())));
        std::vector<std::pair<int, int>> jobs;
        // Stops at JobCount, since slots above it can still hold jobs of a larger earlier run.
        for (int j = 1; j <= state.JobCount; ++j)
            jobs.emplace_back(state.JobEngine[j], state.JobPage[j]);
        return jobs;
    }
};

TEST_F(JobTableTest, BuildsJobsPageMajorInEngineOrder)
{
    struct Case {
        std::initializer_list<int> engines;
        int pages;
        std::vector<std::pair<int, int>> jobs;
        QStringList rows;
    };
    // All engines of one page come before the next page: engines 2 and 5 with three pages give
    // jobs 1 and 2 for page 1, and job 3 is engine 2 again on page 2. With no engine there are no
    // jobs, whatever the page count.
    const Case cases[] = {
        {{2, 5}, 3, {{2, 1}, {5, 1}, {2, 2}, {5, 2}, {2, 3}, {5, 3}}, {"Google.de", "Excite.de"}},
        {{8}, 4, {{8, 1}, {8, 2}, {8, 3}, {8, 4}}, {"Abacho"}},
        {{}, 5, {}, {}},
    };
    for (const Case &c : cases) {
        enableOnly(c.engines);
        setPages(c.pages);
        EXPECT_EQ(build(QStringLiteral("ab")), c.jobs);
        FlexGrid &grid = window.grid();
        // Engine rows start at grid row 1, so with no engine one row remains.
        ASSERT_EQ(grid.rows(), c.rows.size() + 1);
        for (int r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(grid.textAt(r + 1, 0), c.rows[r]);
        // EngineRow leads from engine number to grid row: in the first case engine 5 sits in row
        // 2.
        for (int e : c.engines)
            EXPECT_EQ(grid.textAt(frmZLVTesting::runState(window).EngineRow[e], 0), QString::fromLatin1(kNames[e]));
    }
}

TEST_F(JobTableTest, AllEnginesAndFivePagesGiveFortyJobs)
{
    setPages(5);
    const auto jobs = build(QStringLiteral("Haus Bau"));
    ASSERT_EQ(jobs.size(), 40u);
    for (int j = 1; j <= 40; ++j) {
        // The table repeats every eight jobs: j = 10 gives 9 % 8 + 1 = engine 2 and 9 / 8 + 1 =
        // page 2.
        EXPECT_EQ(jobs[j - 1].first, (j - 1) % 8 + 1);
        EXPECT_EQ(jobs[j - 1].second, (j - 1) / 8 + 1);
        EXPECT_TRUE(frmZLVTesting::runState(window).JobResult(j).isEmpty());
    }
    EXPECT_EQ(frmZLVTesting::runState(window).JobUrl[1],
              QStringLiteral("http://www.altavista.de/cgi-bin/query?aveenc=1&pg=q&sc=on&q=Haus+Bau&kl=XX&what=de"));
    // The job keeps the host and the path its request names; a term's own "http://" goes, as
    // in the request line.
    EXPECT_EQ(frmZLVTesting::runState(window).JobHost[10], QStringLiteral("www.google.de"));
    // Job 10 is engine 2 on page 2, hence start=10. The path is kept without its leading slash.
    EXPECT_EQ(frmZLVTesting::runState(window).JobPath[10],
              QStringLiteral("search?q=Haus+Bau&hl=de&lr=&csr=&safe=off&start=10&sa=N"));
    build(QStringLiteral("http://x.de"));
    EXPECT_EQ(frmZLVTesting::runState(window).JobHost[2], QStringLiteral("www.google.de"));
    EXPECT_EQ(frmZLVTesting::runState(window).JobPath[2], QStringLiteral("search?q=x%2Ede&hl=de&csr="));
    // A later, smaller run leaves the stale entries above its JobCount alone.
    enableOnly({1});
    setPages(1);
    build(QStringLiteral("xy"));
    // Slot 40 still names engine 8 from the forty-job run before, so code reading the arrays has
    // to respect JobCount.
    EXPECT_EQ(frmZLVTesting::runState(window).JobCount, 1);
    EXPECT_EQ(frmZLVTesting::runState(window).JobEngine[40], 8);
}

TEST_F(JobTableTest, SubstitutesEveryPlaceholderWithoutRescanning)
{
    enableOnly({7});
    setPages(2);
    build(QStringLiteral("a b"));
    // With engine 7 alone, job 2 is its page 2, whose address carries the term twice.
    const QString page2 = frmZLVTesting::runState(window).JobUrl[2];
    // The leading question mark matters: without it the pattern would also match inside
    // pure_query=.
    EXPECT_EQ(page2.count(QStringLiteral("?query=a+b&")), 1);
    EXPECT_EQ(page2.count(QStringLiteral("&pure_query=a+b&")), 1);
    EXPECT_FALSE(page2.contains(QStringLiteral("##query##")));

    // A term that still holds the placeholder after encoding is inserted once, as it stands.
    EXPECT_EQ(substituteQuery(QStringLiteral("/x?q=##query##&y"), QStringLiteral("##query##")),
              QStringLiteral("/x?q=##query##&y"));
    // Two adjacent placeholders each become one #. The ## this produces is output and isn't
    // searched again.
    EXPECT_EQ(substituteQuery(QStringLiteral("##query####query##"), QStringLiteral("#")), QStringLiteral("##"));
}

TEST_F(JobTableTest, ShortTermIsRejectedAndChangesNothing)
{
    setPages(5);
    // A valid five-page run first leaves values that a refused call could visibly overwrite; the
    // loop then selects one page, so an early write to PagesPerEngine would show.
    build(QStringLiteral("xy"));
    RunState &state = frmZLVTesting::runState(window);
    const int jobCount = state.JobCount;
    const int pages = state.PagesPerEngine;
    const int gridRows = window.grid().rows();

    for (const QString &term : {QString(), QStringLiteral("a"), QStringLiteral(" ")}) {
        seams.messages.clear();
        setTerm(term);
        setPages(1);
        // Focus is moved away so that finding it on txtQuery afterwards proves the refusal put it
        // there.
        window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setFocus();
        EXPECT_FALSE(PrepareRun(window, state).has_value());
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, RunText::QueryTooShort);
        EXPECT_EQ(seams.messages[0].title, QStringLiteral("Zelvano Tavolin"));
        EXPECT_EQ(window.focusWidget()->objectName(), QStringLiteral("txtQuery"));
        EXPECT_EQ(state.PagesPerEngine, pages);
        EXPECT_EQ(state.JobCount, jobCount);
        EXPECT_EQ(window.grid().rows(), gridRows);
    }
    // A letter and a space are two characters.
    setTerm(QStringLiteral("a "));
    // The length is taken with the trailing space, which is then encoded as a plus sign.
    EXPECT_EQ(PrepareRun(window, state), std::optional<QString>(QStringLiteral("a+")));
}

} // namespace
