// The chart module: the only code that links Qt Charts, built as a library of its own and loaded
// by the history window when it is first shown, so that the program starts without Qt Charts.

#include "history/HistoryChart.h"
#include "history/HistoryWindowText.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTimeAxis>
#include <QEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QObject>
#include <QScatterSeries>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <map>

namespace {

using HistoryQueries::Series;

// Okabe and Ito's eight colours, which eyes that miss red or green tell apart too. The first,
// their black, is the palette's text colour: it reads on a dark ground as well.
QColor engineColour(int engine, const QPalette &palette)
{
    static constexpr std::array<QRgb, 8> colours{0x000000, 0x0072B2, 0xD55E00, 0x009E73,
                                                 0xCC79A7, 0xE69F00, 0x56B4E9, 0xF0E442};
    const int slot = (engine - 1 + int(colours.size())) % int(colours.size());
    return slot == 0 ? palette.color(QPalette::WindowText) : QColor(colours[size_t(slot)]);
}

// A mark shape per engine; the last two are the first two hollow.
QScatterSeries::MarkerShape engineShape(int engine)
{
    static constexpr std::array<QScatterSeries::MarkerShape, 6> shapes{
        QScatterSeries::MarkerShapeCircle,   QScatterSeries::MarkerShapeRectangle,
        QScatterSeries::MarkerShapeTriangle, QScatterSeries::MarkerShapeRotatedRectangle,
        QScatterSeries::MarkerShapeStar,     QScatterSeries::MarkerShapePentagon};
    return shapes[size_t(std::max(0, engine - 1)) % shapes.size()];
}
bool hollowMarks(int engine)
{
    return engine > 6;
}

// A dash per address where a term's addresses are drawn side by side: the own address solid.
Qt::PenStyle addressDash(int addressIndex)
{
    static constexpr std::array<Qt::PenStyle, 5> dashes{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                        Qt::DashDotDotLine};
    return dashes[size_t(std::max(0, addressIndex)) % dashes.size()];
}

// What the legend and a point's tip call a line: its engine, after its address where it has one.
QString lineName(const Series &line)
{
    return line.address.isEmpty() ? line.name : line.address + QStringLiteral(" – ") + line.name;
}

// A line's place among those drawn: by address, then engine.
using LineKey = std::pair<int, int>;

// The place axis's labels: place 1 and then round places up to the lowest drawn, four at most.
QList<int> placeTicks(int lowest)
{
    int step = 1;
    for (int round : {1, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        step = round;
        if (lowest / round < 5)
            break;
    }
    QList<int> ticks{1};
    for (int place = step; place <= lowest; place += step) {
        if (place > 1)
            ticks.append(place);
    }
    return ticks;
}

// The axis's dates repeat no label: whole days apart, or times of day when the runs lie close.
constexpr qint64 kTickDay = 25 * 3600 * 1000LL; // one day, and the hour a change of clocks adds
constexpr qint64 kTickMinute = 61 * 1000LL;

class HistoryChartView : public QChartView, public HistoryChart
{
public:
    explicit HistoryChartView(QWidget *parent)
        : QChartView(new QChart, parent)
    {
        chart()->setObjectName(QStringLiteral("chart"));
        // Beside the plot, one engine a line: below it the names would be cut to fit one row.
        chart()->legend()->setAlignment(Qt::AlignRight);
        chart()->legend()->setShowToolTips(true);
        chart()->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
        setObjectName(QStringLiteral("chtVerlauf"));
        setAccessibleName(HistoryWindowText::ChartName);
        setRenderHint(QPainter::Antialiasing);
        // Small enough for a laptop's screen at twice the scale; the splitter gives more as there is.
        setMinimumSize(240, 96);
        // The runs list beside it holds the same numbers for the keyboard and screen readers.
        setFocusPolicy(Qt::NoFocus);
        timeAxis = new QDateTimeAxis(chart());
        timeAxis->setObjectName(QStringLiteral("axisZeit"));
        timeAxis->setTitleText(HistoryWindowText::TimeAxis);
        timeAxis->setFormat(QStringLiteral("dd.MM.yy"));
        timeAxis->setTickCount(4);
        placeAxis = new QCategoryAxis(chart());
        placeAxis->setObjectName(QStringLiteral("axisPlatz"));
        placeAxis->setTitleText(HistoryWindowText::PositionAxis);
        // Place 1 at the top.
        placeAxis->setReverse(true);
        placeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        followPalette();
    }

    QWidget *view() override { return this; }
    void draw(const QList<Series> &lines) override;

protected:
    void changeEvent(QEvent *event) override
    {
        QChartView::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            followPalette();
    }

private:
    // The chart's ground and texts from the window's palette, light or dark, and each engine's
    // colour on it.
    void followPalette();
    void colourLine(const LineKey &key);
    void showPointTip(const LineKey &key, const QPointF &point, bool entered);

    // Made once and kept: a pair's lines take the new points, so a long history is not rebuilt.
    QDateTimeAxis *timeAxis = nullptr;
    // Its labels at round places: 1, 10, 20, ...
    QCategoryAxis *placeAxis = nullptr;
    // Each line with its marks, of its engine's shape, beside it; the legend shows the marks.
    struct Drawn {
        QLineSeries *line = nullptr;
        QScatterSeries *marks = nullptr;
        QString name;
    };
    std::map<LineKey, Drawn> drawnLines;
};

void HistoryChartView::followPalette()
{
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QChart::ChartTheme theme = dark ? QChart::ChartThemeDark : QChart::ChartThemeLight;
    // A theme sets every series' colours anew: the engines' own follow it.
    if (chart()->theme() != theme)
        chart()->setTheme(theme);
    for (const auto &drawn : drawnLines)
        colourLine(drawn.first);
}

void HistoryChartView::colourLine(const LineKey &key)
{
    const auto at = drawnLines.find(key);
    if (at == drawnLines.end())
        return;
    const int engine = key.second;
    const QColor colour = engineColour(engine, palette());
    if (QLineSeries *line = at->second.line) {
        QPen pen = line->pen();
        pen.setColor(colour);
        // A competitor's line is thin: dashes of a wider pen are stroked as one shape each, which
        // made a term's chart of four addresses five times slower to paint than its solid lines.
        pen.setWidthF(key.first > 0 ? 1 : 2);
        pen.setCosmetic(key.first > 0);
        pen.setStyle(addressDash(key.first));
        line->setPen(pen);
    }
    if (QScatterSeries *marks = at->second.marks) {
        marks->setMarkerShape(engineShape(engine));
        marks->setMarkerSize(hollowMarks(engine) ? 10 : 9);
        marks->setPen(QPen(colour, hollowMarks(engine) ? 2 : 1));
        marks->setBrush(hollowMarks(engine) ? QBrush(Qt::NoBrush) : QBrush(colour));
    }
}

void HistoryChartView::showPointTip(const LineKey &key, const QPointF &point, bool entered)
{
    if (!entered) {
        QToolTip::hideText();
        return;
    }
    const QString when = QDateTime::fromMSecsSinceEpoch(qint64(point.x()), Qt::UTC)
                             .toLocalTime()
                             .toString(HistoryWindowText::TimeFormat);
    QToolTip::showText(QCursor::pos(), HistoryWindowText::pointTip(when, drawnLines[key].name, int(point.y())), this);
}

void HistoryChartView::draw(const QList<Series> &lines)
{
    double first = 0;
    double last = 0;
    int lowest = 1;
    qsizetype points = 0;
    std::map<LineKey, const Series *> wanted;
    for (const Series &line : lines) {
        if (line.points.isEmpty() || line.engine < 1 || line.engine > kEngineCount)
            continue;
        wanted[LineKey(line.addressIndex, line.engine)] = &line;
        for (const QPointF &point : line.points) {
            lowest = std::max(lowest, int(point.y()));
            first = points > 0 ? std::min(first, point.x()) : point.x();
            last = points > 0 ? std::max(last, point.x()) : point.x();
            ++points;
        }
    }

    // Qt Charts leaves out an axis that a shown chart got while it had no series; the axes join
    // the chart with its first line.
    if (points > 0 && chart()->axes().isEmpty()) {
        chart()->addAxis(timeAxis, Qt::AlignBottom);
        chart()->addAxis(placeAxis, Qt::AlignLeft);
    }
    for (auto at = drawnLines.begin(); at != drawnLines.end();) {
        if (wanted.count(at->first) != 0) {
            ++at;
            continue;
        }
        for (QXYSeries *gone : std::initializer_list<QXYSeries *>{at->second.line, at->second.marks}) {
            chart()->removeSeries(gone);
            delete gone;
        }
        at = drawnLines.erase(at);
    }
    // In the order of the keys, so that the legend lists each address's engines together.
    for (const auto &[key, line] : wanted) {
        Drawn &drawn = drawnLines[key];
        if (!drawn.line) {
            drawn.line = new QLineSeries;
            drawn.marks = new QScatterSeries;
            for (QXYSeries *made : std::initializer_list<QXYSeries *>{drawn.line, drawn.marks}) {
                chart()->addSeries(made);
                made->attachAxis(timeAxis);
                made->attachAxis(placeAxis);
            }
            // The legend names each line by its marks, which show the shape as well.
            for (QLegendMarker *marker : chart()->legend()->markers(drawn.line))
                marker->setVisible(false);
            QObject::connect(
                drawn.marks, &QXYSeries::hovered, this,
                [this, key = key](const QPointF &point, bool entered) { showPointTip(key, point, entered); });
            colourLine(key);
        }
        drawn.name = lineName(*line);
        drawn.line->setName(drawn.name);
        drawn.marks->setName(drawn.name);
        drawn.line->replace(line->points);
        // A mark on each run while they can be told apart; a long history is a line.
        drawn.marks->replace(line->points.size() <= 60 ? line->points : QList<QPointF>{});
    }
    // With several addresses the legend names each engine once, by its marks, and the title says
    // which dash is whose: a legend of every address and engine would not fit beside the plot.
    const bool addresses = std::any_of(wanted.begin(), wanted.end(),
                                       [](const auto &one) { return !one.second->address.isEmpty(); });
    std::array<bool, kEngineCount + 1> named{};
    QStringList dashes;
    int lastAddress = -1;
    for (const auto &[key, drawn] : drawnLines) {
        const Series &line = *wanted.at(key);
        const bool firstOfEngine = !std::exchange(named[size_t(key.second)], true);
        for (QLegendMarker *marker : chart()->legend()->markers(drawn.marks)) {
            marker->setVisible(!addresses || firstOfEngine);
            marker->setLabel(addresses ? line.name : drawn.name);
        }
        if (addresses && key.first != lastAddress) {
            lastAddress = key.first;
            dashes << line.address + QLatin1Char(' ')
                          + HistoryWindowText::AddressDashes.value(
                              std::max(0, key.first) % int(HistoryWindowText::AddressDashes.size()));
        }
    }
    chart()->setTitle(addresses ? HistoryWindowText::addressDashesTitle(dashes) : QString());
    // Smooth lines while they are few; thousands of points draw in time without.
    setRenderHint(QPainter::Antialiasing, points <= 500);
    if (points == 0)
        return;
    if (last - first < 1) {
        // One run alone: its date in the middle of the days before and after.
        timeAxis->setFormat(QStringLiteral("dd.MM.yy"));
        timeAxis->setTickCount(3);
        timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first) - kTickDay),
                           QDateTime::fromMSecsSinceEpoch(qint64(first) + kTickDay));
    } else {
        const double margin = std::max(60000.0, (last - first) * 0.05);
        const qint64 from = qint64(first - margin);
        const qint64 to = qint64(last + margin);
        const qint64 span = to - from;
        const bool days = span >= 2 * kTickDay;
        timeAxis->setFormat(days ? QStringLiteral("dd.MM.yy") : QStringLiteral("dd.MM. HH:mm"));
        timeAxis->setTickCount(int(std::clamp<qint64>(span / (days ? kTickDay : kTickMinute) + 1, 2, 5)));
        timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    }
    // Room above place 1 and below the lowest, so that no mark sits on the plot's edge.
    const double room = std::max(0.5, (lowest - 1) * 0.05);
    for (const QString &label : placeAxis->categoriesLabels())
        placeAxis->remove(label);
    placeAxis->setRange(1 - room, lowest + room);
    placeAxis->setStartValue(1 - room);
    for (int place : placeTicks(lowest))
        placeAxis->append(QString::number(place), place);
}

} // namespace

// The module's one entry, found by its interface's name.
class HistoryChartPlugin : public QObject, public HistoryChartMaker
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZLV_HISTORY_CHART_IID)
    Q_INTERFACES(HistoryChartMaker)

public:
    HistoryChart *makeChart(QWidget *parent) override { return new HistoryChartView(parent); }
};

#include "HistoryChartView.moc"
