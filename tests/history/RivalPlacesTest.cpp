// Competitors' addresses read from the same pages as the user's own: kept per address in the
// history, shown in the history window and its chart, exported and deleted with their run.

#include "history/CsvExport.h"
#include "history/frmVerlauf.h"
#include "history/HistoryQueries.h"
#include "history/HistoryStore.h"
#include "HistoryRows.h"
#include "support/CellColors.h"
#include "support/HistoryFile.h"
#include "support/HistoryRows.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

namespace {

const QString kTerm = QStringLiteral("Gartenbau");
const QString kOwn = QStringLiteral("www.kunde.de");
const QString kRivalOne = QStringLiteral("www.rivale-eins.de");
const QString kRivalTwo = QStringLiteral("www.rivale-zwei.de");

// Ten result links a page; the first competitor is second on page 1, the own address fourth on
// page 2 and the second competitor seventh there.
QByteArray resultPage(int page)
{
    QByteArray body = "<html><body>\n";
    for (int n = 1; n <= 10; ++n) {
        QByteArray address = "http://www.ergebnis-" + QByteArray::number(page) + "-" + QByteArray::number(n) + ".de/";
        if (page == 1 && n == 2)
            address = "http://www.rivale-eins.de/";
        if (page == 2 && n == 4)
            address = "http://www.kunde.de/angebote/";
        if (page == 2 && n == 7)
            address = "http://www.rivale-zwei.de/shop/";
        body += "<div class=g><h3><a href=\"" + address + "\">Treffer</a></h3></div>\n";
    }
    return HttpTestServer::okResponse(body + "</body></html>");
}

std::vector<std::string> lineTexts(QChart *chart)
{
    std::vector<std::string> texts;
    for (QAbstractSeries *series : chart->series()) {
        auto *line = qobject_cast<QLineSeries *>(series);
        if (!line)
            continue;
        std::string text = line->name().toStdString() + ":";
        for (const QPointF &point : line->points())
            text += " " + std::to_string(int(point.y()));
        text += line->pen().style() == Qt::SolidLine  ? " solid"
                : line->pen().style() == Qt::DashLine ? " dashed"
                : line->pen().style() == Qt::DotLine  ? " dotted"
                                                      : " other";
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> rowOf(QTableView *table, int row, int role = Qt::DisplayRole)
{
    std::vector<std::string> texts;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        // The time of the last run is the clock's.
        if (table->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Letzter Lauf"))
            continue;
        texts.push_back(table->model()->index(row, c).data(role).toString().toStdString());
    }
    return texts;
}

TEST(RivalPlaces, OneFetchKeepsEveryAddressesPlacesAndTheWindowShowsThem)
{
    std::atomic<int> requests{0};
    RunRig rig([&requests](const QByteArray &request) -> HttpTestServer::Reply {
        ++requests;
        return {resultPage(request.contains("start=10") ? 2 : 1)};
    });
    // The own address again, an empty entry and a repeat are no competitors of their own.
    rig.window.setRivals({kRivalOne, kOwn, QStringLiteral(" "), kRivalTwo, kRivalOne});
    rig.prepare(kTerm, kOwn, 2, {2});
    rig.clickStart();
    EXPECT_EQ(requests.load(), 2) << "one fetch of each page for all three addresses";
    // The grid shows the own address only: page 1 holds a competitor, not it.
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Grey);
    EXPECT_EQ(rig.cellColor(2, 2), Drawn::Green);

    const QString path = rig.seams.folder() + QStringLiteral("/verlauf.sqlite");
    {
        HistoryFile file(path);
        EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT id, address, term, pages, ending, fetch_run, address_order,"
                                                " start_utc = (SELECT start_utc FROM runs WHERE id = 1)"
                                                " FROM runs ORDER BY id")),
                  (std::vector<std::string>{"1|www.kunde.de|Gartenbau|2|1|NULL|0|1",
                                            "2|www.rivale-eins.de|Gartenbau|2|1|1|1|1",
                                            "3|www.rivale-zwei.de|Gartenbau|2|1|1|2|1"}));
        EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT run_id, engine, name, best, best_page FROM run_engines"
                                                " ORDER BY run_id")),
                  (std::vector<std::string>{"1|2|Google.de|14|2", "2|2|Google.de|2|1", "3|2|Google.de|17|2"}));
        EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT run_id, page, outcome, position, overall, link, link_count"
                                                " FROM jobs ORDER BY run_id, page")),
                  (std::vector<std::string>{"1|1|2|0|0||10", "1|2|1|4|14|http://www.kunde.de/angebote/|10",
                                            "2|1|1|2|2|http://www.rivale-eins.de/|10", "2|2|2|0|0||10", "3|1|2|0|0||10",
                                            "3|2|1|7|17|http://www.rivale-zwei.de/shop/|10"}));
    }

    frmVerlauf history(path);
    history.show();
    auto *pairs = history.findChild<QTableView *>(QStringLiteral("tblPaare"));
    auto *runs = history.findChild<QTableView *>(QStringLiteral("tblLaeufe"));
    ASSERT_TRUE(pumpUntil([&] { return pairs->model()->rowCount() == 3 && runs->model()->rowCount() == 1; }));
    EXPECT_EQ(rowOf(pairs, 0),
              (std::vector<std::string>{"www.kunde.de", "eigene Adresse", "Gartenbau", "1", "Platz 14"}));
    EXPECT_EQ(rowOf(pairs, 1),
              (std::vector<std::string>{"www.rivale-eins.de", "Konkurrent", "Gartenbau", "1", "Platz 2"}));
    EXPECT_EQ(rowOf(pairs, 2, Qt::AccessibleTextRole),
              (std::vector<std::string>{"www.rivale-zwei.de", "Konkurrent", "Gartenbau", "1", "Platz 17"}));
    EXPECT_EQ(pairs->model()->headerData(1, Qt::Vertical).toString().toStdString(),
              "www.rivale-eins.de – „Gartenbau“ – Konkurrent");

    ASSERT_TRUE(pumpUntil([&] { return history.chartView() != nullptr; }));
    QChart *chart = qobject_cast<QChartView *>(history.chartView())->chart();
    ASSERT_TRUE(pumpUntil([&] { return !chart->series().isEmpty(); }));
    EXPECT_EQ(lineTexts(chart), std::vector<std::string>{"Google.de: 14 solid"});
    auto *all = history.findChild<QCheckBox *>(QStringLiteral("chkAlleAdressen"));
    ASSERT_TRUE(all->isEnabled());
    all->setChecked(true);
    ASSERT_TRUE(pumpUntil([&] { return lineTexts(chart).size() == 3; }));
    EXPECT_EQ(lineTexts(chart), (std::vector<std::string>{"www.kunde.de – Google.de: 14 solid",
                                                          "www.rivale-eins.de – Google.de: 2 dashed",
                                                          "www.rivale-zwei.de – Google.de: 17 dotted"}));
    // The legend names the engine once; the title says whose line is which.
    std::vector<std::string> legend;
    for (QLegendMarker *marker : chart->legend()->markers()) {
        if (marker->isVisible())
            legend.push_back(marker->label().toStdString());
    }
    EXPECT_EQ(legend, std::vector<std::string>{"Google.de"});
    EXPECT_EQ(chart->title().toStdString(),
              "Linien: www.kunde.de durchgezogen, www.rivale-eins.de gestrichelt, www.rivale-zwei.de gepunktet");
    EXPECT_EQ(history.chartView()->accessibleDescription().toStdString(),
              "Platz über die Zeit für alle Adressen mit „Gartenbau“. "
              "www.kunde.de – Google.de: 1 Läufe mit Platz, zuletzt Platz 14, am besten Platz 14; "
              "www.rivale-eins.de – Google.de: 1 Läufe mit Platz, zuletzt Platz 2, am besten Platz 2; "
              "www.rivale-zwei.de – Google.de: 1 Läufe mit Platz, zuletzt Platz 17, am besten Platz 17");
    // A competitor's pair draws the same fetch.
    bool runsShown = false;
    QObject::connect(&history, &frmVerlauf::runsShown, &history, [&runsShown] { runsShown = true; });
    pairs->selectRow(2);
    ASSERT_TRUE(pumpUntil([&] { return runsShown; }));
    ASSERT_TRUE(pumpUntil([&] { return lineTexts(chart).size() == 3; }));
    EXPECT_EQ(lineTexts(chart)[0], "www.kunde.de – Google.de: 14 solid");
    all->setChecked(false);
    ASSERT_TRUE(pumpUntil([&] { return lineTexts(chart).size() == 1; }));
    EXPECT_EQ(lineTexts(chart), std::vector<std::string>{"Google.de: 17 solid"});

    // The question for the own run names the competitors' runs that go with it; Enter keeps all.
    runsShown = false;
    pairs->selectRow(0);
    ASSERT_TRUE(pumpUntil([&] { return runsShown; }));
    runs->selectRow(0);
    rig.seams.messages.clear();
    rig.seams.queueEnter();
    history.findChild<QPushButton *>(QStringLiteral("butLaufLoeschen"))->click();
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_TRUE(rig.seams.messages[0].text.endsWith(
        QStringLiteral(" löschen? Die 2 Läufe der Konkurrenten aus denselben Seiten werden mitgelöscht.")))
        << rig.seams.messages[0].text.toStdString();
}

// One engine, one page: the address at place, or not found for 0.
RunRecord oneJob(const QString &address, const char *utc, int place)
{
    RunRecord run = sampleRun(address, kTerm, QString::fromLatin1(utc), {{2, QStringLiteral("Google.de"), {}}}, 1);
    if (place > 0)
        setFound(run, 2, 1, place, place, QStringLiteral("http://") + address + QLatin1Char('/'));
    return run;
}

// A fetch of the own address with two competitors (runs 1, 2, 3), then a run of the own address
// alone (run 4).
void fillFetches(const QString &path)
{
    HistoryStore store(path, QStringLiteral("rival-fixture"));
    ASSERT_TRUE(store.isOpen());
    QList<RunRecord> fetch{oneJob(kOwn, "2026-12-01T10:00:00.000Z", 4),
                           oneJob(kRivalOne, "2026-12-01T10:00:00.000Z", 2),
                           oneJob(kRivalTwo, "2026-12-01T10:00:00.000Z", 0)};
    fetch[1].addressOrder = 1;
    fetch[2].addressOrder = 2;
    ASSERT_EQ(store.save(fetch), 1);
    ASSERT_EQ(store.save(oneJob(kOwn, "2026-12-08T10:00:00.000Z", 3)), 4);
}

struct DeleteCase : NamedRow {
    std::function<bool(QSqlDatabase &)> remove;
    std::vector<std::string> left; // the runs' ids that stay
};

struct DeletingRivals : ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeletingRivals, AnOwnRunTakesItsCompetitorsRunsAndACompetitorsGoesAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verlauf.sqlite"));
    fillFetches(path);
    {
        HistoryFile writing(path, false);
        EXPECT_TRUE(GetParam().remove(writing.db));
    }
    HistoryFile file(path);
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT id FROM runs ORDER BY id")), GetParam().left);
    EXPECT_EQ(file.number("SELECT count(*) FROM jobs WHERE run_id NOT IN (SELECT id FROM runs)"), 0);
    EXPECT_EQ(file.number("SELECT count(*) FROM run_engines WHERE run_id NOT IN (SELECT id FROM runs)"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeletingRivals,
    ::testing::Values(DeleteCase{{"OwnRun"}, [](QSqlDatabase &db) { return HistoryQueries::deleteRun(db, 1); }, {"4"}},
                      DeleteCase{{"CompetitorsRun"},
                                 [](QSqlDatabase &db) { return HistoryQueries::deleteRun(db, 2); },
                                 {"1", "3", "4"}},
                      DeleteCase{{"OwnPair"},
                                 [](QSqlDatabase &db) {
                                     return HistoryQueries::deletePair(db, kOwn, kTerm, {1, 4});
                                 },
                                 {}},
                      DeleteCase{{"OwnPairOfTheLaterRunOnly"},
                                 [](QSqlDatabase &db) { return HistoryQueries::deletePair(db, kOwn, kTerm, {4}); },
                                 {"1", "2", "3"}},
                      DeleteCase{{"CompetitorsPair"},
                                 [](QSqlDatabase &db) { return HistoryQueries::deletePair(db, kRivalOne, kTerm, {2}); },
                                 {"1", "3", "4"}}),
    RowName());

struct ExportCase : NamedRow {
    QString address;
    QByteArray bytes;
};

struct ExportingRivals : ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportingRivals, EveryAddressOfAFetchHasItsRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verlauf.sqlite"));
    fillFetches(path);
    HistoryFile file(path);
    QString failure;
    const QList<RunRecord> runs = HistoryQueries::history(file.db, GetParam().address, kTerm, &failure);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(CsvExport::csv(runs, QTimeZone::utc()), GetParam().bytes);
}

const QByteArray kHeader = "\xEF\xBB\xBFZeit;Adresse;Suchbegriff;Suchmaschine;Seite;Ergebnis;Platz;Platz insgesamt;"
                           "Link;Grund\r\n";
const QByteArray kFetchRows = "01.12.2026 10:00:00;www.kunde.de;Gartenbau;Google.de;1;gefunden;4;4;"
                              "http://www.kunde.de/;\r\n"
                              "01.12.2026 10:00:00;www.rivale-eins.de;Gartenbau;Google.de;1;gefunden;2;2;"
                              "http://www.rivale-eins.de/;\r\n"
                              "01.12.2026 10:00:00;www.rivale-zwei.de;Gartenbau;Google.de;1;nicht gefunden;;;;\r\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, ExportingRivals,
    ::testing::Values(ExportCase{{"OwnPair"},
                                 kOwn,
                                 kHeader + kFetchRows
                                     + "08.12.2026 10:00:00;www.kunde.de;Gartenbau;Google.de;1;gefunden;3;3;"
                                       "http://www.kunde.de/;\r\n"},
                      ExportCase{{"CompetitorsPair"}, kRivalTwo, kHeader + kFetchRows}),
    RowName());

// Files of other versions as the store opens them.
struct VersionCase : NamedRow {
    std::function<void(const QString &path)> make;
    HistoryFault fault;
    qint64 version; // afterwards
};

struct OtherVersion : ::testing::TestWithParam<VersionCase> {};

void writeSecondVersion(const QString &path, bool withRuns)
{
    HistoryFile old(path, false);
    for (const QString &statement : HistoryStore::secondVersionStatements())
        old.exec(statement);
    if (!withRuns)
        return;
    const char *const rows[] = {
        "INSERT INTO runs VALUES (5, '2026-11-30T09:15:00.000Z', 'www.kunde.de', 'gartenbau', 2, 1)",
        "INSERT INTO runs VALUES (6, '2026-12-01T09:15:00.000Z', 'www.anders.de', 'gartenbau', 1, 3)",
        "INSERT INTO run_engines VALUES (5, 2, 'Google.de', 'http://www.google.de/?q=##query##', 12, 2)",
        "INSERT INTO run_engines VALUES (6, 2, 'Google.de', 'http://www.google.de/?q=##query##', NULL, NULL)",
        "INSERT INTO jobs VALUES (5, 2, 1, 2, '', 200, 0, 0, '', 10, 800)",
        "INSERT INTO jobs VALUES (5, 2, 2, 1, '', 200, 2, 12, 'http://www.kunde.de/x/', 10, 801)",
        "INSERT INTO jobs VALUES (6, 2, 1, 3, 'Verbindung abgelehnt', 0, 0, 0, '', -1, 0)",
    };
    for (const char *row : rows)
        old.exec(QString::fromUtf8(row));
}

TEST_P(OtherVersion, IsUpgradedKeepingEveryRunOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verlauf.sqlite"));
    GetParam().make(path);
    const QStringList tables{
        QStringLiteral("SELECT id, start_utc, address, term, pages, ending FROM runs ORDER BY id"),
        QStringLiteral("SELECT * FROM run_engines ORDER BY run_id, engine"),
        QStringLiteral("SELECT * FROM jobs ORDER BY run_id, engine, page"),
    };
    std::vector<std::vector<std::string>> before;
    {
        HistoryFile file(path);
        for (const QString &table : tables)
            before.push_back(rowTexts(file, table));
    }
    const QByteArray bytes = readFile(path);
    {
        HistoryStore store(path, QStringLiteral("version-test"));
        EXPECT_EQ(store.fault(), GetParam().fault);
    }
    HistoryFile file(path);
    EXPECT_EQ(file.number("PRAGMA user_version"), GetParam().version);
    if (GetParam().fault != HistoryFault::None) {
        EXPECT_EQ(readFile(path), bytes) << "a refused file stays byte for byte";
        return;
    }
    for (size_t t = 0; t < size_t(tables.size()); ++t)
        EXPECT_EQ(rowTexts(file, tables[qsizetype(t)]), before[t]);
    EXPECT_EQ(file.number("SELECT count(*) FROM runs WHERE fetch_run IS NOT NULL OR address_order <> 0"), 0);
    EXPECT_TRUE(rowTexts(file, QStringLiteral("PRAGMA foreign_key_check")).empty());
    QTemporaryDir fresh;
    const QString freshPath = fresh.filePath(QStringLiteral("verlauf.sqlite"));
    {
        HistoryStore made(freshPath, QStringLiteral("version-fresh"));
    }
    HistoryFile freshFile(freshPath);
    const QString schema = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    EXPECT_EQ(rowTexts(file, schema), rowTexts(freshFile, schema));
}

INSTANTIATE_TEST_SUITE_P(Rows, OtherVersion,
                         ::testing::Values(VersionCase{{"EmptySecondVersion"},
                                                       [](const QString &path) { writeSecondVersion(path, false); },
                                                       HistoryFault::None,
                                                       3},
                                           VersionCase{{"SecondVersionWithRuns"},
                                                       [](const QString &path) { writeSecondVersion(path, true); },
                                                       HistoryFault::None,
                                                       3},
                                           VersionCase{{"FourthVersion"},
                                                       [](const QString &path) {
                                                           writeSecondVersion(path, true);
                                                           HistoryFile newer(path, false);
                                                           newer.exec(QStringLiteral("PRAGMA user_version = 4"));
                                                       },
                                                       HistoryFault::Newer,
                                                       4}),
                         RowName());

} // namespace
