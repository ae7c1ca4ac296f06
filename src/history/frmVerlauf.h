#pragma once

#include "history/HistoryQueries.h"
#include "model/RunRecord.h"

#include <QList>
#include <QString>
#include <QWidget>

class HistoryChart;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class ReadOnlyTable;

namespace HistoryWindowDetail {
class PairsModel;
class RunsModel;
} // namespace HistoryWindowDetail

// The history window: every pair of address and term that was run, with the date of its last
// run and per engine its best and the change against the run before; for the selected pair a
// chart of the places over time and the list of its runs. A run can be shown again as a grid,
// its inputs taken into the main window, and a pair or a run deleted after a question. Reads
// verlauf.sqlite on a thread of its own; the window itself never waits on the file.
class frmVerlauf : public QWidget
{
    Q_OBJECT

public:
    explicit frmVerlauf(const QString &path, QWidget *parent = nullptr);
    ~frmVerlauf() override;

    // Reads the pairs again, keeping the selected one; after a run was kept or a change.
    void reload();

    // The chart on screen; nothing before its module is loaded, or when it could not be.
    QWidget *chartView() const { return chtVerlauf; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

signals:
    // "Übernehmen": the run's address, term, pages per engine and ticked engines.
    void inputsTaken(const RunRecord &inputs);
    // A pair or a run was deleted.
    void historyChanged();
    // The table of pairs shows what the file held; the runs list and chart, their pair's runs.
    void pairsShown();
    void runsShown();
    // A kept run is on screen as a grid.
    void runShown(QWidget *window);
    // The chart stands in the window, or in its place the text of why it cannot.
    void chartShown();

private:
    void buildControls();
    // failure: why the file could not be read, shown instead of the pairs.
    void showPairs(const QList<HistoryQueries::Pair> &pairs, const QString &failure);
    // The line above the pairs: why nothing is shown; hidden when empty.
    void showStatus(const QString &text);
    void pairSelected();
    void showRuns(const QList<HistoryQueries::RunSummary> &runs);
    // The pair's chart from its runs, or with "Alle Adressen dieses Begriffs" every address read
    // from the same pages, read for it.
    void drawPairChart();
    void drawChart(const QList<HistoryQueries::Series> &lines, bool allAddresses = false);
    // Loads the chart module and puts the chart in the place kept for it.
    void loadChart();
    // The selected run, or the pair's newest when none is selected; nothing without a pair.
    const HistoryQueries::RunSummary *chosenRun() const;
    void showRunClicked();
    void takeOverClicked();
    void deleteRunClicked();
    void deletePairClicked();
    void exportClicked();
    void deleted(bool ok);
    void updateButtons();
    void showRunGrid(const RunRecord &run);

    HistoryQueries::Reader reader;
    QList<HistoryQueries::Pair> shownPairs;
    QList<HistoryQueries::RunSummary> shownRuns;
    QString selectedAddress;
    QString selectedTerm;
    // Engine slots shown as columns, in order, with their names.
    QList<int> engineColumns;
    quint64 pairRequest = 0;

    QLabel *lblStatus = nullptr;
    ReadOnlyTable *tblPaare = nullptr;
    HistoryWindowDetail::PairsModel *pairsModel = nullptr;
    ReadOnlyTable *tblLaeufe = nullptr;
    HistoryWindowDetail::RunsModel *runsModel = nullptr;
    QSplitter *parts = nullptr;
    // The chart's place until it is loaded; says why when it cannot be.
    QLabel *lblDiagramm = nullptr;
    bool chartAsked = false;
    HistoryChart *chart = nullptr;
    QWidget *chtVerlauf = nullptr;
    // What the chart shows, kept for a chart loaded after the runs were read.
    QList<HistoryQueries::Series> chartLines;
    QString chartDescription;
    QCheckBox *chkAlleAdressen = nullptr;
    quint64 chartRequest = 0;
    QPushButton *butAnzeigen = nullptr;
    QPushButton *butUebernehmen = nullptr;
    QPushButton *butLaufLoeschen = nullptr;
    QPushButton *butPaarLoeschen = nullptr;
    QPushButton *butExportieren = nullptr;
    QPushButton *butSchliessen = nullptr;
};
