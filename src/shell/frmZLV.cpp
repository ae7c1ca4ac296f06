#include "shell/frmZLV.h"

#include "config-zelvano.h"
#include "history/CsvExport.h"
#include "history/frmVerlauf.h"
#include "history/HistoryChange.h"
#include "history/HistoryGrid.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowText.h"
#include "model/EngineCatalogue.h"
#include "run/CellText.h"
#include "run/RunText.h"
#include "run/UpdateCheck.h"
#include "settings/EnginesFile.h"
#include "settings/frmBegriffsliste.h"
#include "settings/frmEinstellungen.h"
#include "settings/frmSuchmaschinen.h"
#include "settings/OptionsFile.h"
#include "settings/TermListFile.h"
#include "shell/Application.h"
#include "shell/frmAbout.h"
#include "shell/ShellText.h"
#include "widgets/AccessibleTree.h"
#include "widgets/ClickLabel.h"
#include "widgets/Contrast.h"
#include "widgets/Desktop.h"
#include "widgets/FieldCompleter.h"
#include "widgets/FileDialog.h"
#include "widgets/FlexGrid.h"
#include "widgets/FocusButton.h"
#include "widgets/LabelledComboBox.h"
#include "widgets/MsgBox.h"
#include "widgets/Place.h"
#include "widgets/SelectAllLineEdit.h"
#include "widgets/StatusTexts.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <functional>

namespace {

// The client area draws the etched line under the menu bar, in the palette's shadow and light.
class ClientArea : public QWidget
{
public:
    using QWidget::QWidget;

    // Called once, after the first paint.
    std::function<void()> firstPainted;

protected:
    // The dark row at y 0 and the light row at y 1 together look engraved. Their end point of 8040
    // twips lies just past the client area's 8025, so the line reaches the right edge and the rest
    // is clipped.
    void paintEvent(QPaintEvent *) override
    {
        // The exchange empties the callback as it is handed over, so later paints skip it. The
        // zero timer lets this paint finish first, and with the widget as its context the call is
        // dropped if the widget goes away before then.
        if (firstPainted)
            QTimer::singleShot(0, this, std::exchange(firstPainted, nullptr));
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, twips(8040), 0);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 1, twips(8040), 1);
    }
};

// The link's blue, unless the theme's background leaves it too little contrast.
constexpr QRgb kLinkBlue = 0x0000ff;

// Where each engine's check box stands; its text is the engine's name in the catalogue.
struct EngineBoxLayout {
    // Becomes the check box's object name; it is not shown to the user.
    const char *name;
    QRect geometry;
};

// In order of engine number, which counts from 1 while the array counts from 0: engine 2 takes
// entry 1, chkGooglede. Moving a row would give an engine another one's place and object name.
const std::array<EngineBoxLayout, kEngineCount> kEngineBoxes = {{
    {"chkAltavistade", twipsRect(480, 1560, 1335, 195)},
    {"chkGooglede", twipsRect(2280, 1560, 1335, 195)},
    {"chkFireballde", twipsRect(3960, 1560, 1335, 195)},
    {"chkInfoseekde", twipsRect(5760, 1560, 1455, 255)},
    {"chkExcitede", twipsRect(480, 1920, 1455, 195)},
    {"chkLycosde", twipsRect(2280, 1920, 1335, 195)},
    {"chkHotbotde", twipsRect(3960, 1920, 1575, 195)},
    {"chkAbacho", twipsRect(5760, 1920, 1335, 195)},
}};

} // namespace

frmZLV::frmZLV(QWidget *parent)
    : QMainWindow(parent)
    , driver(*this, state)
    , viewer(*this)
    , history([this](const QString &message) { historyFault(message); }, [this] { runSaved(); })
    , termList({[this](int index, int count, const QString &term) { return runListTerm(index, count, term); },
                [this](int, int) { setStatusText(ShellText::listPause(runningList.pauseSeconds)); },
                [this](int done, int count) { listEnded(done, count); }})
{
    setObjectName(QStringLiteral("frmZLV"));
    setWindowTitle(AppInfo::AppTitle);
    setWindowIcon(Application::appIcon());
    buildControls();
    buildMenus();
    setUpTabOrder();
    loadSequence();
    driver.setUpdateCheck([this] { CheckForUpdate(*this, state, driver); });
    // Fixed size: the window takes exactly the size of its menu bar, client area and status bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    txtURL->focusAndSelectAll();
}

frmZLV::~frmZLV() = default;

void frmZLV::buildControls()
{
    auto *client = new ClientArea(this);
    client->setObjectName(QStringLiteral("clientArea"));
    client->setFixedSize(twips(8025), twips(6780));
    setCentralWidget(client);
    client->firstPainted = [this] { refreshCompletion(); };

    txtURL = new SelectAllLineEdit(QStringLiteral("http://"), client);
    place(txtURL, "txtURL", twipsRect(360, 240, 4455, 285));
    auto *label1 = new QLabel(QStringLiteral("URL"), client);
    place(label1, "Label1", twipsRect(4920, 285, 495, 255));
    label1->setBuddy(txtURL);
    txtURL->setAccessibleName(label1->text());
    butStart = new FocusButton(QStringLiteral("Start"), client);
    place(butStart, "butStart", twipsRect(6000, 240, 1575, 375));
    butStart->setDefault(true);

    txtQuery = new SelectAllLineEdit(client);
    place(txtQuery, "txtQuery", twipsRect(360, 720, 4455, 285));
    auto *label2 = new QLabel(QStringLiteral("Suchbegriff"), client);
    place(label2, "Label2", twipsRect(4920, 765, 975, 255));
    label2->setBuddy(txtQuery);
    txtQuery->setAccessibleName(label2->text());
    butStop = new FocusButton(QStringLiteral("Stop"), client);
    place(butStop, "butStop", twipsRect(6000, 720, 1575, 375));

    auto *frmSumas = new QGroupBox(QStringLiteral("Diese Suchmaschinen abfragen"), client);
    place(frmSumas, "frmSumas", twipsRect(360, 1200, 7215, 1215));
    frmSumas->setFocusPolicy(Qt::NoFocus);
    for (int e = 1; e <= kEngineCount; ++e) {
        const EngineBoxLayout &layout = kEngineBoxes[e - 1];
        auto *box = new QCheckBox(builtInEngineName(e), client);
        // Positions are relative to the client area; the group box only frames them.
        place(box, layout.name, layout.geometry);
        box->setChecked(true);
        engineBoxes[e] = box;
    }

    comboAnzSeiten = new LabelledComboBox(client);
    place(comboAnzSeiten, "comboAnzSeiten", twipsRect(360, 2640, 1335, 315));
    comboAnzSeiten->setEditable(false);
    auto *lblAnzSeiten = new QLabel(QStringLiteral("je Suchmaschine abfragen"), client);
    place(lblAnzSeiten, "lblAnzSeiten", twipsRect(1800, 2670, 2055, 255));
    lblAnzSeiten->setBuddy(comboAnzSeiten);
    comboAnzSeiten->setAccessibleName(lblAnzSeiten->text());

    const std::array<QRect, kFetchSlots + 1> sinkGeometry = {
        QRect(), twipsRect(5760, 2640, 615, 285), twipsRect(4920, 2640, 615, 285), twipsRect(4080, 2640, 615, 285)};
    for (int k = 1; k <= kFetchSlots; ++k) {
        auto *sink = new QLineEdit(client);
        place(sink, QStringLiteral("txtSock%1").arg(k).toLatin1().constData(), sinkGeometry[k]);
        sink->setFocusPolicy(Qt::NoFocus);
        sink->setVisible(false);
    }
    // The sinks are the program's own; screen readers have nothing to read there.
    leaveHiddenChildrenOut(client);

    gridOutput = new FlexGrid(client);
    place(gridOutput, "gridOutput", twipsRect(360, 3120, 7215, 2295));
    QFont gridFont(QStringLiteral("Arial"));
    gridFont.setPointSizeF(8.25);
    gridOutput->setFont(gridFont);
    gridOutput->setAccessibleName(ShellText::GridName);
    gridOutput->setOpenActionName(CellText::OpenAction);
    connect(gridOutput, &FlexGrid::gridClicked, this, &frmZLV::gridClicked);
    connect(gridOutput, &FlexGrid::copyRequested, this, &frmZLV::copyGrid);

    imgZLV = new ClickLabel(client);
    place(imgZLV, "imgZLV", twipsRect(1440, 5640, 5145, 630));
    imgZLV->setFrameShape(QFrame::Box);
    imgZLV->setLineWidth(1);
    imgZLV->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Through QImage: a pixmap loaded by name goes into Qt's pixmap cache, whose timer would
    // wake the idle program half a minute after start.
    imgZLV->setPixmap(QPixmap::fromImage(QImage(QStringLiteral(":/zelvano/banner.png"))));
    imgZLV->setToolTip(ShellText::LinkToolTip);
    imgZLV->setCursor(Qt::PointingHandCursor);
    connect(imgZLV, &ClickLabel::clicked, this, [this] { HyperJump(homePageAddress()); });

    lblZLV = new ClickLabel(ShellText::makerLink(), client);
    place(lblZLV, "lblZLV", twipsRect(1485, 6360, 5055, 255));
    QFont linkFont = lblZLV->font();
    linkFont.setPixelSize(11); // 8.25 points at 96 dpi, in pixels like the layout
    linkFont.setUnderline(true);
    lblZLV->setFont(linkFont);
    colorLink();
    lblZLV->setToolTip(ShellText::LinkToolTip);
    lblZLV->setCursor(Qt::PointingHandCursor);
    lblZLV->setFocusPolicy(Qt::TabFocus);
    connect(lblZLV, &ClickLabel::clicked, this, [this] { HyperJump(homePageAddress()); });

    auto *sbrZLV = new QStatusBar(this);
    sbrZLV->setObjectName(QStringLiteral("sbrZLV"));
    sbrZLV->setSizeGripEnabled(false);
    sbrZLV->setFixedSize(twips(8025), twips(270));
    statusTexts = new StatusTexts(sbrZLV, ShellText::Ready);
    statusTexts->statusLabel()->setObjectName(QStringLiteral("sbrZLVText"));
    statusTexts->countLabel()->setObjectName(QStringLiteral("sbrZLVProgress"));
    setStatusBar(sbrZLV);

    keepTextsWhole(client);

    connect(butStart, &QPushButton::clicked, this, &frmZLV::startClicked);
    connect(butStop, &QPushButton::clicked, this, [this] {
        driver.stopClicked();
        // A list ends after the run under way, or at once in its pause.
        termList.stop();
    });

    // Enter starts a run from the fields, the check boxes and the list, as the default button
    // would in a dialog; a main window does not do that by itself. On the grid, Enter opens
    // the cell under the cursor instead.
    for (QWidget *w : std::initializer_list<QWidget *>{txtURL, txtQuery, butStart, butStop, comboAnzSeiten})
        w->installEventFilter(this);
    for (int e = 1; e <= kEngineCount; ++e)
        engineBoxes[e]->installEventFilter(this);
}

void frmZLV::buildMenus()
{
    const auto named = [](auto *item, const char *name) {
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    // Each menu and each entry has an access key of its own: Alt+D, then S opens the engines.
    QMenu *mnuDatei = named(menuBar()->addMenu(QStringLiteral("&Datei")), "mnuDatei");
    QAction *mnuEinstellungen = named(mnuDatei->addAction(QStringLiteral("&Einstellungen ...")), "mnuEinstellungen");
    QAction *mnuSuchmaschinen = named(mnuDatei->addAction(ShellText::EnginesMenu), "mnuSuchmaschinen");
    QAction *mnuBegriffsliste = named(mnuDatei->addAction(ShellText::TermListMenu), "mnuBegriffsliste");
    QAction *mnuVerlauf = named(mnuDatei->addAction(ShellText::withAccessKey(HistoryWindowText::Menu, u'V')),
                                "mnuVerlauf");
    QAction *mnuExportieren = named(mnuDatei->addAction(ShellText::withAccessKey(HistoryWindowText::ExportMenu, u'x')),
                                    "mnuExportieren");
    QAction *mnuBeenden = named(mnuDatei->addAction(QStringLiteral("&Beenden")), "mnuBeenden");

    QMenu *mnuHilfe = named(menuBar()->addMenu(QStringLiteral("&Hilfe")), "mnuHilfe");
    QAction *mnuInhalt = named(mnuHilfe->addAction(QStringLiteral("&Inhalt")), "mnuInhalt");
    QAction *mnuUeberZLV = named(mnuHilfe->addAction(QStringLiteral("Über &Zelvano")), "mnuUeberZLV");

    connect(mnuEinstellungen, &QAction::triggered, this, &frmZLV::openSettings);
    connect(mnuSuchmaschinen, &QAction::triggered, this, &frmZLV::openEngines);
    connect(mnuBegriffsliste, &QAction::triggered, this, &frmZLV::openTermList);
    connect(mnuVerlauf, &QAction::triggered, this, &frmZLV::openHistory);
    connect(mnuExportieren, &QAction::triggered, this, &frmZLV::exportResults);
    connect(mnuBeenden, &QAction::triggered, this, &frmZLV::CloseMainWindow);
    connect(mnuInhalt, &QAction::triggered, this, [this] { HyperJump(helpAddress()); });
    connect(mnuUeberZLV, &QAction::triggered, this, &frmZLV::openAbout);
}

// Sets the keyboard order explicitly, because creation order differs from it: butStop is created
// before the check boxes but comes after the grid here.
void frmZLV::setUpTabOrder()
{
    QList<QWidget *> chain{txtURL, txtQuery, butStart};
    for (int e = 1; e <= kEngineCount; ++e)
        chain << engineBoxes[e];
    chain << gridOutput << butStop << comboAnzSeiten << lblZLV;
    // Each call links two neighbours, so a chain of n widgets takes n - 1 calls, and the order
    // holds only if the pairs are linked from front to back.
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void frmZLV::loadSequence()
{
    // Settings file first; then grid and page list; then the catalogue and the user's rows.
    // The window is not on screen yet, so a message stands on its own.
    const auto tell = [](const QString &text) { MsgBox::show(nullptr, text); };
    LoadOptions(state, tell);
    setUpGridAndPageList();
    FillEngineCatalogue(state);
    // Without a file of the user's own, the rows are the built-in ones, and they no longer
    // answer: the status bar says where today's are until the first run or the dialog's OK.
    if (!LoadEngines(state, tell))
        statusBar()->showMessage(ShellText::TodaysEnginesNotice);
    showEngineNames();
}

// Runs at start and again after the engines dialog is accepted. It reads the names from column 1
// of EngineTable, so the table must be filled first.
void frmZLV::showEngineNames()
{
    for (int e = 1; e <= kEngineCount; ++e) {
        QCheckBox *box = engineBoxes[e];
        const QString &name = state.EngineTable[e][1];
        // The box keeps its width: a longer name is cut short, and the tool tip has it whole.
        const int room = box->width() - box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                         - box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        const QFontMetrics metrics(box->font());
        // Measured on the plain name, before ampersands are doubled below; the doubled ones are
        // drawn as one and would make the text seem too wide.
        const QString shown = metrics.horizontalAdvance(name) <= room ? name
                                                                      : metrics.elidedText(name, Qt::ElideRight, room);
        // An "&" is a letter of the name, not the mark of a shortcut.
        box->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // A name that fits gets an empty tool tip, which also clears one left by an earlier,
        // longer name.
        box->setToolTip(shown == name ? QString() : name);
    }
    // The rows of the last run take the new names too, as their cells' tool tips do.
    for (int e = 1; e <= kEngineCount; ++e) {
        // EngineRow is used only for engines marked as enabled; the others are skipped and no row
        // is renamed for them.
        if (state.EngineEnabled[e])
            gridOutput->setRowCaption(state.EngineRow[e], state.EngineTable[e][1]);
    }
}

void frmZLV::setUpGridAndPageList()
{
    // The place and its change stand in the room right of the pages.
    gridOutput->layOutResultColumns({{CellText::PlaceColumn, 700}, {CellText::ChangeColumn, 900}});

    comboAnzSeiten->addItems({QStringLiteral("1 Seite"), QStringLiteral("2 Seiten"), QStringLiteral("3 Seiten"),
                              QStringLiteral("4 Seiten"), QStringLiteral("5 Seiten")});
    comboAnzSeiten->setCurrentIndex(2);
}

QString frmZLV::homePageAddress()
{
    return AppInfo::makerAddress(QStringLiteral("?ref=tq072"));
}

QString frmZLV::helpAddress()
{
    return AppInfo::makerAddress(QStringLiteral("/software/hilfe/inhalt.htm"));
}

QString frmZLV::statusText() const
{
    return statusTexts->status();
}

QString frmZLV::queryText() const
{
    return txtQuery->text();
}

// Counts from 0: "1 Seite" gives 0 and "5 Seiten" gives 4. Callers that need the number of pages
// must add 1.
int frmZLV::pageIndex() const
{
    return comboAnzSeiten->currentIndex();
}

// Expects an engine number from 1 to kEngineCount; there is no range check, and element 0 holds no
// box.
bool frmZLV::engineTicked(int engine) const
{
    return engineBoxes[engine]->isChecked();
}

QString frmZLV::addressText() const
{
    return txtURL->text();
}

void frmZLV::focusQuery()
{
    txtQuery->focusAndSelectAll();
}

void frmZLV::setStatusText(const QString &text)
{
    statusBar()->clearMessage();
    runStatus = text;
    statusTexts->setStatus(listStep.isEmpty() ? text : ShellText::listStatus(listStep, text));
}

void frmZLV::showListStep(const QString &step)
{
    listStep = step;
    setStatusText(runStatus);
}

void frmZLV::setProgressText(const QString &text)
{
    statusTexts->setCount(text);
}

QString frmZLV::progressText() const
{
    return statusTexts->count();
}

CellTally frmZLV::cellTally() const
{
    return painter.tally();
}

// Keeps plain blue while it contrasts enough with the window's background, and otherwise derives a
// readable ink from the theme's own link colour. By the common WCAG formula, pure blue has about
// 8.6 to 1 on white but only 2.4 to 1 on black.
void frmZLV::colorLink()
{
    const QColor background = palette().color(QPalette::Window);
    QColor ink = QColor::fromRgb(kLinkBlue);
    if (contrastRatio(ink, background) < kReadableContrast)
        ink = readableOn(palette().color(QPalette::Link), background);
    // Starts from the label's own palette and changes just the text colour. The result goes to the
    // label and not to the window, so changeEvent here is not set off again.
    QPalette linkPalette = lblZLV->palette();
    linkPalette.setColor(QPalette::WindowText, ink);
    lblZLV->setPalette(linkPalette);
}

// A switch of theme recolours the link. The null test covers a palette change that arrives before
// buildControls has created the label.
void frmZLV::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && lblZLV)
        colorLink();
}

FlexGrid &frmZLV::grid()
{
    return *gridOutput;
}

void frmZLV::showEngineRows(const QStringList &engineNames)
{
    gridOutput->setRows(1);
    for (const QString &name : engineNames)
        gridOutput->addItem(name);
    gridOutput->setAskedColumns(state.PagesPerEngine);
    runPair = GridPainter::pairAddress(state, runAddress);
    readPreviousBests();
}

namespace {

// The change column stands after the place.
constexpr int kChangeColumn = GridPainter::kPlaceColumn + 1;

} // namespace

void frmZLV::readPreviousBests()
{
    const quint64 run = ++gridRun;
    previousBests.reset();
    // The history is first read after the first paint (the start-up reads nothing of it): a
    // window not yet painted shows no change, as no one looks at it.
    if (closed || !historyReader)
        return;
    // The run before may still be on its way into the file.
    history.afterSaved([this, run, address = runPair, term = runTerm] {
        if (closed || run != gridRun)
            return;
        reader().read(
            [address, term](QSqlDatabase &db) {
                QString failure;
                HistoryQueries::Bests found = HistoryQueries::lastAnswered(db, address, term, &failure);
                // A history that cannot be read has nothing to compare with.
                return failure.isEmpty() ? found : HistoryQueries::Bests{};
            },
            [this, run](const HistoryQueries::Bests &found) {
                if (closed || run != gridRun)
                    return;
                previousBests = found;
                paintChanges();
            });
    });
}

void frmZLV::paintChanges()
{
    for (int e = 1; e <= kEngineCount; ++e) {
        if (!state.EngineEnabled[e])
            continue;
        QString shown;
        QString spoken;
        const EnginePlace place = painter.enginePlace(state, e);
        if (const auto change = previousBests ? HistoryChange::sincePrevious((*previousBests)[size_t(e)], place)
                                              : std::nullopt) {
            shown = change->kind == HistoryChange::Kind::Same ? CellText::UnchangedMark : HistoryChange::shown(*change);
            spoken = HistoryChange::spoken(*change);
        }
        gridOutput->setCol(kChangeColumn);
        gridOutput->setRow(state.EngineRow[e]);
        gridOutput->setCellText(shown, spoken);
    }
}

void frmZLV::showMessage(const QString &text)
{
    // A box after each term would hold the list until answered: one box says when it ends.
    if (termList.running() && text == RunText::Finished)
        return;
    MsgBox::show(dialogParent(), text);
}

// Any answer other than Yes counts as no.
bool frmZLV::askYesNo(const QString &text, const QString &title)
{
    return MsgBox::show(dialogParent(), text, title, MsgBox::Buttons::YesNo) == MsgBox::Answer::Yes;
}

QWidget *frmZLV::dialogParent()
{
    return closed ? nullptr : this;
}

void frmZLV::PaintGrid()
{
    painter.PaintGrid(state, *gridOutput, txtURL->text());
    paintChanges();
}

bool frmZLV::shutDown()
{
    if (!endRunAndPages())
        return false;
    if (verlauf)
        verlauf->close();
    return true;
}

bool frmZLV::endRunAndPages()
{
    if (closed)
        return false;
    // First: a page must not stay behind, whatever goes wrong after.
    viewer.DeleteSavedPages();
    // Taken while the window still shows it: a run under way is kept as closed.
    driver.tellEndNow();
    closed = true;
    // No further term of a list; the run under way ends as the close ends it.
    termList.stop();
    driver.closeSlotSockets();
    history.finish(HistoryWriter::kEndWaitMs);
    return true;
}

void frmZLV::displayLost()
{
    // No window is touched: there is no display to draw on.
    endRunAndPages();
    history.end();
}

void frmZLV::exitBegun()
{
    history.refuse(HistoryWriter::kEndWaitMs);
    if (closed)
        return;
    closed = true;
    // Only the files: the sockets' TLS sessions may have lost their library's state already,
    // and the process's end closes the sockets anyway.
    viewer.DeleteSavedPages();
}

void frmZLV::runEnded(RunEnding ending)
{
    RunRecord record = painter.runRecord(state, runAddress, runTerm);
    // The cells were judged with the address as typed; the pair is its matched form.
    record.address = runPair;
    record.startUtc = runStartUtc;
    record.ending = ending;
    QList<RunRecord> fetch{record};
    for (GridPainter::RivalRun &rival : GridPainter::rivalRuns(state, runAddress, runRivals, runTerm)) {
        rival.record.startUtc = runStartUtc;
        rival.record.ending = ending;
        fetch.append(std::move(rival.record));
    }
    history.save(std::move(fetch));
}

void frmZLV::setRivals(const QStringList &addresses)
{
    rivals = addresses;
}

void frmZLV::historyFault(const QString &message)
{
    if (closed)
        return;
    // A box during a run would hold the run's passes until it is answered.
    heldMessages << message;
    showHeldMessages();
}

// Each box runs its own event loop, in which the user may start a run or close the window, so the
// conditions are tested again before the next message. takeFirst removes a message before showing
// it, so a nested call cannot show it twice.
void frmZLV::showHeldMessages()
{
    while (!driver.runActive() && !closed && !heldMessages.isEmpty())
        showMessage(heldMessages.takeFirst());
}

// Shuts down first and closes afterwards. close() leads to closeEvent, whose own call to shutDown
// then finds the work done. If shutDown had already run, the window is not closed a second time.
void frmZLV::CloseMainWindow()
{
    if (shutDown())
        close();
}

void frmZLV::HyperJump(const QString &url)
{
    Desktop::shellOpen(url);
}

void frmZLV::openFile(const QString &path)
{
    Desktop::openFile(path);
}

// Closing by the window frame arrives here without CloseMainWindow, so the shutdown is called here
// too. The event is accepted whatever shutDown returns.
void frmZLV::closeEvent(QCloseEvent *event)
{
    shutDown();
    event->accept();
}

// Sees the keys of the widgets registered in buildControls before they do. Main Enter and keypad
// Enter are separate key codes, so both are tested. Returning true stops the key there, so a
// focused button does not handle it as well.
bool frmZLV::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With the page list dropped down, Enter has to reach the list to pick an entry, so it
            // must not start a run.
            if (watched == comboAnzSeiten && comboAnzSeiten->view()->isVisible())
                return QMainWindow::eventFilter(watched, event);
            (watched == butStop ? butStop : butStart)->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmZLV::openSettings()
{
    frmEinstellungen dialog(state, this);
    dialog.exec();
}

void frmZLV::openEngines()
{
    frmSuchmaschinen dialog(state, this);
    if (dialog.exec() == QDialog::Accepted) {
        statusBar()->clearMessage();
        showEngineNames();
        PaintGrid();
    }
}

void frmZLV::openAbout()
{
    frmAbout dialog(this);
    dialog.exec();
}

void frmZLV::gridClicked()
{
    viewer.cellClicked(state, gridOutput->mouseRow(), gridOutput->mouseCol());
}

void frmZLV::startClicked()
{
    // The list starts its runs itself, one after another.
    if (termList.running())
        return;
    startRun();
}

void frmZLV::startRun()
{
    if (!driver.runActive()) {
        // The last run is kept before its inputs give way to this one's.
        driver.tellEndNow();
        runStartUtc = QDateTime::currentDateTimeUtc();
        runAddress = addressText();
        runTerm = queryText();
        runRivals = rivals;
    }
    // The whole run happens in here.
    driver.startClicked();
    showHeldMessages();
}

void frmZLV::openTermList()
{
    // The list is small and the dialog waits for it anyway, as the engines dialog reads its rows.
    const TermListFile::Loaded loaded = TermListFile::load(TermListFile::path());
    if (loaded.status == TermListFile::Loaded::Status::Damaged
        || loaded.status == TermListFile::Loaded::Status::Unreadable)
        MsgBox::show(this, loaded.message);
    frmBegriffsliste dialog(loaded.list, !driver.runActive() && !termList.running(), this);
    if (dialog.exec() == frmBegriffsliste::StartRequested)
        startList(dialog.list());
}

void frmZLV::startList(const TermList &list)
{
    if (termList.running() || driver.runActive() || closed || list.terms.isEmpty() || list.addresses.isEmpty())
        return;
    runningList = list;
    rivalsBeforeList = rivals;
    termList.start(list.terms, list.pauseSeconds);
}

bool frmZLV::runListTerm(int index, int count, const QString &term)
{
    if (closed)
        return false;
    txtURL->setText(runningList.addresses.first());
    txtQuery->setText(term);
    setRivals(runningList.addresses.mid(1));
    showListStep(ShellText::listStep(index, count));
    startRun();
    return !closed;
}

void frmZLV::listEnded(int done, int count)
{
    setRivals(rivalsBeforeList);
    if (closed)
        return;
    showListStep(QString());
    showMessage(ShellText::listFinished(done, count));
}

// Without a reader no completion has been read yet, and the first read will find this run anyway.
// The history window is reloaded only while it is open.
void frmZLV::runSaved()
{
    if (closed)
        return;
    // The run just kept may be a new pair.
    if (historyReader)
        refreshCompletion();
    if (verlauf)
        verlauf->reload();
}

// Keeps at most one history window: a second call brings the open one to the front. After it has
// been closed, the cleared pointer leads to a new window with its own connections.
void frmZLV::openHistory()
{
    if (!verlauf) {
        verlauf = new frmVerlauf(HistoryStore::defaultPath(), this);
        verlauf->setAttribute(Qt::WA_DeleteOnClose);
        connect(verlauf, &frmVerlauf::inputsTaken, this, &frmZLV::takeInputs);
        connect(verlauf, &frmVerlauf::historyChanged, this, &frmZLV::refreshCompletion);
    }
    verlauf->show();
    verlauf->raise();
    verlauf->activateWindow();
}

// Fills in the inputs without starting a run. Start gets the focus, so pressing Enter is enough to
// repeat the search.
void frmZLV::takeInputs(const RunRecord &inputs)
{
    txtURL->setText(inputs.address);
    txtQuery->setText(inputs.term);
    // The clamp keeps a stored number within the list before 1 is taken off for the index: 3 pages
    // give index 2, 0 gives index 0 and 9 gives index 4.
    comboAnzSeiten->setCurrentIndex(std::clamp(inputs.pagesPerEngine, 1, comboAnzSeiten->count()) - 1);
    for (int e = 1; e <= kEngineCount; ++e) {
        // Boxes of engines missing from the record are unticked, so nothing remains of the earlier
        // choice.
        const bool ticked = std::any_of(inputs.engines.begin(), inputs.engines.end(),
                                        [e](const EngineRecord &engine) { return engine.engine == e; });
        engineBoxes[e]->setChecked(ticked);
    }
    activateWindow();
    butStart->setFocus(Qt::OtherFocusReason);
}

HistoryQueries::Reader &frmZLV::reader()
{
    if (!historyReader)
        historyReader = new HistoryQueries::Reader(HistoryStore::defaultPath(), this);
    return *historyReader;
}

void frmZLV::refreshCompletion()
{
    if (closed)
        return;
    reader().read([](QSqlDatabase &db) { return HistoryQueries::completions(db); },
                  [this](const HistoryQueries::Completions &found) {
                      const auto offer = [this](SelectAllLineEdit *field, const QStringList &words) {
                          auto *completer = qobject_cast<FieldCompleter *>(field->completer());
                          if (!completer) {
                              if (words.isEmpty())
                                  return;
                              completer = new FieldCompleter(field);
                              // Enter with the list open starts the run, as it does without.
                              connect(completer, &FieldCompleter::entered, butStart, &QPushButton::click);
                          }
                          completer->setWords(words);
                      };
                      offer(txtURL, found.addresses);
                      offer(txtQuery, found.terms);
                  });
}

void frmZLV::copyGrid()
{
    // The place and its change as the grid shows them.
    HistoryGrid::MoreColumns summaries{{CellText::PlaceColumn, CellText::ChangeColumn}, {}};
    for (int e = 1; e <= kEngineCount; ++e) {
        if (state.EngineEnabled[e])
            summaries.cells.insert(e, {gridOutput->textAt(state.EngineRow[e], GridPainter::kPlaceColumn),
                                       gridOutput->textAt(state.EngineRow[e], kChangeColumn)});
    }
    FlexGrid::copyText(HistoryGrid::clipboardText(painter.runRecord(state, txtURL->text(), txtQuery->text()),
                                                  driver.runActive(), summaries));
}

void frmZLV::exportResults()
{
    // With no jobs there are no results, so the user is told before a file name is asked for.
    if (state.JobCount == 0) {
        MsgBox::show(this, HistoryWindowText::NothingToExport);
        return;
    }
    const QString path = FileDialog::saveFileName(this, HistoryWindowText::ExportTitle,
                                                  QDir::homePath() + QStringLiteral("/ergebnisse.csv"),
                                                  HistoryWindowText::CsvFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    RunRecord run = painter.runRecord(state, txtURL->text(), runTerm);
    run.startUtc = runStartUtc;
    run.ending = state.StopRequested ? RunEnding::Stopped : RunEnding::Done;
    // The CSV text is complete before the background write begins, so a new run cannot alter it.
    // The callback holds its own copy of the path, because this method has returned by then, and
    // asks dialogParent because the window may have closed. Success brings no message.
    CsvExport::writeInBackground(this, path, CsvExport::csv({run}), [this, path](CsvExport::Written written) {
        if (written == CsvExport::Written::NotAFile)
            MsgBox::show(dialogParent(), HistoryWindowText::ExportNotAFile.arg(path));
        else if (written == CsvExport::Written::Failed)
            MsgBox::show(dialogParent(), HistoryWindowText::ExportFailed.arg(path));
    });
}
