// Saves the pictures of the main window, the three dialogs and the history window that the README shows.
// Usage: zlv-screenshots FOLDER   (run with QT_QPA_PLATFORM=offscreen)
//        zlv-screenshots --stay FOLDER   keeps the pictured main window open afterwards, its
//        message boxes shown, for scripts/atspi-check.sh to read through the AT-SPI bus.

#include "history/frmVerlauf.h"
#include "history/HistoryChartModuleTesting.h"
#include "history/HistorySchema.h"
#include "run/JobTable.h"
#include "run/RunText.h"
#include "settings/frmEinstellungen.h"
#include "settings/frmSuchmaschinen.h"
#include "shell/Application.h"
#include "shell/frmAbout.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "system/ProgramFolderTesting.h"
#include "widgets/MsgBoxTesting.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Pending events are handled between show and grab so that layout and painting are done before the
// picture is taken. The widget stays shown afterwards; hiding it is up to the caller. Returns
// false when the picture could not be written.
bool save(QWidget &widget, const QString &path)
{
    widget.show();
    QApplication::processEvents();
    const bool saved = widget.grab().save(path);
    QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << Qt::endl;
    return saved;
}

// Eight weeks of a pair's runs on three engines, and two pairs of one run, for the history window.
void fillHistory(const QString &path)
{
    {
        // The connection and its query live in this inner block because Qt wants no object using a
        // connection left when removeDatabase is called for it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pictures"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        for (const QString &statement : HistorySchema::createStatements())
            query.exec(statement);
        const QStringList engines{QStringLiteral("Google.de"), QStringLiteral("Lycos.de"), QStringLiteral("Abacho")};
        // Runs parallel to engines and to the best array passed to addRun: index e means the same
        // engine in all three.
        const int slotOf[] = {2, 6, 8};
        // One row for each weekly run, one column for each engine. A 0 means no place and is
        // stored as NULL.
        const int places[][3] = {{18, 0, 31}, {14, 27, 22}, {11, 24, 19}, {12, 17, 9},
                                 {7, 15, 6},  {5, 16, 4},   {4, 12, 3},   {3, 9, 2}};
        const QDateTime first = QDateTime::fromString(QStringLiteral("2026-10-24T09:00:00Z"), Qt::ISODate);
        const auto addRun = [&](int id, const QDateTime &when, const QString &address, const QString &term, int count,
                                const int *best) {
            query.prepare(QStringLiteral("INSERT INTO runs VALUES (?, ?, ?, ?, 3, 1)"));
            query.addBindValue(id);
            // The Z in the pattern is plain text, not a conversion. It is true because first was
            // parsed from a UTC time and addDays keeps the time zone.
            query.addBindValue(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
            query.addBindValue(address);
            query.addBindValue(term);
            query.exec();
            for (int e = 0; e < count; ++e) {
                query.prepare(QStringLiteral("INSERT INTO run_engines VALUES (?, ?, ?, '', ?, ?)"));
                query.addBindValue(id);
                query.addBindValue(slotOf[e]);
                query.addBindValue(engines[e]);
                // A null of type int, so that the column receives NULL and not the number 0.
                query.addBindValue(best[e] > 0 ? QVariant(best[e]) : QVariant(QMetaType::fromType<int>()));
                // Groups the places by tens: 1 to 10 give 1, 18 gives 2 and 31 gives 4. Without a
                // place this is NULL too.
                query.addBindValue(best[e] > 0 ? QVariant((best[e] - 1) / 10 + 1)
                                               : QVariant(QMetaType::fromType<int>()));
                query.exec();
            }
        };
        // Runs 1 to 8 lie seven days apart, from day 0 to day 49.
        for (int r = 0; r < 8; ++r)
            addRun(r + 1, first.addDays(7 * r), QStringLiteral("http://www.kunde.de"),
                   QStringLiteral("Gartenbau Berlin"), 3, places[r]);
        const int shop[] = {6, 0, 0};
        addRun(9, first.addDays(45), QStringLiteral("http://www.kunde.de/shop"), QStringLiteral("Gartenmöbel"), 3,
               shop);
        // Run 10 is dated day 40, before run 9 on day 45, so the ids do not follow the dates here.
        const int other[] = {0, 21, 0};
        addRun(10, first.addDays(40), QStringLiteral("http://www.andere.de"), QStringLiteral("Gartenbau Berlin"), 3,
               other);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pictures"));
}

} // namespace

int main(int argc, char *argv[])
{
    // The about box names the folder in the home folder's short form, as a user sees it.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    Application::setUp(app);
    // The history window's chart from the module built beside the program.
    HistoryChartModule::setFileOverride(QStringLiteral(ZLV_CHART_MODULE));
    QStringList arguments = QApplication::arguments();
    const bool stay = arguments.size() == 3 && arguments.at(1) == QLatin1String("--stay");
    if (stay)
        arguments.removeAt(1);
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: zlv-screenshots [--stay] FOLDER" << Qt::endl;
        return 2;
    }
    const QString folder = QDir(arguments.at(1)).absolutePath();
    QDir().mkpath(folder);
    const QString files = home.path() + QStringLiteral("/.local/share/zelvano-tavolin");
    QDir().mkpath(files);
    ProgramFolder::setOverride(files);
    // The first start's message would wait for a click.
    MsgBox::setHandler([](const MsgBox::Request &) { return MsgBox::Answer::Ok; });

    frmZLV window;
    window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(QStringLiteral("http://www.kunde.de"));
    window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->setText(QStringLiteral("Gartenbau Berlin"));
    window.show();
    // A finished run with every kind of cell.
    RunState &state = frmZLVTesting::runState(window);
    const auto query = PrepareRun(window, state);
    if (!query)
        return 1;
    window.showEngineRows(BuildJobTable(window, state, *query));
    const QByteArray found = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de\">");
    const QByteArray other = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.andere.de\">");
    for (int j = 1; j <= state.JobCount; ++j)
        state.setJobResult(j, j % 5 == 0 ? found : other);
    state.failJob(4, JobFailure::TimedOut);
    state.setJobResult(23, JobMarker::Waiting);
    state.setJobResult(24, JobMarker::Waiting);
    window.PaintGrid();
    window.setStatusText(RunText::requested(QStringLiteral("www.abacho.de")));
    window.setProgressText(RunText::progress(window.cellTally().done(), state.JobCount));

    bool saved = save(window, folder + QStringLiteral("/main-window.png"));
    frmAbout about(&window);
    saved = save(about, folder + QStringLiteral("/about.png")) && saved;
    frmEinstellungen settings(state, &window);
    saved = save(settings, folder + QStringLiteral("/settings.png")) && saved;
    frmSuchmaschinen engines(state, &window);
    saved = save(engines, folder + QStringLiteral("/engines.png")) && saved;
    engines.hide();
    if (!stay) {
        fillHistory(files + QStringLiteral("/verlauf.sqlite"));
        window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
        frmVerlauf *history = window.historyWindow();
        bool runsShown = false;
        bool chartShown = false;
        QObject::connect(history, &frmVerlauf::runsShown, history, [&runsShown] { runsShown = true; });
        QObject::connect(history, &frmVerlauf::chartShown, history, [&chartShown] { chartShown = true; });
        for (int wait = 0; wait < 500 && !(runsShown && chartShown); ++wait)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        history->resize(1120, 720);
        saved = save(*history, folder + QStringLiteral("/history.png")) && saved;
    }
    if (stay && saved) {
        about.hide();
        settings.hide();
        MsgBox::setHandler({});
        return QApplication::exec();
    }
    window.CloseMainWindow();
    return saved ? 0 : 1;
}
