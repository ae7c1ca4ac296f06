#include "history/frmVerlauf.h"
#include "HistoryFixture.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <set>

namespace {

const QString kKunde = QStringLiteral("www.kunde.de");

QList<EngineRecord> eightEngines()
{
    QList<EngineRecord> engines;
    const QStringList names{QStringLiteral("Alpha"),    QStringLiteral("Google.de"),  QStringLiteral("Bing.de"),
                            QStringLiteral("Yahoo.de"), QStringLiteral("Excite.de"),  QStringLiteral("Web.de"),
                            QStringLiteral("Lycos.de"), QStringLiteral("Fireball.de")};
    for (int e = 1; e <= 8; ++e)
        engines.append({e, names[e - 1], QStringLiteral("http://e%1.example/").arg(e)});
    return engines;
}

// Three runs of eight engines over three pages; between them the places go from 1 to 27.
void fillEightEngines(const QString &file)
{
    createHistoryFile(file);
    const QList<EngineRecord> engines = eightEngines();
    const QStringList days{QStringLiteral("2026-12-01T10:00:00.000Z"), QStringLiteral("2026-12-08T10:00:00.000Z"),
                           QStringLiteral("2026-12-15T10:00:00.000Z")};
    for (int r = 0; r < 3; ++r) {
        RunRecord run = sampleRun(kKunde, kGarden, days[r], engines, 3);
        for (int e = 1; e <= 8; ++e) {
            // Engine 1 holds place 1, 24 and 27; the others lie between.
            const int overall = e == 1 ? QList<int>{1, 24, 27}[r] : 2 + e + r;
            setFound(run, e, (overall - 1) / 10 + 1, (overall - 1) % 10 + 1, overall, QStringLiteral("http://a/"));
        }
        addRun(file, run);
    }
}

// The history window over file, once its first pair's runs are drawn.
struct ShownHistory {
    explicit ShownHistory(const QString &file)
        : window(file)
    {
        window.show();
        runs = window.findChild<QTableView *>(QStringLiteral("tblLaeufe"));
    }
    bool drawn(int rows)
    {
        return pumpUntil([&] { return runs->model()->rowCount() == rows && chart() && !chart()->series().isEmpty(); });
    }
    // Nothing until the window has loaded the chart module.
    QChart *chart() const
    {
        auto *view = qobject_cast<QChartView *>(window.chartView());
        return view ? view->chart() : nullptr;
    }
    QScatterSeries *marksOf(const QString &engine) const
    {
        for (QAbstractSeries *series : chart()->series()) {
            if (auto *marks = qobject_cast<QScatterSeries *>(series); marks && marks->name() == engine)
                return marks;
        }
        return nullptr;
    }
    QLineSeries *lineOf(const QString &engine) const
    {
        for (QAbstractSeries *series : chart()->series()) {
            if (auto *line = qobject_cast<QLineSeries *>(series); line && line->name() == engine)
                return line;
        }
        return nullptr;
    }
    QCategoryAxis *places() const { return qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Vertical).value(0)); }
    QDateTimeAxis *times() const { return qobject_cast<QDateTimeAxis *>(chart()->axes(Qt::Horizontal).value(0)); }

    frmVerlauf window;
    QTableView *runs = nullptr;
};

// The texts the chart draws, as they stand in its scene.
std::set<std::string> drawnTexts(QChart *chart)
{
    std::set<std::string> texts;
    for (QGraphicsItem *item : chart->scene()->items()) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts.insert(text->toPlainText().toStdString());
    }
    return texts;
}

// The labels of a time axis, as it places them: evenly from its first to its last moment.
std::vector<std::string> timeLabels(const QDateTimeAxis *axis)
{
    std::vector<std::string> labels;
    const qint64 from = axis->min().toMSecsSinceEpoch();
    const qint64 to = axis->max().toMSecsSinceEpoch();
    for (int i = 0; i < axis->tickCount(); ++i) {
        const qint64 at = from + (to - from) * i / (axis->tickCount() - 1);
        labels.push_back(QDateTime::fromMSecsSinceEpoch(at).toString(axis->format()).toStdString());
    }
    return labels;
}

class HistoryChart : public ::testing::Test
{
protected:
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
};

struct EngineLook {
    const char *name;
    QScatterSeries::MarkerShape shape;
    QRgb colour;
    bool hollow;
};

TEST_F(HistoryChart, EachEngineHasItsNameShapeAndColourInTheLegend)
{
    fillEightEngines(file);
    ShownHistory history(file);
    ASSERT_TRUE(history.drawn(3));
    history.window.resize(1200, 760);
    QCoreApplication::processEvents();

    const std::vector<EngineLook> looks{{"Alpha", QScatterSeries::MarkerShapeCircle, 0x000000, false},
                                        {"Google.de", QScatterSeries::MarkerShapeRectangle, 0x0072B2, false},
                                        {"Bing.de", QScatterSeries::MarkerShapeTriangle, 0xD55E00, false},
                                        {"Yahoo.de", QScatterSeries::MarkerShapeRotatedRectangle, 0x009E73, false},
                                        {"Excite.de", QScatterSeries::MarkerShapeStar, 0xCC79A7, false},
                                        {"Web.de", QScatterSeries::MarkerShapePentagon, 0xE69F00, false},
                                        {"Lycos.de", QScatterSeries::MarkerShapeCircle, 0x56B4E9, true},
                                        {"Fireball.de", QScatterSeries::MarkerShapeRectangle, 0xF0E442, true}};
    std::vector<std::string> legend;
    for (QLegendMarker *marker : history.chart()->legend()->markers()) {
        if (marker->isVisible())
            legend.push_back(marker->label().toStdString());
    }
    std::vector<std::string> names;
    for (const EngineLook &look : looks)
        names.push_back(look.name);
    EXPECT_EQ(legend, names) << "one entry per engine, by its marks";
    EXPECT_EQ(history.chart()->legend()->markerShape(), QLegend::MarkerShapeFromSeries);

    const std::set<std::string> drawn = drawnTexts(history.chart());
    for (const EngineLook &look : looks) {
        SCOPED_TRACE(look.name);
        QScatterSeries *marks = history.marksOf(QString::fromLatin1(look.name));
        QLineSeries *line = history.lineOf(QString::fromLatin1(look.name));
        ASSERT_TRUE(marks && line);
        EXPECT_EQ(marks->markerShape(), look.shape);
        EXPECT_EQ(marks->pen().color().rgb() & 0xFFFFFF, look.colour);
        EXPECT_EQ(line->pen().color().rgb() & 0xFFFFFF, look.colour);
        EXPECT_EQ(marks->brush().style() == Qt::NoBrush, look.hollow);
        EXPECT_EQ(marks->count(), 3);
        // The legend's text on screen is the whole name.
        EXPECT_TRUE(drawn.count(look.name)) << "not drawn whole";
    }

    // Round places, and room above place 1 and below place 27.
    QCategoryAxis *places = history.places();
    ASSERT_TRUE(places);
    EXPECT_EQ(places->categoriesLabels(),
              (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(places->endValue(QStringLiteral("10")), 10);
    EXPECT_LE(places->min(), 0.5);
    EXPECT_GE(places->max(), 27.5);
    EXPECT_TRUE(places->isReverse());

    // A mark says when, which engine and which place.
    QScatterSeries *alpha = history.marksOf(QStringLiteral("Alpha"));
    const QPointF last = alpha->at(2);
    emit alpha->hovered(last, true);
    EXPECT_EQ(QToolTip::text().toStdString(), "15.12.2026 11:00 – Alpha – Platz 27");
    emit alpha->hovered(last, false);
}

struct TimeCase {
    const char *name;
    QStringList utc;
    std::vector<std::string> labels;
};

class HistoryChartTimes : public HistoryChart, public ::testing::WithParamInterface<TimeCase>
{};

TEST_P(HistoryChartTimes, NoDateLabelRepeats)
{
    createHistoryFile(file);
    const QList<EngineRecord> google{{2, QStringLiteral("Google.de"), QStringLiteral("http://www.google.de/")}};
    for (const QString &utc : GetParam().utc) {
        RunRecord run = sampleRun(kKunde, kGarden, utc, google, 1);
        setFound(run, 2, 1, 3, 3, QStringLiteral("http://a/"));
        addRun(file, run);
    }
    ShownHistory history(file);
    ASSERT_TRUE(history.drawn(int(GetParam().utc.size())));
    ASSERT_TRUE(history.times());
    EXPECT_EQ(timeLabels(history.times()), GetParam().labels);
    // Place 3 alone: its mark lies between the edges, with its own label.
    EXPECT_EQ(history.places()->categoriesLabels(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_LE(history.places()->min(), 0.5);
    EXPECT_GE(history.places()->max(), 3.5);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HistoryChartTimes,
    ::testing::Values(
        TimeCase{"OneRun", {QStringLiteral("2026-12-15T10:00:00.000Z")}, {"14.12.26", "15.12.26", "16.12.26"}},
        TimeCase{"FourOnOneDay",
                 {QStringLiteral("2026-12-15T08:00:00.000Z"), QStringLiteral("2026-12-15T09:00:00.000Z"),
                  QStringLiteral("2026-12-15T10:00:00.000Z"), QStringLiteral("2026-12-15T11:00:00.000Z")},
                 {"15.12. 08:51", "15.12. 09:40", "15.12. 10:30", "15.12. 11:19", "15.12. 12:09"}},
        TimeCase{"TwoWithinAMinute",
                 {QStringLiteral("2026-12-15T10:00:00.000Z"), QStringLiteral("2026-12-15T10:00:30.000Z")},
                 {"15.12. 10:59", "15.12. 11:00", "15.12. 11:01"}},
        TimeCase{"ThreeWeeks",
                 {QStringLiteral("2026-12-01T10:00:00.000Z"), QStringLiteral("2026-12-22T10:00:00.000Z")},
                 {"30.11.26", "06.12.26", "11.12.26", "17.12.26", "23.12.26"}}),
    RowName());

TEST_F(HistoryChart, FollowsADarkPalette)
{
    fillEightEngines(file);
    ShownHistory history(file);
    ASSERT_TRUE(history.drawn(3));
    EXPECT_EQ(history.chart()->theme(), QChart::ChartThemeLight);

    QPalette dark = history.window.palette();
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    history.window.setPalette(dark);
    EXPECT_EQ(history.chart()->theme(), QChart::ChartThemeDark);
    EXPECT_LT(history.chart()->backgroundBrush().color().lightness(), 128);
    // The first engine's black turns to the palette's white; the others keep their colours.
    EXPECT_EQ(history.lineOf(QStringLiteral("Alpha"))->pen().color(), QColor(Qt::white));
    EXPECT_EQ(history.marksOf(QStringLiteral("Google.de"))->brush().color(), QColor(0x0072B2));
    EXPECT_LT(history.lineOf(QStringLiteral("Google.de"))->pen().widthF(), 3);
    EXPECT_EQ(history.chart()->legend()->labelColor().lightness() >= 128, true) << "legend text reads on dark";
}

} // namespace

namespace {

// What a screen reader meets in the window: the window itself, and two tables of read-only
// cells, each with its text and its row named by what the row is; nothing to tick, and in the
// runs the one action Enter has.
TEST_F(HistoryChart, ScreenReadersMeetAWindowAndTablesOfReadOnlyCells)
{
    fillEightEngines(file);
    ShownHistory history(file);
    ASSERT_TRUE(history.drawn(3));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&history.window);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Verlauf");

    struct CellCase {
        const char *table;
        int row;
        int column;
        const char *text;
        const char *rowHeader;
        const char *columnHeader;
        const char *actions;
        // Where the view's focus and selection events find the cell: after the corner and the
        // column headers, row by row its header and its cells.
        int child;
    };
    const CellCase cases[] = {
        {"tblPaare", 0, 0, "www.kunde.de", "www.kunde.de – „gartenmöbel“", "Adresse", "", 14},
        {"tblPaare", 0, 4, "Platz 27, um 3 Plätze gefallen", "www.kunde.de – „gartenmöbel“", "Alpha", "", 18},
        {"tblLaeufe", 0, 0, "15.12.2026 11:00", "15.12.2026 11:00", "Zeit", "Lauf anzeigen", 13},
        {"tblLaeufe", 2, 3, "Platz 1", "01.12.2026 11:00", "Alpha", "Lauf anzeigen", 40},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.row) + "/" + std::to_string(c.column));
        auto *view = history.window.findChild<QTableView *>(QString::fromLatin1(c.table));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(table && table->tableInterface());
        EXPECT_EQ(table->role(), QAccessible::Table);
        QAccessibleInterface *cell = table->tableInterface()->cellAt(c.row, c.column);
        ASSERT_TRUE(cell && cell->tableCellInterface());
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(table->child(c.child), cell);
        EXPECT_EQ(table->indexOfChild(cell), c.child);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.text);
        EXPECT_FALSE(cell->state().checkable);
        const QStringList actions = cell->actionInterface() ? cell->actionInterface()->actionNames() : QStringList{};
        EXPECT_EQ(actions.join(QStringLiteral(", ")).toStdString(), c.actions);
        EXPECT_FALSE(actions.contains(QStringLiteral("Toggle")));
        const QList<QAccessibleInterface *> rowHeaders = cell->tableCellInterface()->rowHeaderCells();
        ASSERT_EQ(rowHeaders.size(), 1);
        EXPECT_EQ(rowHeaders[0]->text(QAccessible::Name).toStdString(), c.rowHeader);
        const QList<QAccessibleInterface *> columnHeaders = cell->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(columnHeaders.size(), 1);
        EXPECT_EQ(columnHeaders[0]->text(QAccessible::Name).toStdString(), c.columnHeader);
    }
}

// A run's cell action shows that run, as Enter on it does, and selects its row on the way.
TEST_F(HistoryChart, ARunsCellActionShowsThatRun)
{
    fillEightEngines(file);
    ShownHistory history(file);
    ASSERT_TRUE(history.drawn(3));
    QWidget *shown = nullptr;
    QObject::connect(&history.window, &frmVerlauf::runShown, &history.window, [&shown](QWidget *w) { shown = w; });
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(history.runs)->tableInterface()->cellAt(1, 3);
    ASSERT_TRUE(cell && cell->actionInterface());
    EXPECT_FALSE(cell->state().selected);
    cell->actionInterface()->doAction(QStringLiteral("Lauf anzeigen"));
    ASSERT_TRUE(pumpUntil([&] { return shown != nullptr; }));
    EXPECT_TRUE(shown->windowTitle().startsWith(QStringLiteral("Lauf vom 08.12.2026")))
        << shown->windowTitle().toStdString();
    EXPECT_TRUE(cell->state().selected);
    shown->close();
}

} // namespace
