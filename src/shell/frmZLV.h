#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>

#include "history/frmVerlauf.h"
#include "history/HistoryQueries.h"
#include "history/HistoryWriter.h"
#include "model/RunState.h"
#include "run/GridPainter.h"
#include "run/PageViewer.h"
#include "run/RunDriver.h"
#include "run/RunView.h"
#include "settings/TermListFormat.h"
#include "shell/ListRunner.h"

class ClickLabel;
class FlexGrid;
struct RunRecord;
class QCheckBox;
class QComboBox;
class QPushButton;
class SelectAllLineEdit;
class StatusTexts;

// The main window: input fields, engine choice, the result grid and the menus.
// It owns all run state for the life of the program.
class frmZLV : public QMainWindow, public RunView
{
    Q_OBJECT

public:
    explicit frmZLV(QWidget *parent = nullptr);
    ~frmZLV() override;

    QString statusText() const;
    QString progressText() const;
    FlexGrid &grid();

    // RunView
    QString queryText() const override;
    int pageIndex() const override;
    bool engineTicked(int engine) const override;
    QString addressText() const override;
    void focusQuery() override;
    void setStatusText(const QString &text) override;
    void setProgressText(const QString &text) override;
    void showEngineRows(const QStringList &engineNames) override;
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text, const QString &title) override;
    void PaintGrid() override;
    CellTally cellTally() const override;
    void CloseMainWindow() override;
    void HyperJump(const QString &url) override;
    void openFile(const QString &path) override;
    bool windowClosed() const override { return closed; }
    void runEnded(RunEnding ending) override;

    // Up to five competitors' addresses whose places the next runs read from the same pages and
    // keep beside the own address's; empty for none. They hold until set again.
    void setRivals(const QStringList &rivals);

    // The history window while it is open.
    frmVerlauf *historyWindow() const { return verlauf; }

    static QString homePageAddress();
    static QString helpAddress();

    // Deletes the saved pages, keeps the run under way as closed, gives back the fetch slots and
    // closes the history window, once; false when already done. Every ordinary end of the
    // program comes through here.
    bool shutDown();
    // The display has gone, and the toolkit ends the process (exit()) as soon as this returns:
    // the shut-down without any window, while everything it needs still stands, and the history
    // written and its thread ended.
    void displayLost();
    // exit() has begun, and what it takes down first may be what the shut-down needs: no
    // database work starts any more, and the saved pages are deleted if that has not been done.
    void exitBegun();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend struct frmZLVTesting;

    void buildControls();
    void buildMenus();
    void setUpTabOrder();
    void loadSequence();
    void setUpGridAndPageList();
    // The link's colour, readable on the window's background.
    void colorLink();

    void openSettings();
    void openEngines();
    // The check boxes and the grid's rows show the catalogue's names.
    void showEngineNames();
    void openAbout();
    // "Datei → Begriffsliste ...": the dialog, and the list it starts.
    void openTermList();
    // Runs terms one after another, each as Start runs it, for the list's addresses.
    void startList(const TermList &list);
    // One term of the list: the fields take the term and the own address, then Start's run.
    bool runListTerm(int index, int count, const QString &term);
    void listEnded(int done, int count);
    // The status shows which term of the list is asked, before the run's own status.
    void showListStep(const QString &step);
    void gridClicked();
    void startClicked();
    // What a Start click runs, and each term of a list.
    void startRun();
    // A run is in the history file: completion and the history window read it.
    void runSaved();
    void openHistory();
    // "Übernehmen" in the history window: its run's inputs into the fields and boxes.
    void takeInputs(const RunRecord &inputs);
    // The fields offer the stored addresses and terms; read off the GUI thread.
    void refreshCompletion();
    HistoryQueries::Reader &reader();
    // The run's pair in the history: the best of each engine in the last run that it answered
    // in, read once the runs before are in the file.
    void readPreviousBests();
    // The change column of every row: how each known place moved against the run read.
    void paintChanges();
    void copyGrid();
    void exportResults();
    // Message boxes stand on their own once the window has closed.
    QWidget *dialogParent();
    // shutDown() but for the history window; false when already done.
    bool endRunAndPages();
    // A fault of the history file: shown once the run under way, if any, has ended.
    void historyFault(const QString &message);
    void showHeldMessages();

    RunState state;
    GridPainter painter;
    RunDriver driver;
    PageViewer viewer;
    HistoryWriter history;
    bool closed = false;
    // The Start click of the run under way (or the last one), and its address and term as they
    // stood then, for its record and the export.
    QDateTime runStartUtc;
    QString runAddress;
    QString runTerm;
    // The competitors for the next runs, and those of the run under way (or the last one).
    QStringList rivals;
    QStringList runRivals;
    // The address the run is kept under in the history, once its engines are known.
    QString runPair;
    // Counts the runs' grids, so that an answer for an earlier one is dropped.
    quint64 gridRun = 0;
    // What the history answered for the run under way; nothing while it has not.
    std::optional<HistoryQueries::Bests> previousBests;
    QStringList heldMessages;
    // Made after the first paint, when first needed: the start-up reads nothing of the history.
    HistoryQueries::Reader *historyReader = nullptr;
    // The list under way: its addresses, the competitors before it, which term is asked.
    TermList runningList;
    QStringList rivalsBeforeList;
    QString listStep;
    QString runStatus; // the run's own status, shown after listStep
    ListRunner termList;
    QPointer<frmVerlauf> verlauf;

    SelectAllLineEdit *txtURL = nullptr;
    SelectAllLineEdit *txtQuery = nullptr;
    QPushButton *butStart = nullptr;
    QPushButton *butStop = nullptr;
    std::array<QCheckBox *, kEngineCount + 1> engineBoxes{};
    QComboBox *comboAnzSeiten = nullptr;
    FlexGrid *gridOutput = nullptr;
    ClickLabel *imgZLV = nullptr;
    ClickLabel *lblZLV = nullptr;
    StatusTexts *statusTexts = nullptr;
};
