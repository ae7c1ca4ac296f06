#include "history/HistoryStore.h"

#include "history/HistorySchema.h"
#include "history/HistoryText.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long one statement waits for another program's lock, and how long a step that found the
// file locked is tried again, a short pause between the tries. Some locks (another instance
// switching the file to WAL, or recovering it) are reported at once, without the wait.
constexpr int kBusyTimeoutMs = 1000;
// Checked between tries, so it does not cut a try short: if each one waits the full 1000 ms, they
// end near 1000, 2050 and 3100 ms, and the third is the last. Locks reported at once allow about
// sixty tries.
constexpr int kLockedWaitMs = 3000;
constexpr int kRetryPauseMs = 50;

// After a short pause, true while the lock has been waited for less than kLockedWaitMs.
bool waitAgain(const QElapsedTimer &since)
{
    // The time is looked at before the pause, so a last try still follows a pause that crosses the
    // limit.
    if (since.elapsed() >= kLockedWaitMs)
        return false;
    ::usleep(kRetryPauseMs * 1000);
    return true;
}

// SQLite's primary result codes, as the driver reports them.
constexpr int kSqlitePerm = 3;
// Busy is a lock held by another connection, Locked a conflict within the same connection or a
// shared cache; faultOf treats both as worth another try.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteAuth = 23;
constexpr int kSqliteNotADb = 26;

// The conversion must come before the "Z" is added, or a local time would be stored as UTC:
// 02:02:03.456 at UTC+1 becomes "...T01:02:03.456Z". Every field has a fixed width, which the
// order by text relies on.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The columns of text are NOT NULL: an empty text goes in as one, never as NULL.
QString text(const QString &value)
{
    // A null QString is bound as SQL NULL; the column would refuse it and the whole run would be
    // rolled back.
    return value.isNull() ? QStringLiteral("") : value;
}

// A place or page of 0 means that none is known, and the columns best and best_page say that with
// NULL: 4 stays 4, 0 becomes a NULL of type int.
QVariant nullWhenZero(int value)
{
    return value > 0 ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// The engine's smallest overall place among its found jobs, and its smallest found page;
// 0 for none.
struct Best {
    int overall = 0;
    int page = 0;
};

// The two minima are independent and may come from different jobs: found jobs on page 1 with
// overall 0 and on page 2 with overall 14 give overall 14 and page 1. upgradeFromFirst computes
// the same in SQL, so a change of the rule here belongs there too.
Best bestOf(const RunRecord &run, int engine)
{
    Best best;
    for (const JobRecord &job : run.jobs) {
        if (job.engine != engine || job.outcome != JobOutcome::Found)
            continue;
        // An overall of 0 is an unknown place and must not win as the smallest.
        if (job.overall > 0 && (best.overall == 0 || job.overall < best.overall))
            best.overall = job.overall;
        if (best.page == 0 || job.page < best.page)
            best.page = job.page;
    }
    return best;
}

} // namespace

QString HistoryStore::defaultPath()
{
    return ProgramFolder::path() + QStringLiteral("/verlauf.sqlite");
}

// The tables as upgradeFromFirst expects to find them: run_engines without best and best_page,
// jobs without link_count. open() never runs these statements; a new file gets those of
// HistorySchema. They describe an old format, so a new column belongs in a new version, not here.
QStringList HistoryStore::firstVersionStatements()
{
    return {
        QStringLiteral("CREATE TABLE runs ("
                       " id INTEGER PRIMARY KEY,"
                       " start_utc TEXT NOT NULL,"
                       " address TEXT NOT NULL,"
                       " term TEXT NOT NULL,"
                       " pages INTEGER NOT NULL,"
                       " ending INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX runs_by_pair ON runs (address, term, start_utc)"),
        QStringLiteral("CREATE TABLE run_engines ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " engine INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " address TEXT NOT NULL,"
                       " PRIMARY KEY (run_id, engine)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE jobs ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " engine INTEGER NOT NULL,"
                       " page INTEGER NOT NULL,"
                       " outcome INTEGER NOT NULL,"
                       " reason TEXT NOT NULL DEFAULT '',"
                       " http_status INTEGER NOT NULL DEFAULT 0,"
                       " position INTEGER NOT NULL DEFAULT 0,"
                       " overall INTEGER NOT NULL DEFAULT 0,"
                       " link TEXT NOT NULL DEFAULT '',"
                       " answer_size INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (run_id, engine, page)) WITHOUT ROWID"),
        QStringLiteral("PRAGMA user_version = 1"),
    };
}

QStringList HistoryStore::secondVersionStatements()
{
    return {
        QStringLiteral("CREATE TABLE runs ("
                       " id INTEGER PRIMARY KEY,"
                       " start_utc TEXT NOT NULL,"
                       " address TEXT NOT NULL,"
                       " term TEXT NOT NULL,"
                       " pages INTEGER NOT NULL,"
                       " ending INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX runs_by_pair ON runs (address, term, start_utc)"),
        QStringLiteral("CREATE TABLE run_engines ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " engine INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " address TEXT NOT NULL,"
                       " best INTEGER,"
                       " best_page INTEGER,"
                       " PRIMARY KEY (run_id, engine)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE jobs ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " engine INTEGER NOT NULL,"
                       " page INTEGER NOT NULL,"
                       " outcome INTEGER NOT NULL,"
                       " reason TEXT NOT NULL DEFAULT '',"
                       " http_status INTEGER NOT NULL DEFAULT 0,"
                       " position INTEGER NOT NULL DEFAULT 0,"
                       " overall INTEGER NOT NULL DEFAULT 0,"
                       " link TEXT NOT NULL DEFAULT '',"
                       " link_count INTEGER NOT NULL DEFAULT -1,"
                       " answer_size INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (run_id, engine, page)) WITHOUT ROWID"),
        QStringLiteral("PRAGMA user_version = 2"),
    };
}

// The object exists even when the opening failed; the fault is then in lastFault, and faultText()
// puts it into words.
HistoryStore::HistoryStore(const QString &path, const QString &connectionName, Opening opening)
    : filePath(path)
    , connection(connectionName)
{
    // Several paths in open() return a fault without going through failed(), so the result is
    // stored here for all of them.
    lastFault = open(opening);
}

HistoryStore::~HistoryStore()
{
    // The handle is invalid when open() gave up before it added the connection.
    if (db.isValid())
        db.close();
    // Qt wants no handle left on a connection when it is removed, so the member lets go of it
    // before removeDatabase.
    db = QSqlDatabase();
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
}

QString HistoryStore::faultText() const
{
    return faultText(lastFault, filePath, lastReason, Side::Saving);
}

QString HistoryStore::faultText(HistoryFault fault, const QString &path, const QString &reason, Side side)
{
    const QString &lead = side == Side::Saving ? HistoryText::CannotSave : HistoryText::CannotRead;
    switch (fault) {
    case HistoryFault::None:
        return {};
    case HistoryFault::NotAFile:
        return HistoryText::notAFile(path, lead);
    case HistoryFault::CannotCreate:
        // The same fault covers a file that could not be made and one that could not be opened; a
        // reader creates nothing, so it gets the second wording.
        return side == Side::Saving ? HistoryText::cannotCreate(path) : HistoryText::cannotOpen(path);
    case HistoryFault::ReadOnly:
        // Reading is refused for it only when an older file had to be upgraded first.
        return side == Side::Saving ? HistoryText::readOnly(path) : HistoryText::olderReadOnly(path);
    case HistoryFault::Locked:
        return HistoryText::locked(path, lead);
    case HistoryFault::Damaged:
        return HistoryText::damaged(path, lead);
    case HistoryFault::Newer:
        return HistoryText::newer(path, lead);
    case HistoryFault::WriteFailed:
        // The only fault whose text carries the database's or system's own reason; the others are
        // explained by their kind alone.
        return side == Side::Saving ? HistoryText::writeFailed(path, reason) : HistoryText::readFailed(path, reason);
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new fault is left out.
    return {};
}

// Looks at the file and at the two that SQLite keeps beside it in WAL mode, since SQLite would
// open those by name as well. A missing one is fine; the first name that is something other than a
// plain file, or cannot be judged, decides the fault.
HistoryFault HistoryStore::nameFault(const QString &path)
{
    for (const QString &name : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        switch (FileService::kindAt(name)) {
        case FileService::Kind::None:
        case FileService::Kind::PlainFile:
            break;
        case FileService::Kind::Other:
            return HistoryFault::NotAFile;
        case FileService::Kind::Unknown:
            return HistoryFault::CannotCreate;
        }
    }
    return HistoryFault::None;
}

// The order matters: the contents are judged before anything in the file is changed, WAL comes
// before the tables, and foreign keys are turned on last.
HistoryFault HistoryStore::open(Opening opening)
{
    if (const HistoryFault fault = nameFault(filePath); fault != HistoryFault::None)
        return fault;
    const QByteArray name = QFile::encodeName(filePath);
    // Created by us, for the user alone, never through a link; a file that appeared meanwhile
    // is checked like any other.
    const bool missing = FileService::kindAt(filePath) == FileService::Kind::None;
    if (missing && opening == Opening::ExistingOnly)
        return HistoryFault::CannotCreate;
    if (missing) {
        // O_EXCL makes the call fail with EEXIST when the name is taken, even by a link. That is
        // no fault yet: another instance may have been quicker, and the probe below judges what is
        // there.
        const int made = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0 && errno != EEXIST)
            return HistoryFault::CannotCreate;
        // The new file has no bytes, which SQLite reads as an empty database, so checkContents
        // asks for the tables.
        if (made >= 0)
            ::close(made);
    }
    // Whether the file may be written, asked of the file itself: O_NONBLOCK keeps a FIFO that
    // took the name meanwhile from holding us.
    const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ELOOP is how O_NOFOLLOW reports a link in the file's place.
        if (errno == ELOOP)
            return HistoryFault::NotAFile;
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)
            return HistoryFault::ReadOnly;
        lastReason = QString::fromLocal8Bit(::strerror(errno));
        return HistoryFault::WriteFailed;
    }
    struct stat info = {};
    // Asked of the descriptor, not of the name, so the answer is about the very file that was
    // opened even if the name changes hands meanwhile.
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!plain)
        return HistoryFault::NotAFile;

    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    const QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    // The probe succeeded, but the file may be gone again by now. openExisting then fails, while
    // the plain path in the other branch lets SQLite create it anew.
    if (opening == Opening::ExistingOnly) {
        if (!HistorySchema::openExisting(db, filePath, options))
            return failed(db.lastError());
    } else {
        db.setDatabaseName(filePath);
        db.setConnectOptions(options);
        if (!db.open())
            return failed(db.lastError());
    }

    bool needsSchema = false;
    QElapsedTimer since;
    since.start();
    HistoryFault contents = HistoryFault::None;
    // All the work is in the condition: only Locked leads to a pause and another look, any other
    // result ends the loop. When the time is up, Locked itself is what remains.
    while ((contents = checkContents(needsSchema)) == HistoryFault::Locked && waitAgain(since)) {
    }
    // A newer or damaged file stops here, before its journal mode, which is stored in the file,
    // could be changed.
    if (contents != HistoryFault::None)
        return contents;
    // From here on the file is ours to write.
    if (const HistoryFault fault = useWal(); fault != HistoryFault::None)
        return fault;
    // Only after useWal, because SQLite cannot switch to WAL inside a transaction and the tables
    // are written in one.
    if (needsSchema) {
        if (const HistoryFault fault = writeSchema(); fault != HistoryFault::None)
            return fault;
    }
    // The setting belongs to the connection, not to the file, so each opening needs it; without it
    // ON DELETE CASCADE does nothing. It comes last because writeSchema turns it off.
    return exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

// Sorts the file by version and tables. Version 0 without tables, or version 1 with ours, needs
// the schema; version 2 with ours is ready; version 0 with somebody else's tables, or version 2
// without ours, is Damaged.
HistoryFault HistoryStore::checkContents(bool &needsSchema)
{
    HistorySchema::Contents contents;
    QSqlError error;
    if (!HistorySchema::inspect(db, contents, error))
        return failed(error);
    // Asked first, since a newer version may have other tables and would otherwise be called
    // damaged.
    if (contents.version > HistorySchema::Version)
        return HistoryFault::Newer;
    if (contents.empty()) {
        needsSchema = true;
        return HistoryFault::None;
    }
    if (contents.version < 1 || !contents.ours)
        return HistoryFault::Damaged;
    needsSchema = contents.version < HistorySchema::Version;
    return HistoryFault::None;
}

HistoryFault HistoryStore::useWal()
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next())
        return failed(query.lastError());
    // WAL mode stays with the file, so later openings normally end here and need no lock for the
    // switch.
    if (query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0)
        return HistoryFault::None;
    QElapsedTimer since;
    since.start();
    do {
        if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next()) {
            if (failed(query.lastError()) != HistoryFault::Locked)
                return lastFault;
        } else if (query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0) {
            return HistoryFault::None;
        }
        // Otherwise the mode stays as it was while another connection has the file open in it.
        query.finish();
    } while (waitAgain(since));
    // Also the result when SQLite reported no error but kept the old mode until the time was up.
    return HistoryFault::Locked;
}

HistoryFault HistoryStore::writeSchema()
{
    // Foreign keys are off while the tables of an older version make way for the current ones.
    if (const HistoryFault fault = exec(QStringLiteral("PRAGMA foreign_keys = OFF")); fault != HistoryFault::None)
        return fault;
    return inTransaction([this] {
        // Another instance may have written the tables since they were looked at.
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return failed(query.lastError());
        const int version = query.value(0).toInt();
        query.finish();
        if (version == HistorySchema::Version)
            return HistoryFault::None;
        if (version > HistorySchema::Version)
            return HistoryFault::Newer;
        if (version >= 1)
            return upgradeFrom(version);
        for (const QString &statement : HistorySchema::createStatements()) {
            if (const HistoryFault fault = exec(statement); fault != HistoryFault::None)
                return fault;
        }
        return HistoryFault::None;
    });
}

HistoryFault HistoryStore::upgradeFrom(int version)
{
    // The tables are made anew, so an upgraded file holds exactly the tables of a new one. Every
    // old run is a run of the user's own address, with no competitors.
    const QStringList setAside = {
        QStringLiteral("DROP INDEX runs_by_pair"),
        QStringLiteral("ALTER TABLE runs RENAME TO runs_old"),
        QStringLiteral("ALTER TABLE run_engines RENAME TO run_engines_old"),
        QStringLiteral("ALTER TABLE jobs RENAME TO jobs_old"),
    };
    for (const QString &statement : setAside + HistorySchema::createStatements()) {
        if (const HistoryFault fault = exec(statement); fault != HistoryFault::None)
            return fault;
    }
    if (const HistoryFault fault = exec(
            QStringLiteral("INSERT INTO runs (id, start_utc, address, term, pages, ending, fetch_run, address_order)"
                           " SELECT id, start_utc, address, term, pages, ending, NULL, 0 FROM runs_old"));
        fault != HistoryFault::None)
        return fault;
    if (version == 1) {
        // Version 1 kept no bests: they are read from the jobs.
        QSqlQuery engines(db);
        engines.prepare(QStringLiteral(
            "INSERT INTO run_engines (run_id, engine, name, address, best, best_page)"
            " SELECT e.run_id, e.engine, e.name, e.address,"
            " (SELECT min(j.overall) FROM jobs_old j"
            "  WHERE j.run_id = e.run_id AND j.engine = e.engine AND j.outcome = :found1 AND j.overall > 0),"
            " (SELECT min(j.page) FROM jobs_old j WHERE j.run_id = e.run_id AND j.engine = e.engine"
            "  AND j.outcome = :found2)"
            " FROM run_engines_old e"));
        engines.bindValue(QStringLiteral(":found1"), int(JobOutcome::Found));
        engines.bindValue(QStringLiteral(":found2"), int(JobOutcome::Found));
        if (!engines.exec())
            return failed(engines.lastError());
    } else if (const HistoryFault fault = exec(
                   QStringLiteral("INSERT INTO run_engines (run_id, engine, name, address, best, best_page)"
                                  " SELECT run_id, engine, name, address, best, best_page FROM run_engines_old"));
               fault != HistoryFault::None) {
        return fault;
    }
    // Version 1 did not count a page's links: they stay unread (-1).
    const QString linkCount = version == 1 ? QStringLiteral("-1") : QStringLiteral("link_count");
    const QStringList rest = {
        QStringLiteral(
            "INSERT INTO jobs (run_id, engine, page, outcome, reason, http_status, position, overall, link,"
            " link_count, answer_size)"
            " SELECT run_id, engine, page, outcome, reason, http_status, position, overall, link, %1, answer_size"
            " FROM jobs_old")
            .arg(linkCount),
        QStringLiteral("DROP TABLE jobs_old"),
        QStringLiteral("DROP TABLE run_engines_old"),
        QStringLiteral("DROP TABLE runs_old"),
    };
    for (const QString &statement : rest) {
        if (const HistoryFault fault = exec(statement); fault != HistoryFault::None)
            return fault;
    }
    return HistoryFault::None;
}

// Runs work between BEGIN and COMMIT and hands back its fault. A lock met at any step rolls
// everything back and starts again from BEGIN, so work must be repeatable and must set its results
// anew each time.
HistoryFault HistoryStore::inTransaction(const std::function<HistoryFault()> &work)
{
    QElapsedTimer since;
    since.start();
    do {
        // IMMEDIATE takes the write lock at once, so a transaction never fails half way for a
        // lock that another instance took after it began.
        HistoryFault fault = exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (fault == HistoryFault::None) {
            fault = work();
            if (fault == HistoryFault::None)
                fault = exec(QStringLiteral("COMMIT"));
            if (fault == HistoryFault::None)
                return fault;
            // ROLLBACK can fail too, for instance when SQLite has already ended the transaction by
            // itself, and exec would then replace the real fault and its reason. Both are put back
            // afterwards.
            const QString reason = lastReason;
            exec(QStringLiteral("ROLLBACK"));
            lastReason = reason;
            lastFault = fault;
        }
        // Only a lock can pass with time; a full disk or a broken rule would fail the same way
        // again.
        if (fault != HistoryFault::Locked)
            return fault;
    } while (waitAgain(since));
    return HistoryFault::Locked;
}

HistoryFault HistoryStore::faultOf(const QSqlError &error, QString &reason)
{
    bool numbered = false;
    // The low byte is the primary code, the rest tells details: 261, busy because of a recovery,
    // becomes 5 and counts as a lock.
    const int code = error.nativeErrorCode().toInt(&numbered) & 0xff;
    reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Without a number there is nothing to sort by, as when a query gave no row and no error; only
    // the text can explain it.
    if (!numbered)
        return HistoryFault::WriteFailed;
    if (code == kSqliteBusy || code == kSqliteLocked)
        return HistoryFault::Locked;
    if (code == kSqliteReadOnly || code == kSqlitePerm || code == kSqliteAuth)
        return HistoryFault::ReadOnly;
    if (code == kSqliteCorrupt || code == kSqliteNotADb)
        return HistoryFault::Damaged;
    if (code == kSqliteCantOpen)
        return HistoryFault::CannotCreate;
    return HistoryFault::WriteFailed;
}

// Sets the fault and its reason together, so the two always describe the same error, and returns
// the fault so that callers can pass it straight on.
HistoryFault HistoryStore::failed(const QSqlError &error)
{
    lastFault = faultOf(error, lastReason);
    return lastFault;
}

// For statements whose rows nobody needs. Success leaves lastFault untouched, so callers go by the
// returned value.
HistoryFault HistoryStore::exec(const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return HistoryFault::None;
    return failed(query.lastError());
}

qint64 HistoryStore::save(const RunRecord &run)
{
    return save(QList<RunRecord>{run});
}

qint64 HistoryStore::save(const QList<RunRecord> &fetch)
{
    if (!isOpen() || fetch.isEmpty())
        return 0;
    qint64 own = 0;
    lastFault = inTransaction([this, &fetch, &own] {
        own = 0;
        for (const RunRecord &run : fetch) {
            qint64 id = 0;
            if (const HistoryFault fault = insert(run, own, id); fault != HistoryFault::None)
                return fault;
            if (own == 0)
                own = id;
        }
        return HistoryFault::None;
    });
    return lastFault == HistoryFault::None ? own : 0;
}

HistoryFault HistoryStore::insert(const RunRecord &run, qint64 fetchRun, qint64 &id)
{
    QSqlQuery runs(db);
    runs.prepare(QStringLiteral("INSERT INTO runs (start_utc, address, term, pages, ending, fetch_run, address_order)"
                                " VALUES (:start, :address, :term, :pages, :ending, :fetch, :order)"));
    runs.bindValue(QStringLiteral(":start"), utcText(run.startUtc));
    runs.bindValue(QStringLiteral(":address"), text(run.address));
    runs.bindValue(QStringLiteral(":term"), text(run.term));
    runs.bindValue(QStringLiteral(":pages"), run.pagesPerEngine);
    runs.bindValue(QStringLiteral(":ending"), int(run.ending));
    runs.bindValue(QStringLiteral(":fetch"),
                   fetchRun > 0 ? QVariant(fetchRun) : QVariant(QMetaType::fromType<qint64>()));
    runs.bindValue(QStringLiteral(":order"), fetchRun > 0 ? run.addressOrder : 0);
    if (!runs.exec())
        return failed(runs.lastError());
    id = runs.lastInsertId().toLongLong();

    QSqlQuery engines(db);
    engines.prepare(QStringLiteral("INSERT INTO run_engines (run_id, engine, name, address, best, best_page)"
                                   " VALUES (:run, :engine, :name, :address, :best, :bestPage)"));
    for (const EngineRecord &engine : run.engines) {
        const Best best = bestOf(run, engine.engine);
        engines.bindValue(QStringLiteral(":run"), id);
        engines.bindValue(QStringLiteral(":engine"), engine.engine);
        engines.bindValue(QStringLiteral(":name"), text(engine.name));
        engines.bindValue(QStringLiteral(":address"), text(engine.address));
        engines.bindValue(QStringLiteral(":best"), nullWhenZero(best.overall));
        engines.bindValue(QStringLiteral(":bestPage"), nullWhenZero(best.page));
        if (!engines.exec())
            return failed(engines.lastError());
    }

    QSqlQuery jobs(db);
    jobs.prepare(QStringLiteral("INSERT INTO jobs (run_id, engine, page, outcome, reason, http_status, position,"
                                " overall, link, link_count, answer_size)"
                                " VALUES (:run, :engine, :page, :outcome, :reason, :status, :position, :overall,"
                                " :link, :linkCount, :size)"));
    for (const JobRecord &job : run.jobs) {
        jobs.bindValue(QStringLiteral(":run"), id);
        jobs.bindValue(QStringLiteral(":engine"), job.engine);
        jobs.bindValue(QStringLiteral(":page"), job.page);
        jobs.bindValue(QStringLiteral(":outcome"), int(job.outcome));
        jobs.bindValue(QStringLiteral(":reason"), text(job.reason));
        jobs.bindValue(QStringLiteral(":status"), job.httpStatus);
        jobs.bindValue(QStringLiteral(":position"), job.position);
        jobs.bindValue(QStringLiteral(":overall"), job.overall);
        jobs.bindValue(QStringLiteral(":link"), text(job.link));
        jobs.bindValue(QStringLiteral(":linkCount"), job.linkCount);
        jobs.bindValue(QStringLiteral(":size"), job.answerSize);
        if (!jobs.exec())
            return failed(jobs.lastError());
    }
    return HistoryFault::None;
}
