#pragma once

#include <QMainWindow>

#include <array>

#include "model/RunState.h"
#include "run/GridPainter.h"
#include "run/PageViewer.h"
#include "run/RunDriver.h"
#include "run/RunView.h"

class ClickLabel;
class FlexGrid;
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

    static QString homePageAddress();
    static QString helpAddress();

    // Gives back the fetch slots and deletes the saved pages, once, without touching the
    // window; false when already done. Every end of the program comes through here.
    bool shutDown();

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
    void gridClicked();
    // Message boxes stand on their own once the window has closed.
    QWidget *dialogParent();

    RunState state;
    GridPainter painter;
    RunDriver driver;
    PageViewer viewer;
    bool closed = false;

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
