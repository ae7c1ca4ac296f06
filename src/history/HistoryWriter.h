#pragma once

#include "history/HistoryStore.h"
#include "model/RunRecord.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

// Saves the runs the GUI thread hands it on a thread of its own, with a connection of its
// own, so that the window never waits on the disk or on another instance's lock. The thread
// starts with the first run and, while nothing is queued, sleeps in a blocking wait; the file
// is closed whenever the queue is empty.
class HistoryWriter
{
public:
    // Told on the GUI thread with the message of a fault, once per kind of fault in the
    // writer's life: a file that cannot take runs says so once, not after every run.
    using FaultReport = std::function<void(const QString &message)>;

    // Told on the GUI thread after a run is in the file, so that what shows the history can read it.
    using SavedReport = std::function<void()>;

    explicit HistoryWriter(FaultReport report, SavedReport saved = {});
    // As end().
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter &) = delete;
    HistoryWriter &operator=(const HistoryWriter &) = delete;

    // How long the end of the program waits for runs still being saved.
    static constexpr int kEndWaitMs = 10000;

    // Queues run for the file at path; the program folder's file when path is empty.
    void save(RunRecord run, QString path = {});
    // Queues the runs of one fetch, the own address's first, to be kept together (HistoryStore::save).
    void save(QList<RunRecord> fetch, QString path = {});
    // Tells then on the GUI thread once every run queued before has been saved or given up, so
    // that a reading of the file sees them; never when the writer refuses or ends first.
    void afterSaved(std::function<void()> then);
    // Waits at most timeoutMs until every queued run has been saved or given up; true when
    // none is left.
    bool finish(int timeoutMs);
    // Waits for what is queued, at most kEndWaitMs, and ends the thread; runs handed over
    // afterwards are not kept.
    void end();
    // From now on nothing is written: what is queued is dropped, and so is every run handed
    // over later; only the run being saved, if any, is waited for, at most timeoutMs. For the
    // end of a process that exit() has begun to take down: the database's driver may be gone.
    void refuse(int timeoutMs);

private:
    struct Work {
        QList<RunRecord> runs;
        QString path;
        std::function<void()> then; // set for afterSaved: no run, only the word back
    };
    void writeOnThread();
    void tell(HistoryFault fault, const QString &message);

    FaultReport report;
    SavedReport savedReport;
    std::set<HistoryFault> reported; // GUI thread only
    QObject receiver;                // lives on the GUI thread: what the thread posts runs there
    const QString connectionName;

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Work> queue;
    bool writing = false;
    bool refusing = false; // nothing more is taken: the program is ending
    bool closing = false;
    std::thread writer;
};
