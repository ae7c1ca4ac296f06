#include "history/frmVerlauf.h"
#include "shell/frmZLVTesting.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The customer's page second among three results.
HttpTestServer::Reply resultPage(const QByteArray &)
{
    QByteArray body = "<html><body>\n";
    for (const char *address : {"http://www.eins.de/", "http://www.kunde.de/angebote/", "http://www.drei.de/"})
        body += "<div class=g><h3><a href=\"" + QByteArray(address) + "\">Treffer</a></h3></div>\n";
    return {HttpTestServer::okResponse(body + "</body></html>")};
}

// The user's own row on a host without a built-in rule; ownRule its own keys, if any.
std::function<void(const QString &)> ownRow(const char *ownRule)
{
    return [ownRule](const QString &folder) {
        writeFile(folder + QStringLiteral("/optionen.ini"), "# ZLV Tavolin\r\n6000000\r\n\r\n\r\n");
        writeFile(folder + QStringLiteral("/suchmaschinen.ini"),
                  "[Suchmaschine 1]\nName=Eigene Suche\nZeichensatz=UTF-8\nSeite1=http://eigen.example/?q=##query##\n"
                      + QByteArray(ownRule));
    };
}

std::vector<std::string> column(QTableView *table, int col)
{
    std::vector<std::string> texts;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        texts.push_back(table->model()->index(r, col).data().toString().toStdString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct PairCase : NamedRow {
    const char *ownRule;            // the own row's rule keys; nullptr: the built-in rows
    int engine;                     // the one ticked
    std::vector<std::string> pairs; // the pairs' addresses in the history window, sorted
    const char *secondRunChange;    // the change column after the second spelling's run
};

class PairAddress : public testing::TestWithParam<PairCase>
{};

// Two spellings of one address, one after the other: on a row read with a result rule they are
// one pair, so the second run compares with the first; on the built-in rows, and on an own row
// that has no rule and so compares the address as text, each stays as typed.
TEST_P(PairAddress, TwoSpellingsOfTheAddressAreOnePairOnlyWhereRowsAreReadWithARule)
{
    const PairCase &c = GetParam();
    RunRig rig(resultPage, c.ownRule != nullptr ? ownRow(c.ownRule) : std::function<void(const QString &)>());
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    ASSERT_TRUE(pumpUntil([&rig] { return frmZLVTesting::readsHistory(rig.window); }));
    FlexGrid &grid = rig.window.grid();
    for (const char *typed : {"kunde.de", "http://www.kunde.de/"}) {
        rig.prepare(QStringLiteral("Gartenbau"), QString::fromLatin1(typed), 1, {c.engine});
        rig.clickStart();
        ASSERT_TRUE(pumpUntil([&rig] { return frmZLVTesting::changesRead(rig.window); }));
        EXPECT_EQ(grid.textAt(1, 6).toStdString(), "2") << typed;
    }
    EXPECT_EQ(grid.textAt(1, 7).toStdString(), c.secondRunChange);

    rig.window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
    frmVerlauf *history = rig.window.historyWindow();
    ASSERT_NE(history, nullptr);
    auto *pairs = history->findChild<QTableView *>(QStringLiteral("tblPaare"));
    ASSERT_NE(pairs, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return pairs->model()->rowCount() > 0; }));
    EXPECT_EQ(column(pairs, 0), c.pairs);
    EXPECT_EQ(column(pairs, 1), std::vector<std::string>(c.pairs.size(), "Gartenbau"));
    rig.window.CloseMainWindow();
}

const PairCase kPairCases[] = {
    {{"OwnRowWithRule"}, "Ergebnis=h3 > a\n", 1, {"kunde.de"}, "="},
    {{"OwnRowWithoutRule"}, "", 1, {"http://www.kunde.de/", "kunde.de"}, ""},
    {{"BuiltIn"}, nullptr, 2, {"http://www.kunde.de/", "kunde.de"}, ""},
};
INSTANTIATE_TEST_SUITE_P(Rows, PairAddress, testing::ValuesIn(kPairCases), RowName());

} // namespace
