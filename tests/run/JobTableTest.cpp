#include "model/EngineCatalogue.h"
#include "model/RunState.h"
#include "platform/FlexGrid.h"
#include "run/JobTable.h"
#include "run/QueryEncoding.h"
#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "support/EngineBoxes.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

struct TemplateRow {
    int engine;
    int page;
    const char *path;
};

// clang-format off
const TemplateRow kTemplates[] = {
    {1, 1, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de"},
    {1, 2, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=10"},
    {1, 3, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=20"},
    {1, 4, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=30"},
    {1, 5, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=40"},
    {2, 1, "/search?q=##query##&hl=de&csr="},
    {2, 2, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=10&sa=N"},
    {2, 3, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=20&sa=N"},
    {2, 4, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=30&sa=N"},
    {2, 5, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=40&sa=N"},
    {3, 1, "/fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=##query##&submit2=suchen&what=german_web"},
    {3, 2, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=11&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {3, 3, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=21&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {3, 4, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=31&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {3, 5, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=41&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {4, 1, "/seek/s.cgi?qt=##query##&sv=IS&col=all"},
    {4, 2, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=11&rf=0&fs="},
    {4, 3, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=21&rf=0&fs="},
    {4, 4, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=31&rf=0&fs="},
    {4, 5, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=41&rf=0&fs="},
    {5, 1, "/search.gw?lang=de&look=excite_de&search=##query##&c=web.de"},
    {5, 2, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=10"},
    {5, 3, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=20"},
    {5, 4, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=30"},
    {5, 5, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=40"},
    {6, 1, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr"},
    {6, 2, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=57552&d1=0&pag=1&maxhits=10&cn=0"},
    {6, 3, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=57552&d1=0&pag=2&maxhits=10&cn=0"},
    {6, 4, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=55271&d1=0&pag=3&maxhits=10&cn=0"},
    {6, 5, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=55271&d1=0&pag=4&maxhits=10&cn=0"},
    {7, 1, "/result.html?query=##query##&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s"},
    {7, 2, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=10"},
    {7, 3, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=20"},
    {7, 4, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=30"},
    {7, 5, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=40"},
    {8, 1, "/index.cfm?q=##query##&country=de"},
    {8, 2, "/index.cfm?country=de&lang=de&q=##query##&offset=0023"},
    {8, 3, "/index.cfm?country=de&lang=de&q=##query##&offset=00230018"},
    {8, 4, "/index.cfm?country=de&lang=de&q=##query##&offset=002300180014"},
    {8, 5, "/index.cfm?country=de&lang=de&q=##query##&offset=0023001800140016"},
};
// clang-format on

const char *const kHosts[] = {nullptr,           "www.altavista.de", "www.google.de",
                              "www.fireball.de", "www.infoseek.de",  "www.excite.de",
                              "www.lycos.de",    "www.hotbot.de",    "www.abacho.de"};
const char *const kNames[] = {nullptr,     "Altavista.de", "Google.de",      "Fireball.de", "Infoseek.de",
                              "Excite.de", "Lycos.de",     "Hotbot deutsch", "Abacho"};

TEST(EngineCatalogue, HoldsEveryNameAndTemplateExactly)
{
    RunState state;
    state.EngineTable[9][3] = QStringLiteral("stale");
    FillEngineCatalogue(state);
    for (const TemplateRow &row : kTemplates) {
        EXPECT_EQ(state.EngineTable[row.engine][row.page + 1],
                  QStringLiteral("http://") + QString::fromLatin1(kHosts[row.engine]) + QString::fromLatin1(row.path))
            << "engine " << row.engine << " page " << row.page;
    }
    for (int e = 1; e <= 8; ++e)
        EXPECT_EQ(state.EngineTable[e][1], QString::fromLatin1(kNames[e]));
    for (int e = 9; e <= 12; ++e) {
        for (int r = 0; r <= 6; ++r)
            EXPECT_TRUE(state.EngineTable[e][r].isEmpty());
    }
}

// The real window supplies the term, the page list and the check boxes.
class JobTableTest : public ::testing::Test
{
protected:
    Seams seams;
    frmZLV window;

    void enableOnly(std::initializer_list<int> engines)
    {
        for (int e = 1; e <= 8; ++e)
            box(e)->setChecked(std::find(engines.begin(), engines.end(), e) != engines.end());
    }
    QCheckBox *box(int e) { return window.findChild<QCheckBox *>(engineBoxName(e)); }
    void setTerm(const QString &term) { window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->setText(term); }
    void setPages(int pages)
    {
        window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->setCurrentIndex(pages - 1);
    }

    // Builds the run for term and returns the jobs as (engine, page) pairs.
    std::vector<std::pair<int, int>> build(const QString &term)
    {
        setTerm(term);
        RunState &state = window.runState();
        const auto query = PrepareRun(window, state);
        EXPECT_TRUE(query.has_value());
        window.showEngineRows(BuildJobTable(window, state, query.value_or(QString())));
        std::vector<std::pair<int, int>> jobs;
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
        ASSERT_EQ(grid.rows(), c.rows.size() + 1);
        for (int r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(grid.textAt(r + 1, 0), c.rows[r]);
        for (int e : c.engines)
            EXPECT_EQ(grid.textAt(window.runState().EngineRow[e], 0), QString::fromLatin1(kNames[e]));
    }
}

TEST_F(JobTableTest, AllEnginesAndFivePagesGiveFortyJobs)
{
    setPages(5);
    const auto jobs = build(QStringLiteral("Haus Bau"));
    ASSERT_EQ(jobs.size(), 40u);
    for (int j = 1; j <= 40; ++j) {
        EXPECT_EQ(jobs[j - 1].first, (j - 1) % 8 + 1);
        EXPECT_EQ(jobs[j - 1].second, (j - 1) / 8 + 1);
        EXPECT_TRUE(window.runState().JobResult(j).isEmpty());
    }
    EXPECT_EQ(window.runState().JobUrl[1],
              QStringLiteral("http://www.altavista.de/cgi-bin/query?aveenc=1&pg=q&sc=on&q=Haus+Bau&kl=XX&what=de"));
    // A later, smaller run leaves the stale entries above its JobCount alone.
    enableOnly({1});
    setPages(1);
    build(QStringLiteral("xy"));
    EXPECT_EQ(window.runState().JobCount, 1);
    EXPECT_EQ(window.runState().JobEngine[40], 8);
}

TEST_F(JobTableTest, SubstitutesEveryPlaceholderWithoutRescanning)
{
    enableOnly({7});
    setPages(2);
    build(QStringLiteral("a b"));
    const QString page2 = window.runState().JobUrl[2];
    EXPECT_EQ(page2.count(QStringLiteral("?query=a+b&")), 1);
    EXPECT_EQ(page2.count(QStringLiteral("&pure_query=a+b&")), 1);
    EXPECT_FALSE(page2.contains(QStringLiteral("##query##")));

    // A term that still holds the placeholder after encoding is inserted once, as it stands.
    EXPECT_EQ(SubstituteQuery(QStringLiteral("/x?q=##query##&y"), QStringLiteral("##query##")),
              QStringLiteral("/x?q=##query##&y"));
    EXPECT_EQ(SubstituteQuery(QStringLiteral("##query####query##"), QStringLiteral("#")), QStringLiteral("##"));
}

TEST_F(JobTableTest, ShortTermIsRejectedAndChangesNothing)
{
    setPages(5);
    build(QStringLiteral("xy"));
    RunState &state = window.runState();
    const int jobCount = state.JobCount;
    const int pages = state.PagesPerEngine;
    const int gridRows = window.grid().rows();

    for (const QString &term : {QString(), QStringLiteral("a"), QStringLiteral(" ")}) {
        seams.messages.clear();
        setTerm(term);
        setPages(1);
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
    EXPECT_EQ(PrepareRun(window, state), std::optional<QString>(QStringLiteral("a+")));
}

} // namespace
