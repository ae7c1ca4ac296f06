#include "history/frmVerlauf.h"

#include "history/CsvExport.h"
#include "history/HistoryChange.h"
#include "history/HistoryChart.h"
#include "history/HistoryChartModule.h"
#include "history/HistoryGrid.h"
#include "history/HistoryWindowText.h"
#include "widgets/AccessibleTree.h"
#include "widgets/FileDialog.h"
#include "widgets/FlexGrid.h"
#include "widgets/MsgBox.h"
#include "widgets/ReadOnlyTable.h"
#include "widgets/ScreenRoom.h"

#include <QAbstractTableModel>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using namespace HistoryQueries;

// Converts by the time's own marking: one marked as UTC moves to the zone of the system, one
// already local stays as it is. showRuns() relies on the second case for its sample date.
QString localTime(const QDateTime &utc)
{
    return utc.toLocalTime().toString(HistoryWindowText::TimeFormat);
}

QString endingWord(RunEnding ending)
{
    // There is no default branch, so a compiler that checks enum switches can point at a kind
    // added later. Until then such a kind leaves the switch and reads as Done.
    switch (ending) {
    case RunEnding::Done:
        break;
    case RunEnding::Stopped:
        return HistoryWindowText::Stopped;
    case RunEnding::Closed:
        return HistoryWindowText::Closed;
    }
    return HistoryWindowText::Done;
}

template <typename Table>
Table *newTable(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *table = new Table(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(accessibleName);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows: a pair's thousand runs read alike.
    table->horizontalHeader()->setResizeContentsPrecision(50);
    table->setWordWrap(false);
    // A header and a row at least, and the window still fits a small screen at a large scale.
    table->setMinimumHeight(56);
    return table;
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // The & marks the shortcut letter and is no part of the spoken name: "Lauf &anzeigen" is
    // announced as "Lauf anzeigen".
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    // Buttons inside a QDialog are auto-default from the start, so Enter in the grid window would
    // press its close button. In frmVerlauf, a plain QWidget, this changes nothing.
    button->setAutoDefault(false);
    return button;
}

// The history window is a window for screen readers, named by its title.
QAccessibleInterface *makeHistoryInterface(const QString &key, QObject *object)
{
    if (key == QLatin1String("frmVerlauf") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

// The engine slots that have a best in any of the runs, with the latest name each had.
QList<int> enginesOf(const QList<std::pair<const Bests *, const std::array<QString, kEngineCount + 1> *>> &runs,
                     std::array<QString, kEngineCount + 1> &names)
{
    // Slots count from 1, so slot 0 of the arrays stays unused. Only the slots returned here get a
    // name; callers read names through the returned list and never meet the empty ones.
    QList<int> columns;
    for (int e = 1; e <= kEngineCount; ++e) {
        // The first run in list order that has the engine decides its name, and the break keeps
        // later entries from replacing it. The order in which the caller hands over the runs
        // therefore decides which name wins.
        for (const auto &run : runs) {
            if ((*run.first)[size_t(e)].ran) {
                columns.append(e);
                names[size_t(e)] = (*run.second)[size_t(e)];
                break;
            }
        }
    }
    return columns;
}

} // namespace

namespace HistoryWindowDetail {

// A column's name; an engine's long name is cut to its column's width and whole in the tip.
QVariant columnHeader(const QStringList &names, int section, Qt::Orientation orientation, int role)
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && section >= 0
        && section < names.size())
        return names[section];
    return QVariant();
}

// The pairs, their last run and per engine its best and change; the texts are made for the
// rows on screen.
class PairsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // roles: a column that tells the own address from a competitor's, after the address.
    void show(const QList<Pair> &shown, const QList<int> &engines, const QStringList &headers, bool roles)
    {
        beginResetModel();
        pairs = shown;
        columns = engines;
        names = headers;
        roleColumn = roles;
        endResetModel();
    }
    // The first engine's column.
    int firstEngineColumn() const { return roleColumn ? 5 : 4; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(pairs.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const Pair &pair = pairs[index.row()];
        // Without the role column the columns stand as they always have.
        int column = index.column();
        if (roleColumn && column == 1) {
            if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
                return QVariant();
            return pair.addressOrder > 0 ? HistoryWindowText::RivalRole : HistoryWindowText::OwnRole;
        }
        if (roleColumn && column > 1)
            --column;
        // An address or term longer than its column is cut short; the tip holds it whole.
        if (role == Qt::ToolTipRole && column < 2)
            return column == 0 ? pair.address : pair.term;
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return QVariant();
        switch (column) {
        case 0:
            return pair.address;
        case 1:
            return pair.term;
        case 2:
            return localTime(pair.lastUtc);
        case 3:
            return QString::number(pair.runs);
        default:
            break;
        }
        const int c = column - 4;
        if (c >= columns.size())
            return QString();
        const int e = columns[c];
        const EngineBest &last = pair.last[size_t(e)];
        const QString best = HistoryChange::shown(last);
        // A pair's first run has nothing to compare with.
        const HistoryChange::Change change = pair.runs > 1 ? HistoryChange::between(pair.previous[size_t(e)], last)
                                                           : HistoryChange::Change{};
        if (change.kind == HistoryChange::Kind::None)
            return best;
        // Screen readers hear the change in words: the arrows are none.
        return role == Qt::DisplayRole ? best + QStringLiteral("  ") + HistoryChange::shown(change)
                                       : best + QStringLiteral(", ") + HistoryChange::spoken(change);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Screen readers name each row by its pair, and a competitor's as one.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < pairs.size()) {
            const Pair &pair = pairs[section];
            return pair.addressOrder > 0 ? HistoryWindowText::rivalPairRow(pair.address, pair.term)
                                         : HistoryWindowText::pairRow(pair.address, pair.term);
        }
        return columnHeader(names, section, orientation, role);
    }

private:
    QList<Pair> pairs;
    QList<int> columns;
    QStringList names;
    bool roleColumn = false;
};

// The runs of the selected pair: a thousand runs are a thousand rows, whose texts are made only
// for the rows on screen.
class RunsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void show(const QList<RunSummary> &shown, const QList<int> &engines, const QStringList &headers)
    {
        // As in PairsModel, the reset drops the selection without a signal; showRuns() calls
        // updateButtons() afterwards so that the delete button does not stay enabled for a row
        // that is gone.
        beginResetModel();
        runs = shown;
        columns = engines;
        names = headers;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(runs.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return QVariant();
        const RunSummary &run = runs[index.row()];
        switch (index.column()) {
        case 0:
            return localTime(run.startUtc);
        case 1:
            return endingWord(run.ending);
        case 2:
            return QString::number(run.pages);
        default:
            break;
        }
        const int c = index.column() - 3;
        return c < columns.size() ? HistoryChange::shown(run.best[size_t(columns[c])]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Screen readers name each row by its run's time.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < runs.size())
            return localTime(runs[section].startUtc);
        return columnHeader(names, section, orientation, role);
    }

private:
    QList<RunSummary> runs;
    QList<int> columns;
    QStringList names;
};

} // namespace HistoryWindowDetail

namespace {

// Ctrl+C on the grid of a kept run copies it as the main grid's copy does.
class RunGridWindow : public QDialog
{
public:
    RunGridWindow(const RunRecord &record, QWidget *parent)
        : QDialog(parent)
        , run(record)
    {
        setObjectName(QStringLiteral("frmVerlaufLauf"));
        setAttribute(Qt::WA_DeleteOnClose);
        const QString when = localTime(run.startUtc);
        setWindowTitle(HistoryWindowText::RunGridTitle.arg(when));
        auto *heading = new QLabel(HistoryWindowText::runHeading(run.address, run.term, when), this);
        heading->setObjectName(QStringLiteral("lblLauf"));
        heading->setTextFormat(Qt::PlainText);
        grid = new FlexGrid(this);
        grid->setObjectName(QStringLiteral("gridLauf"));
        QFont gridFont(QStringLiteral("Arial"));
        gridFont.setPointSizeF(8.25);
        grid->setFont(gridFont);
        grid->layOutResultColumns();
        grid->setAskedColumns(run.pagesPerEngine);
        grid->setAccessibleName(HistoryWindowText::runHeading(run.address, run.term, when));
        grid->setRows(1);
        for (const EngineRecord &engine : run.engines)
            grid->addItem(engine.name);
        HistoryGrid::paint(run, *grid);
        connect(grid, &FlexGrid::copyRequested, this,
                [this] { FlexGrid::copyText(HistoryGrid::clipboardText(run, false)); });
        heading->setBuddy(grid);
        auto *close = newButton(this, "butSchliessen", HistoryWindowText::Close);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(heading);
        layout->addWidget(grid, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(close);
        layout->addLayout(buttons);
        resize(520, 60 + 22 * int(run.engines.size() + 1) + 60);
        grid->setFocus(Qt::OtherFocusReason);
    }

private:
    // A copy of its own: the copy handler reads it whenever the user copies, long after the record
    // passed to the constructor is gone.
    RunRecord run;
    FlexGrid *grid = nullptr;
};

} // namespace

frmVerlauf::frmVerlauf(const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , reader(path)
{
    useAccessibleFactory(&makeHistoryInterface);
    setObjectName(QStringLiteral("frmVerlauf"));
    setWindowTitle(HistoryWindowText::Title);
    buildControls();
    // Wide enough for the address, term and eight engines' columns, as the screen allows.
    const QRect room = screenRoom(this);
    const QSize size = sizeOnScreen(this, QSize(1240, 760));
    setGeometry(
        QRect(room.topLeft() + QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2), size));
    reload();
}

frmVerlauf::~frmVerlauf() = default;

void frmVerlauf::buildControls()
{
    lblStatus = new QLabel(HistoryWindowText::Loading, this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto *lblPaare = new QLabel(HistoryWindowText::PairsLabel, this);
    lblPaare->setObjectName(QStringLiteral("lblPaare"));
    tblPaare = newTable<ReadOnlyTable>(this, "tblPaare", HistoryWindowText::PairsName);
    pairsModel = new HistoryWindowDetail::PairsModel(tblPaare);
    tblPaare->setModel(pairsModel);
    lblPaare->setBuddy(tblPaare);

    lblDiagramm = new QLabel(this);
    lblDiagramm->setObjectName(QStringLiteral("lblDiagramm"));
    lblDiagramm->setAlignment(Qt::AlignCenter);
    lblDiagramm->setWordWrap(true);
    // As small as the chart may be, so that the window fits a laptop's screen either way.
    lblDiagramm->setMinimumSize(240, 96);

    auto *lblLaeufe = new QLabel(HistoryWindowText::RunsLabel, this);
    lblLaeufe->setObjectName(QStringLiteral("lblLaeufe"));
    tblLaeufe = newTable<ReadOnlyTable>(this, "tblLaeufe", HistoryWindowText::RunsName);
    runsModel = new HistoryWindowDetail::RunsModel(tblLaeufe);
    tblLaeufe->setModel(runsModel);
    // Enter shows the run; a screen reader's cell action does the same.
    tblLaeufe->setActivateActionName(QString(HistoryWindowText::ShowRun).remove(QLatin1Char('&')));
    lblLaeufe->setBuddy(tblLaeufe);

    chkAlleAdressen = new QCheckBox(HistoryWindowText::AllAddresses, this);
    chkAlleAdressen->setObjectName(QStringLiteral("chkAlleAdressen"));
    chkAlleAdressen->setAccessibleName(QString(HistoryWindowText::AllAddresses).remove(QLatin1Char('&')));
    chkAlleAdressen->setEnabled(false);

    butAnzeigen = newButton(this, "butAnzeigen", HistoryWindowText::ShowRun);
    butUebernehmen = newButton(this, "butUebernehmen", HistoryWindowText::TakeOver);
    butLaufLoeschen = newButton(this, "butLaufLoeschen", HistoryWindowText::DeleteRun);
    butPaarLoeschen = newButton(this, "butPaarLoeschen", HistoryWindowText::DeletePair);
    butExportieren = newButton(this, "butExportieren", HistoryWindowText::ExportPair);
    butSchliessen = newButton(this, "butSchliessen", HistoryWindowText::Close);

    // One above the other, each as wide as the window: the tables show every engine's column
    // and the chart's legend every engine's name.
    auto *pairsPart = new QWidget(this);
    auto *pairsLayout = new QVBoxLayout(pairsPart);
    pairsLayout->setContentsMargins(0, 0, 0, 0);
    pairsLayout->addWidget(lblPaare);
    pairsLayout->addWidget(tblPaare, 1);
    pairsLayout->addWidget(lblStatus);
    auto *runsPart = new QWidget(this);
    auto *runsLayout = new QVBoxLayout(runsPart);
    runsLayout->setContentsMargins(0, 0, 0, 0);
    auto *runsHeading = new QHBoxLayout;
    runsHeading->addWidget(lblLaeufe);
    runsHeading->addStretch(1);
    runsHeading->addWidget(chkAlleAdressen);
    runsLayout->addLayout(runsHeading);
    runsLayout->addWidget(tblLaeufe, 1);
    parts = new QSplitter(Qt::Vertical, this);
    parts->setObjectName(QStringLiteral("splVerlauf"));
    parts->setChildrenCollapsible(false);
    parts->addWidget(pairsPart);
    parts->addWidget(lblDiagramm);
    parts->addWidget(runsPart);
    // The chart the tallest: the legend stands one engine a line beside it.
    parts->setStretchFactor(0, 2);
    parts->setStretchFactor(1, 4);
    parts->setStretchFactor(2, 2);
    parts->setSizes({200, 400, 200});

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {butAnzeigen, butUebernehmen, butLaufLoeschen, butPaarLoeschen, butExportieren})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(butSchliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(parts, 1);
    layout->addLayout(buttons);

    QWidget::setTabOrder(tblPaare, chkAlleAdressen);
    QWidget::setTabOrder(chkAlleAdressen, tblLaeufe);
    QWidget::setTabOrder(tblLaeufe, butAnzeigen);
    QWidget::setTabOrder(butAnzeigen, butUebernehmen);
    QWidget::setTabOrder(butUebernehmen, butLaufLoeschen);
    QWidget::setTabOrder(butLaufLoeschen, butPaarLoeschen);
    QWidget::setTabOrder(butPaarLoeschen, butExportieren);
    QWidget::setTabOrder(butExportieren, butSchliessen);

    connect(tblPaare->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmVerlauf::pairSelected);
    connect(tblLaeufe->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmVerlauf::updateButtons);
    connect(tblLaeufe, &QTableView::activated, this, &frmVerlauf::showRunClicked);
    connect(chkAlleAdressen, &QCheckBox::toggled, this, &frmVerlauf::drawPairChart);
    connect(butAnzeigen, &QPushButton::clicked, this, &frmVerlauf::showRunClicked);
    connect(butUebernehmen, &QPushButton::clicked, this, &frmVerlauf::takeOverClicked);
    connect(butLaufLoeschen, &QPushButton::clicked, this, &frmVerlauf::deleteRunClicked);
    connect(butPaarLoeschen, &QPushButton::clicked, this, &frmVerlauf::deletePairClicked);
    connect(butExportieren, &QPushButton::clicked, this, &frmVerlauf::exportClicked);
    connect(butSchliessen, &QPushButton::clicked, this, &QWidget::close);
    updateButtons();
}

void frmVerlauf::keyPressEvent(QKeyEvent *event)
{
    // Escape closes it, as it would a dialog; the tables pass it on while they edit nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmVerlauf::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // After the window's first picture: loading Qt Charts takes some milliseconds, which the
    // window's opening need not wait for.
    if (!std::exchange(chartAsked, true))
        QMetaObject::invokeMethod(this, &frmVerlauf::loadChart, Qt::QueuedConnection);
}

void frmVerlauf::loadChart()
{
    const HistoryChartModule::Loaded loaded = HistoryChartModule::load();
    if (!loaded.maker) {
        const QString text = HistoryWindowText::chartUnavailable(loaded.failure);
        lblDiagramm->setText(text);
        lblDiagramm->setAccessibleName(text);
        emit chartShown();
        return;
    }
    // A child of the window, not of the splitter: the splitter would take it in at its end.
    chart = loaded.maker->makeChart(this);
    chtVerlauf = chart->view();
    delete parts->replaceWidget(parts->indexOf(lblDiagramm), chtVerlauf);
    lblDiagramm = nullptr;
    chtVerlauf->setAccessibleDescription(chartDescription);
    chart->draw(chartLines);
    emit chartShown();
}

void frmVerlauf::reload()
{
    // The first function touches no member of the window, because it runs on the reader's thread;
    // the second has the window and updates it. The other reads below are split the same way, with
    // what the query needs copied into the first function.
    reader.read(
        [](QSqlDatabase &db, const QString &unreadable) {
            return HistoryQueries::answer(unreadable,
                                          [&db](QString *failure) { return HistoryQueries::pairs(db, failure); });
        },
        [this](const Answer<QList<Pair>> &found) { showPairs(found.value, found.failure); });
}

void frmVerlauf::showPairs(const QList<Pair> &pairs, const QString &failure)
{
    shownPairs = pairs;
    std::array<QString, kEngineCount + 1> names;
    QList<std::pair<const Bests *, const std::array<QString, kEngineCount + 1> *>> runs;
    for (const Pair &pair : shownPairs)
        runs.append({&pair.last, &pair.names});
    engineColumns = enginesOf(runs, names);

    const bool roles = std::any_of(shownPairs.begin(), shownPairs.end(),
                                   [](const Pair &pair) { return pair.addressOrder > 0; });
    QStringList headers{HistoryWindowText::AddressColumn, HistoryWindowText::TermColumn,
                        HistoryWindowText::LastRunColumn, HistoryWindowText::RunsColumn};
    if (roles)
        headers.insert(1, HistoryWindowText::RoleColumn);
    const int termColumn = roles ? 2 : 1;
    for (int e : engineColumns)
        headers << names[size_t(e)];
    int selectRow = shownPairs.isEmpty() ? -1 : 0;
    for (int r = 0; r < int(shownPairs.size()); ++r) {
        if (shownPairs[r].address == selectedAddress && shownPairs[r].term == selectedTerm)
            selectRow = r;
    }
    const QSignalBlocker quiet(tblPaare->selectionModel());
    pairsModel->show(shownPairs, engineColumns, headers, roles);
    tblPaare->resizeColumnsToContents();
    // Long addresses and terms, and engines' names longer than their cells, are cut short.
    const QFontMetrics metrics(tblPaare->font());
    const int padding = metrics.horizontalAdvance(QStringLiteral("xx"));
    tblPaare->setColumnWidth(
        0, std::min(tblPaare->columnWidth(0), metrics.horizontalAdvance(QString(22, QLatin1Char('x')))));
    tblPaare->setColumnWidth(termColumn, std::min(tblPaare->columnWidth(termColumn),
                                                  metrics.horizontalAdvance(QString(16, QLatin1Char('x')))));
    for (int c = pairsModel->firstEngineColumn(); c < int(headers.size()); ++c) {
        int cells = 0;
        for (int r = 0; r < std::min(50, int(shownPairs.size())); ++r)
            cells = std::max(cells, metrics.horizontalAdvance(pairsModel->index(r, c).data().toString()) + padding);
        tblPaare->setColumnWidth(
            c, std::max(cells, std::min(tblPaare->columnWidth(c),
                                        metrics.horizontalAdvance(HistoryWindowText::NotFound) + padding)));
    }
    // A file that cannot be read says so: it is not an empty history.
    showStatus(!failure.isEmpty() ? failure : shownPairs.isEmpty() ? HistoryWindowText::Empty : QString());
    if (selectRow >= 0) {
        tblPaare->setCurrentIndex(pairsModel->index(selectRow, 0));
        tblPaare->selectRow(selectRow);
    }
    emit pairsShown();
    pairSelected();
}

void frmVerlauf::pairSelected()
{
    const QModelIndexList rows = tblPaare->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    if (row < 0 || row >= shownPairs.size()) {
        selectedAddress.clear();
        selectedTerm.clear();
        showRuns({});
        return;
    }
    selectedAddress = shownPairs[row].address;
    selectedTerm = shownPairs[row].term;
    // Numbers the reads so that late answers can be told. Pair A is selected as request 1, then
    // pair B as request 2; when A's answer arrives, 1 no longer equals pairRequest and A's runs
    // are not shown under B.
    const quint64 request = ++pairRequest;
    reader.read(
        [address = selectedAddress, term = selectedTerm](QSqlDatabase &db, const QString &unreadable) {
            return HistoryQueries::answer(
                unreadable, [&](QString *failure) { return HistoryQueries::runs(db, address, term, failure); });
        },
        [this, request](const Answer<QList<RunSummary>> &found) {
            // Only the answer for the pair selected last counts.
            if (request != pairRequest)
                return;
            if (!found.failure.isEmpty())
                showStatus(found.failure);
            showRuns(found.value);
        });
}

void frmVerlauf::showStatus(const QString &text)
{
    lblStatus->setText(text);
    // Hidden when empty, the label takes no room in the layout between the pairs and the lower
    // part.
    lblStatus->setVisible(!text.isEmpty());
}

void frmVerlauf::showRuns(const QList<RunSummary> &runs)
{
    shownRuns = runs;
    std::array<QString, kEngineCount + 1> names;
    std::vector<std::array<QString, kEngineCount + 1>> runNames(size_t(runs.size()));
    QList<std::pair<const Bests *, const std::array<QString, kEngineCount + 1> *>> bests;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        for (const EngineRecord &engine : runs[i].engines)
            runNames[size_t(i)][size_t(engine.engine)] = engine.name;
        bests.append({&runs[i].best, &runNames[size_t(i)]});
    }
    const QList<int> columns = enginesOf(bests, names);
    QStringList headers{HistoryWindowText::TimeColumn, HistoryWindowText::EndingColumn, HistoryWindowText::PagesColumn};
    for (int e : columns)
        headers << names[size_t(e)];
    runsModel->show(runs, columns, headers);
    // Widths from the longest texts a column can hold, not from a thousand rows.
    const QFontMetrics metrics(tblLaeufe->font());
    const int padding = 3 * tblLaeufe->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tblLaeufe) + 12;
    // The longest ending among the runs: each kind is looked at once.
    QString longestEnding;
    std::array<bool, 4> seen{};
    for (const RunSummary &run : runs) {
        const size_t kind = std::min<size_t>(size_t(run.ending), seen.size() - 1);
        if (std::exchange(seen[kind], true))
            continue;
        if (endingWord(run.ending).size() > longestEnding.size())
            longestEnding = endingWord(run.ending);
    }
    const QStringList widest{localTime(QDateTime(QDate(2000, 12, 28), QTime(20, 58))), longestEnding,
                             QStringLiteral("5")};
    for (int c = 0; c < int(headers.size()); ++c) {
        const QString longest = c < widest.size() ? widest[c] : HistoryWindowText::NotFound;
        // An engine's name longer than its longest cell is cut short: every engine stays in view.
        const int header = metrics.horizontalAdvance(headers[c]);
        const int cells = metrics.horizontalAdvance(longest);
        tblLaeufe->setColumnWidth(c, (c < widest.size() ? std::max(cells, header) : cells) + padding);
    }
    drawPairChart();
    updateButtons();
    emit runsShown();
}

void frmVerlauf::drawPairChart()
{
    const quint64 request = ++chartRequest;
    // Only a pair whose runs were read with other addresses has others to draw.
    const bool shared = std::any_of(shownRuns.begin(), shownRuns.end(),
                                    [](const RunSummary &run) { return run.rivals > 0 || run.fetchRun > 0; });
    chkAlleAdressen->setEnabled(shared);
    if (!shared || !chkAlleAdressen->isChecked()) {
        drawChart(HistoryQueries::series(shownRuns));
        return;
    }
    reader.read(
        [address = selectedAddress, term = selectedTerm](QSqlDatabase &db, const QString &unreadable) {
            return HistoryQueries::answer(unreadable, [&](QString *failure) {
                return HistoryQueries::addressSeries(HistoryQueries::fetchRuns(db, address, term, failure));
            });
        },
        [this, request](const Answer<QList<Series>> &found) {
            // Only the answer for the pair and choice of last counts.
            if (request != chartRequest)
                return;
            if (!found.failure.isEmpty()) {
                showStatus(found.failure);
                return;
            }
            drawChart(found.value, true);
        });
}

void frmVerlauf::drawChart(const QList<Series> &lines, bool allAddresses)
{
    QString description = selectedAddress.isEmpty() ? QString()
                          : allAddresses            ? HistoryWindowText::allAddressesHeading(selectedTerm)
                                                    : HistoryWindowText::chartHeading(selectedAddress, selectedTerm);
    QStringList said;
    for (const Series &line : lines) {
        if (line.points.isEmpty() || line.engine < 1 || line.engine > kEngineCount)
            continue;
        int best = int(line.points.first().y());
        for (const QPointF &point : line.points)
            best = std::min(best, int(point.y()));
        const QString name = line.address.isEmpty() ? line.name : line.address + QStringLiteral(" – ") + line.name;
        said << HistoryWindowText::chartLine(name, int(line.points.size()), int(line.points.last().y()), best);
    }
    description += said.isEmpty() ? HistoryWindowText::ChartEmpty : said.join(QStringLiteral("; "));
    chartLines = lines;
    chartDescription = description;
    if (!chart)
        return;
    chtVerlauf->setAccessibleDescription(description);
    chart->draw(lines);
}

// The selected run or, when none is selected, the one in the first row; null when the list is
// empty. The pointer leads into shownRuns and ends with the next showRuns(), so work handed to the
// reader gets copies of its values.
const RunSummary *frmVerlauf::chosenRun() const
{
    if (shownRuns.isEmpty())
        return nullptr;
    const QModelIndexList rows = tblLaeufe->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? 0 : rows.first().row();
    return row >= 0 && row < shownRuns.size() ? &shownRuns[row] : nullptr;
}

void frmVerlauf::updateButtons()
{
    const bool pair = !selectedAddress.isEmpty() || !selectedTerm.isEmpty();
    // Deleting needs a row the user really selected, while showing and taking over are content
    // with the first row that chosenRun() falls back to.
    const bool run = tblLaeufe->selectionModel()->hasSelection();
    butAnzeigen->setEnabled(!shownRuns.isEmpty());
    butUebernehmen->setEnabled(!shownRuns.isEmpty());
    butLaufLoeschen->setEnabled(run);
    butPaarLoeschen->setEnabled(pair && !shownRuns.isEmpty());
    butExportieren->setEnabled(pair && !shownRuns.isEmpty());
}

void frmVerlauf::showRunClicked()
{
    const RunSummary *chosen = chosenRun();
    if (!chosen)
        return;
    reader.read(
        [id = chosen->id](QSqlDatabase &db, const QString &unreadable) {
            return HistoryQueries::answer(unreadable,
                                          [&](QString *failure) { return HistoryQueries::run(db, id, failure); });
        },
        [this, when = localTime(chosen->startUtc)](const Answer<std::optional<RunRecord>> &found) {
            // An empty value without a failure means the run is no longer there, and the message
            // then needs its time. That was copied when the button was pressed, because shownRuns
            // may hold other runs by now.
            if (found.value) {
                showRunGrid(*found.value);
                return;
            }
            // Deleted by another instance, or the file went away or cannot be read: the lists
            // show what is there now.
            MsgBox::show(this, found.failure.isEmpty() ? HistoryWindowText::RunGone.arg(when) : found.failure);
            reload();
        });
}

void frmVerlauf::showRunGrid(const RunRecord &run)
{
    auto *window = new RunGridWindow(run, this);
    window->show();
    emit runShown(window);
}

void frmVerlauf::takeOverClicked()
{
    const RunSummary *chosen = chosenRun();
    if (!chosen)
        return;
    // Filled from the summary and the selected pair without reading the file. The receiver gets
    // the inputs of the run, not its results.
    RunRecord inputs;
    inputs.id = chosen->id;
    inputs.startUtc = chosen->startUtc;
    inputs.address = selectedAddress;
    inputs.term = selectedTerm;
    inputs.pagesPerEngine = chosen->pages;
    inputs.engines = chosen->engines;
    emit inputsTaken(inputs);
}

void frmVerlauf::deleteRunClicked()
{
    if (!tblLaeufe->selectionModel()->hasSelection())
        return;
    const RunSummary *chosen = chosenRun();
    if (!chosen)
        return;
    // Taken before the question: the list may be read again while it is open.
    const qint64 id = chosen->id;
    QString question = HistoryWindowText::DeleteRunQuestion.arg(localTime(chosen->startUtc));
    if (chosen->rivals > 0)
        question += HistoryWindowText::rivalsDeletedToo(chosen->rivals);
    // Deleting cannot be undone: Enter keeps the run.
    if (MsgBox::show(this, question, HistoryWindowText::DeleteTitle, MsgBox::Buttons::YesNo, MsgBox::Answer::No)
        != MsgBox::Answer::Yes)
        return;
    reader.write([id](QSqlDatabase &db) { return HistoryQueries::deleteRun(db, id); },
                 [this](bool ok) { deleted(ok); });
}

void frmVerlauf::deletePairClicked()
{
    if (shownRuns.isEmpty())
        return;
    // The runs the question counts, as they are now: a run kept while it is open is not one of
    // them and stays.
    const QString address = selectedAddress;
    const QString term = selectedTerm;
    QList<qint64> named;
    int rivals = 0;
    for (const RunSummary &run : shownRuns) {
        named.append(run.id);
        rivals += run.rivals;
    }
    QString question = HistoryWindowText::deletePairQuestion(address, term, int(named.size()));
    if (rivals > 0)
        question += HistoryWindowText::rivalsDeletedToo(rivals);
    if (MsgBox::show(this, question, HistoryWindowText::DeleteTitle, MsgBox::Buttons::YesNo, MsgBox::Answer::No)
        != MsgBox::Answer::Yes)
        return;
    reader.write(
        [address, term, named](QSqlDatabase &db) { return HistoryQueries::deletePair(db, address, term, named); },
        [this](bool ok) { deleted(ok); });
}

void frmVerlauf::deleted(bool ok)
{
    if (!ok)
        MsgBox::show(this, HistoryWindowText::DeleteFailed.arg(reader.path()));
    // The lists are read again after a failure as well, since they may no longer match the file.
    // When one run was deleted, its pair stays selected while it has others; after its last run
    // showPairs() goes to the first row.
    reload();
    emit historyChanged();
}

void frmVerlauf::exportClicked()
{
    if (shownRuns.isEmpty())
        return;
    const QString path = FileDialog::saveFileName(this, HistoryWindowText::ExportTitle,
                                                  QDir::homePath() + QStringLiteral("/verlauf.csv"),
                                                  HistoryWindowText::CsvFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Read, made and written on the reader's thread: a long history never holds the window. A
    // history that could not be read, or holds no run any more, writes no file: a file of the
    // header alone would look like an export.
    struct Exported {
        QString failure;
        bool gone = false;
        // Starts as Failed, so only the result of a write that took place can say otherwise.
        CsvExport::Written written = CsvExport::Written::Failed;
    };
    reader.read(
        [address = selectedAddress, term = selectedTerm, path](QSqlDatabase &db, const QString &unreadable) {
            Exported done;
            const Answer<QList<RunRecord>> found = HistoryQueries::answer(
                unreadable, [&](QString *failure) { return HistoryQueries::history(db, address, term, failure); });
            done.failure = found.failure;
            // An empty list counts as gone only when the read itself worked; after a failed read
            // it says nothing about the history.
            done.gone = found.failure.isEmpty() && found.value.isEmpty();
            if (done.failure.isEmpty() && !done.gone)
                done.written = CsvExport::write(path, CsvExport::csv(found.value));
            return done;
        },
        [this, path, address = selectedAddress, term = selectedTerm](const Exported &done) {
            // The order matters: when the read failed or the pair is gone, written still holds its
            // initial Failed and would give the wrong message. A successful export shows none.
            if (!done.failure.isEmpty())
                MsgBox::show(this, HistoryWindowText::ExportUnread.arg(done.failure));
            else if (done.gone)
                MsgBox::show(this, HistoryWindowText::exportGone(address, term));
            else if (done.written == CsvExport::Written::NotAFile)
                MsgBox::show(this, HistoryWindowText::ExportNotAFile.arg(path));
            else if (done.written == CsvExport::Written::Failed)
                MsgBox::show(this, HistoryWindowText::ExportFailed.arg(path));
            // Only these two cases show that the lists are out of date. A file that could not be
            // written says nothing about the history, so it is not read again.
            if (!done.failure.isEmpty() || done.gone)
                reload();
        });
}
