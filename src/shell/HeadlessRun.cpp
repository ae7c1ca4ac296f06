#include "shell/HeadlessRun.h"

#include "history/CsvExport.h"
#include "history/HistoryChange.h"
#include "history/HistoryQueries.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "model/EngineCatalogue.h"
#include "model/RunState.h"
#include "run/CellText.h"
#include "run/GridPainter.h"
#include "run/RunDriver.h"
#include "run/RunText.h"
#include "run/RunView.h"
#include "settings/EnginesFile.h"
#include "settings/OptionsFile.h"
#include "shell/HeadlessList.h"
#include "shell/PlaceNotice.h"
#include "shell/ShellText.h"
#include "shell/StopSignal.h"
#include "system/DesktopNotice.h"
#include "system/FileService.h"
#include "system/GridCells.h"
#include "system/Memory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QLocale>
#include <QLockFile>
#include <QScopeGuard>
#include <QSqlDatabase>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace HeadlessRun {

namespace {

const QString kLauf = QStringLiteral("--lauf");
const QString kHelp = QStringLiteral("--help");

void writeOut(std::FILE *to, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

void say(const QString &line)
{
    writeOut(stdout, line.toUtf8() + '\n');
}

void complain(const QString &line)
{
    writeOut(stderr, line.toUtf8() + '\n');
}

// The painter wants a grid; without a window its cells go nowhere, and what they showed is
// read from the painter and the run's record.
class NoCells : public GridCells
{
public:
    void setCol(std::int32_t) override {}
    void setRow(std::int32_t) override {}
    void setCellBackColor(std::uint32_t) override {}
    void setCellTip(const QString &) override {}
    void setCellSymbol(const QString &) override {}
    void setCellText(const QString &, const QString &) override {}
};

// The window's part of a run, with the command line's inputs and every engine ticked: the window
// starts with all eight ticked and keeps no ticks of its own.
class HeadlessView : public RunView
{
public:
    HeadlessView(RunState &runState, const Arguments &arguments, QString historyPath)
        : state(runState)
        , inputs(arguments)
        , history(std::move(historyPath))
    {
    }

    QString queryText() const override { return inputs.term; }
    int pageIndex() const override { return inputs.pages - 1; }
    bool engineTicked(int) const override { return true; }
    QString addressText() const override { return inputs.address; }
    void focusQuery() override {}
    void setStatusText(const QString &) override {}
    void setProgressText(const QString &) override {}
    void showEngineRows(const QStringList &) override
    {
        began = true;
        pair = GridPainter::pairAddress(state, inputs.address);
        previousBests = readPreviousBests(pair);
        for (const QString &rival : inputs.rivals) {
            const QString rivalPair = GridPainter::pairAddress(state, rival.trimmed());
            if (!rivalBests.contains(rivalPair))
                rivalBests.insert(rivalPair, readPreviousBests(rivalPair));
        }
    }
    void showMessage(const QString &text) override
    {
        // The box at the end of a run says only that it ended; the lines say how.
        if (text != RunText::Finished)
            complain(text);
    }
    // Only the update check asks, and a run without the window does not check.
    bool askYesNo(const QString &, const QString &) override { return false; }
    void PaintGrid() override { painter.PaintGrid(state, cells, inputs.address); }
    CellTally cellTally() const override { return painter.tally(); }
    void CloseMainWindow() override { closed = true; }
    void HyperJump(const QString &) override {}
    void openFile(const QString &) override {}
    bool windowClosed() const override { return closed; }
    void runEnded(RunEnding how) override { ending = how; }

    GridPainter painter;
    bool began = false;
    bool closed = false;
    std::optional<RunEnding> ending;
    QString pair;
    HistoryQueries::Bests previousBests{};
    // The same for each competitor's pair.
    QHash<QString, HistoryQueries::Bests> rivalBests;

private:
    // The engines' bests in the last run of the pair that they answered in, as the window's
    // change column compares with; nothing where the history cannot be read.
    HistoryQueries::Bests readPreviousBests(const QString &address)
    {
        HistoryQueries::Bests bests{};
        const QString name = QStringLiteral("zlv-lauf-lesen");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            if (HistorySchema::openExisting(db, history, QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"))) {
                QString failure;
                const HistoryQueries::Bests found = HistoryQueries::lastAnswered(db, address, inputs.term, &failure);
                if (failure.isEmpty())
                    bests = found;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return bests;
    }

    RunState &state;
    const Arguments &inputs;
    QString history;
    NoCells cells;
};

// How the engine's best moved against the run before, as the grid's change column shows it;
// empty where it shows nothing.
QString changeShown(const EngineBest &previous, const EnginePlace &place)
{
    const std::optional<HistoryChange::Change> change = HistoryChange::sincePrevious(previous, place);
    if (!change)
        return {};
    return change->kind == HistoryChange::Kind::Same ? CellText::UnchangedMark : HistoryChange::shown(*change);
}

// "Google.de: Platz 4 (Seite 1), Änderung ▲ 3", "Bing: nicht gefunden", "Abacho: keine Antwort
// (...)"; pages that got no answer follow with their reasons.
QString engineLine(const QString &name, const EnginePlace &place, const QString &change,
                   const QList<JobRecord> &unanswered)
{
    QString words;
    switch (place.kind) {
    case EnginePlace::Kind::Known:
        words = CellText::PlaceColumn + QLatin1Char(' ') + QString::number(place.place) + QStringLiteral(" (")
                + ShellText::pageColumn(place.page) + QLatin1Char(')');
        break;
    case EnginePlace::Kind::NotFound:
        words = CellText::PlaceNotFound;
        break;
    case EnginePlace::Kind::Failed:
        return name + QStringLiteral(": ")
               + ShellText::headlessWhy(CellText::PlaceFailed,
                                        unanswered.isEmpty() ? QString() : unanswered.first().reason);
    case EnginePlace::Kind::Unknown:
        words = place.page > 0 ? ShellText::pageColumn(place.page) : CellText::PlaceUnknown;
        break;
    }
    QString line = name + QStringLiteral(": ") + words;
    if (!change.isEmpty())
        line += QStringLiteral(", ") + CellText::ChangeColumn + QLatin1Char(' ') + change;
    for (const JobRecord &job : unanswered)
        line += QStringLiteral("; ") + ShellText::pageColumn(job.page) + QStringLiteral(": ")
                + ShellText::headlessWhy(CellText::PlaceFailed, job.reason);
    return line;
}

// A value of the options file's that could not be read, or something that is no file at its
// name, stops the run; a missing file is made with the defaults, as the window makes it.
bool optionsLoaded(RunState &state)
{
    const bool present = FileService::kindAt(OptionsFile::path()) != FileService::Kind::None;
    QStringList told;
    LoadOptions(state, [&told](const QString &text) { told << text; });
    if (present && !told.isEmpty()) {
        for (const QString &text : told)
            complain(text);
        return false;
    }
    return true;
}

bool enginesLoaded(RunState &state)
{
    FillEngineCatalogue(state);
    bool damaged = false;
    LoadEngines(state, [&damaged](const QString &text) {
        complain(text);
        damaged = true;
    });
    return !damaged;
}

int refused(const QString &why)
{
    complain(why);
    return 2;
}

int signalled(int number)
{
    return 128 + number;
}

// Waits for the lock as QLockFile::tryLock does, but ends the wait at a stop signal too.
void waitForLock(QLockFile &lock, int seconds, const StopSignal &stop)
{
    const QDeadlineTimer deadline{std::chrono::seconds(seconds)};
    while (!lock.tryLock(std::min<qint64>(250, deadline.remainingTime())) && stop.received() == 0
           && lock.error() == QLockFile::LockFailedError && !deadline.hasExpired()) {
    }
}

// One notice for each engine whose best moved or was lost against the pair's previous answered
// run; where the desktop cannot show it, a line on standard error says it instead.
void tellDesktop(HeadlessView &view, RunState &state, const RunRecord &record, int threshold)
{
    for (const EngineRecord &engine : record.engines) {
        const std::optional<QString> notice = PlaceNotice::text(
            record.term, engine.name, view.previousBests[size_t(engine.engine)],
            view.painter.enginePlace(state, engine.engine), threshold);
        if (!notice)
            continue;
        const DesktopNotice::Result shown = DesktopNotice::show(AppInfo::AppTitle, *notice, record.address);
        switch (shown.outcome) {
        case DesktopNotice::Outcome::Shown:
            break;
        case DesktopNotice::Outcome::NoBus:
            complain(ShellText::noticeNotShown(ShellText::NoticeNoBus, *notice));
            break;
        case DesktopNotice::Outcome::NoService:
            complain(ShellText::noticeNotShown(ShellText::NoticeNoService, *notice));
            break;
        case DesktopNotice::Outcome::Refused:
            complain(ShellText::noticeNotShown(shown.busError, *notice));
            break;
        }
    }
}

} // namespace

bool wanted(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lauf") == 0 || std::strcmp(argv[i], "--help") == 0)
            return true;
    }
    return false;
}

Arguments parse(const QStringList &arguments)
{
    Arguments parsed;
    bool lauf = false;
    const auto number = [](const QString &text, int low, int high) -> std::optional<int> {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < low || value > high)
            return std::nullopt;
        return value;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString option = arguments[i];
        std::optional<QString> inlineValue;
        if (const qsizetype equals = option.indexOf(QLatin1Char('='));
            option.startsWith(QLatin1String("--")) && equals > 0) {
            inlineValue = option.mid(equals + 1);
            option = option.left(equals);
        }
        const auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (option == kHelp && !inlineValue) {
            parsed.help = true;
        } else if (option == kLauf && !inlineValue) {
            lauf = true;
        } else if (option == QLatin1String("--csv") && !inlineValue) {
            parsed.csv = true;
        } else if (option == QLatin1String("--melden") && !inlineValue) {
            parsed.notify = true;
        } else if (option == QLatin1String("--adresse") || option == QLatin1String("--begriff")
                   || option == QLatin1String("--seiten") || option == QLatin1String("--warten")
                   || option == QLatin1String("--schwelle") || option == QLatin1String("--liste")) {
            const std::optional<QString> given = value();
            if (!given) {
                parsed.error = ShellText::headlessValueMissing(option);
                return parsed;
            }
            if (option == QLatin1String("--adresse")) {
                parsed.address = *given;
            } else if (option == QLatin1String("--liste")) {
                parsed.listFile = *given;
            } else if (option == QLatin1String("--begriff")) {
                parsed.term = *given;
            } else if (option == QLatin1String("--seiten")) {
                const std::optional<int> pages = number(*given, 1, 5);
                if (!pages) {
                    parsed.error = ShellText::HeadlessPagesInvalid;
                    return parsed;
                }
                parsed.pages = *pages;
            } else if (option == QLatin1String("--schwelle")) {
                const std::optional<int> places = number(*given, 1, 1000);
                if (!places) {
                    parsed.error = ShellText::HeadlessThresholdInvalid;
                    return parsed;
                }
                parsed.threshold = *places;
            } else {
                const std::optional<int> seconds = number(*given, 0, 86400);
                if (!seconds) {
                    parsed.error = ShellText::HeadlessWaitInvalid;
                    return parsed;
                }
                parsed.waitSeconds = *seconds;
            }
        } else {
            parsed.error = ShellText::headlessUnknownArgument(arguments[i]);
            return parsed;
        }
    }
    if (parsed.help)
        return parsed;
    if (!lauf)
        parsed.error = ShellText::headlessUnknownArgument(arguments.value(1));
    else if (!parsed.listFile.isEmpty() && (!parsed.address.isEmpty() || !parsed.term.isEmpty()))
        parsed.error = ShellText::HeadlessListWithTerm;
    else if (!parsed.listFile.isEmpty())
        return parsed;
    else if (parsed.address.isEmpty() && parsed.term.isEmpty())
        parsed.storedList = true;
    else if (parsed.address.trimmed().isEmpty())
        parsed.error = ShellText::HeadlessAddressMissing;
    else if (parsed.term.isEmpty())
        parsed.error = ShellText::HeadlessTermMissing;
    return parsed;
}

int run(const QStringList &commandLine)
{
    const Arguments arguments = parse(commandLine);
    if (arguments.help) {
        writeOut(stdout, ShellText::HeadlessUsage.toUtf8());
        return 0;
    }
    if (!arguments.error.isEmpty()) {
        complain(arguments.error);
        return refused(ShellText::HeadlessSeeHelp);
    }
    return run(arguments);
}

int run(const Arguments &arguments)
{
    if (!arguments.listFile.isEmpty() || arguments.storedList)
        return HeadlessList::run(arguments);
    return runTerm(arguments);
}

int runTerm(const Arguments &arguments, StopSignal *listStop)
{
    Memory::keepLargeBlocksMapped();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // From here a stop signal ends the run as Stop does, and the history stays whole.
    std::optional<StopSignal> ownStop;
    StopSignal &stop = listStop ? *listStop : ownStop.emplace();
    // The handler reaches into this run's driver, which ends with this function.
    const auto unhook = qScopeGuard([&stop] { stop.setHandler({}); });
    auto state = std::make_unique<RunState>();
    if (!optionsLoaded(*state) || !enginesLoaded(*state))
        return 2;

    // Two runs without the window would write the same run's pair at once; the second waits.
    const QString historyPath = HistoryStore::defaultPath();
    const QString lockPath = historyPath + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    // A run may take many minutes; only a holder that has ended leaves a stale lock.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError) {
            complain(ShellText::headlessWaiting(lockPath));
            waitForLock(lock, arguments.waitSeconds, stop);
        }
        if (stop.received() != 0 && !lock.isLocked()) {
            complain(ShellText::headlessSignalledBeforeRun(stop.received()));
            return signalled(stop.received());
        }
        if (!lock.isLocked())
            return refused(lock.error() == QLockFile::LockFailedError
                               ? ShellText::headlessBusy(lockPath, arguments.waitSeconds)
                               : ShellText::headlessNoLock(lockPath));
    }

    HistoryStore store(historyPath, QStringLiteral("zlv-lauf"));
    if (!store.isOpen())
        return refused(store.faultText());

    HeadlessView view(*state, arguments, historyPath);
    RunDriver driver(view, *state);
    if (stop.received() != 0) {
        complain(ShellText::headlessSignalledBeforeRun(stop.received()));
        return signalled(stop.received());
    }
    stop.setHandler([&driver](int) { driver.stopClicked(); });
    const QDateTime startUtc = QDateTime::currentDateTimeUtc();
    driver.startClicked();
    if (!view.began)
        return 2; // the run's own check has said why
    if (view.closed) {
        // The network could not be used: kept as the window keeps a run it closes on.
        driver.tellEndNow();
        driver.closeSlotSockets();
    }
    // The links of the last answers may still be read; the driver tells the end within its bound.
    while (!view.ending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.PaintGrid();

    RunRecord record = view.painter.runRecord(*state, arguments.address, arguments.term);
    record.startUtc = startUtc;
    record.ending = *view.ending;
    RunRecord kept = record;
    // The cells were judged with the address as given; the pair is its matched form.
    kept.address = view.pair;
    QList<GridPainter::RivalRun> rivals = GridPainter::rivalRuns(*state, arguments.address, arguments.rivals,
                                                                 arguments.term);
    QList<RunRecord> fetch{kept};
    for (GridPainter::RivalRun &rival : rivals) {
        rival.record.startUtc = startUtc;
        rival.record.ending = *view.ending;
        fetch.append(rival.record);
    }
    if (store.save(fetch) == 0)
        return refused(store.faultText());
    if (view.closed)
        return 2;
    if (stop.received() != 0 && kept.ending == RunEnding::Stopped)
        complain(ShellText::headlessSignalled(stop.received()));
    else if (arguments.notify)
        tellDesktop(view, *state, record, arguments.threshold);

    bool allAnswered = true;
    for (const JobRecord &job : record.jobs)
        allAnswered = allAnswered && (job.outcome == JobOutcome::Found || job.outcome == JobOutcome::NotFound);
    const auto ending = [&] {
        if (stop.received() != 0 && kept.ending == RunEnding::Stopped)
            return signalled(stop.received());
        return allAnswered ? 0 : 1;
    };

    if (arguments.csv) {
        // Every address's rows, each address as it was given.
        QList<RunRecord> rows{record};
        for (GridPainter::RivalRun &rival : rivals) {
            rival.record.address = rival.given;
            rows.append(rival.record);
        }
        writeOut(stdout, CsvExport::csv(rows));
        return ending();
    }
    const auto tell = [&record](const QString &address, const std::array<EnginePlace, kEngineCount + 1> &places,
                                const HistoryQueries::Bests &previous) {
        for (const EngineRecord &engine : record.engines) {
            QList<JobRecord> unanswered;
            for (const JobRecord &job : record.jobs) {
                if (job.engine == engine.engine && job.outcome != JobOutcome::Found
                    && job.outcome != JobOutcome::NotFound)
                    unanswered << job;
            }
            const EnginePlace &place = places[size_t(engine.engine)];
            const QString line = engineLine(engine.name, place, changeShown(previous[size_t(engine.engine)], place),
                                            unanswered);
            say(address.isEmpty() ? line : ShellText::headlessAddressLine(address, line));
        }
    };
    std::array<EnginePlace, kEngineCount + 1> own{};
    for (const EngineRecord &engine : record.engines)
        own[size_t(engine.engine)] = view.painter.enginePlace(*state, engine.engine);
    // Without competitors the lines name no address, as they always have.
    tell(rivals.isEmpty() ? QString() : arguments.address, own, view.previousBests);
    for (const GridPainter::RivalRun &rival : rivals)
        tell(rival.given, rival.places, view.rivalBests.value(rival.record.address));
    return ending();
}

} // namespace HeadlessRun
