#pragma once

#include "model/RunRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QSqlError;

// Why runs cannot be stored in the file; each leaves the file as it was.
enum class HistoryFault : std::uint8_t {
    None,
    NotAFile,     // a link, folder, FIFO or device stands at its name or its -wal or -shm name
    CannotCreate, // missing, and the folder takes no file
    ReadOnly,     // the file may not be written
    Locked,       // another program held its lock through every retry
    Damaged,      // no database, or none of ours
    Newer,        // made by a newer version of the program
    WriteFailed,  // anything else the disk or the database refused
};

// "verlauf.sqlite" opened for writing: created when missing or empty, upgraded when it is of
// an older version, in WAL mode with foreign keys on. Everything that could tell a reason to
// leave the file alone (its kind, its access, whether it is a database and its version) is
// read before the first write, so a refused file stays byte for byte as it was. The store
// lives on one thread, which alone uses its connection.
class HistoryStore
{
public:
    // ProgramFolder::path() + "/verlauf.sqlite".
    static QString defaultPath();

    // ExistingOnly: for the reading side, which upgrades an older file before it reads it and
    // never makes a file that is not there.
    enum class Opening { CreateWhenMissing, ExistingOnly };

    // Opens path through a connection of this name, which no other store may use meanwhile.
    HistoryStore(const QString &path, const QString &connectionName, Opening opening = Opening::CreateWhenMissing);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    const QString &path() const { return filePath; }
    // True while runs can be saved.
    bool isOpen() const { return lastFault == HistoryFault::None; }
    // What went wrong when opening or at the last save.
    HistoryFault fault() const { return lastFault; }
    // The message for fault(), empty for none.
    QString faultText() const;
    // The database's words for a fault of WriteFailed.
    const QString &faultReason() const { return lastReason; }

    // The message for a fault of the file at path, as the store tells it when a run could not be
    // kept, or as the history window tells it when it could not read the file; reason holds the
    // database's words for WriteFailed.
    enum class Side { Saving, Reading };
    static QString faultText(HistoryFault fault, const QString &path, const QString &reason, Side side);
    // The fault an error of the database stands for, with its words in reason.
    static HistoryFault faultOf(const QSqlError &error, QString &reason);
    // NotAFile when something other than a plain file stands at path or its -wal or -shm name,
    // CannotCreate when that cannot be told; None when each is a plain file or missing.
    static HistoryFault nameFault(const QString &path);

    // Saves run with its engines and jobs in one transaction. Its id, or 0 when it could not
    // be saved (fault() says why; a locked file is waited for and tried again first).
    qint64 save(const RunRecord &run);
    // Saves the runs of one fetch in one transaction: the own address's run first, then each
    // competitor's, tied to it. The own run's id, or 0 when none could be saved.
    qint64 save(const QList<RunRecord> &fetch);

    // The tables of version 1, the first one: without run_engines.best and best_page and
    // without jobs.link_count. Kept for the upgrade's tests, which make such files.
    static QStringList firstVersionStatements();
    // The tables of version 2: without runs.fetch_run and address_order.
    static QStringList secondVersionStatements();

private:
    HistoryFault open(Opening opening);
    // Reads the version and the tables, writing nothing; true in needsSchema when the file
    // is empty or of an older version.
    HistoryFault checkContents(bool &needsSchema);
    HistoryFault useWal();
    HistoryFault writeSchema();
    HistoryFault upgradeFrom(int version);
    // Inserts run, tied to the run fetchRun when that is not 0; its id in id.
    HistoryFault insert(const RunRecord &run, qint64 fetchRun, qint64 &id);
    // Runs work between BEGIN IMMEDIATE and COMMIT, rolled back when it fails; a lock held
    // by another program is waited for and tried again a few times.
    HistoryFault inTransaction(const std::function<HistoryFault()> &work);
    // The fault an error of the database stands for; kept as the store's fault.
    HistoryFault failed(const QSqlError &error);
    // Runs one statement without values: None, or the fault its error stands for.
    HistoryFault exec(const QString &statement);

    QString filePath;
    QString connection;
    QSqlDatabase db;
    HistoryFault lastFault = HistoryFault::None;
    QString lastReason; // the database's words for WriteFailed
};
