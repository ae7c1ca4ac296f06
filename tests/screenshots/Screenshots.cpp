// Saves the pictures of the main window and the three dialogs that the README shows.
// Usage: zlv-screenshots FOLDER   (run with QT_QPA_PLATFORM=offscreen)
//        zlv-screenshots --stay FOLDER   keeps the pictured main window open afterwards, its
//        message boxes shown, for scripts/atspi-check.sh to read through the AT-SPI bus.

#include "platform/MsgBoxTesting.h"
#include "platform/ProgramFolderTesting.h"
#include "run/JobTable.h"
#include "run/RunText.h"
#include "settings/frmEinstellungen.h"
#include "settings/frmSuchmaschinen.h"
#include "shell/Application.h"
#include "shell/frmAbout.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool save(QWidget &widget, const QString &path)
{
    widget.show();
    QApplication::processEvents();
    const bool saved = widget.grab().save(path);
    QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << Qt::endl;
    return saved;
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
    if (stay && saved) {
        about.hide();
        settings.hide();
        MsgBox::setHandler({});
        return QApplication::exec();
    }
    window.CloseMainWindow();
    return saved ? 0 : 1;
}
