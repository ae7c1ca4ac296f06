#include "history/HistoryWriter.h"

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

namespace {

QString nextConnectionName()
{
    static std::atomic<int> writers{0};
    return QStringLiteral("verlauf-schreiber-%1").arg(++writers);
}

} // namespace

HistoryWriter::HistoryWriter(FaultReport faultReport, SavedReport saved)
    : report(std::move(faultReport))
    , savedReport(std::move(saved))
    , connectionName(nextConnectionName())
{
}

HistoryWriter::~HistoryWriter()
{
    end();
}

void HistoryWriter::end()
{
    finish(kEndWaitMs);
    {
        const std::lock_guard<std::mutex> guard(lock);
        closing = true;
        refusing = true;
        // What did not begin within the wait is lost; the run being saved is completed or
        // rolled back by the database.
        queue.clear();
    }
    wake.notify_all();
    if (writer.joinable())
        writer.join();
}

void HistoryWriter::refuse(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    refusing = true;
    queue.clear();
    // The thread stays, asleep: ending it now would run its thread's clean-up under a process
    // that is being taken down.
    idle.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return !writing; });
}

void HistoryWriter::save(RunRecord run, QString path)
{
    save(QList<RunRecord>{std::move(run)}, std::move(path));
}

void HistoryWriter::save(QList<RunRecord> fetch, QString path)
{
    if (path.isEmpty())
        path = HistoryStore::defaultPath();
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (refusing)
            return;
        queue.push_back(Work{std::move(fetch), std::move(path), {}});
    }
    wake.notify_one();
    if (writer.joinable())
        return;
    try {
        writer = std::thread([this] { writeOnThread(); });
    } catch (const std::system_error &) {
        // No thread to be had: the run is not kept, and the program runs on.
        const std::lock_guard<std::mutex> guard(lock);
        queue.clear();
    }
}

void HistoryWriter::afterSaved(std::function<void()> then)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (refusing)
            return;
        if (writer.joinable()) {
            queue.push_back(Work{{}, QString(), std::move(then)});
            wake.notify_one();
            return;
        }
    }
    // No run was ever handed over: nothing to wait for.
    QMetaObject::invokeMethod(&receiver, std::move(then), Qt::QueuedConnection);
}

bool HistoryWriter::finish(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    return idle.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return queue.empty() && !writing; });
}

void HistoryWriter::writeOnThread()
{
    std::unique_ptr<HistoryStore> store;
    for (;;) {
        Work work;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return closing || !queue.empty(); });
            if (closing)
                break;
            work = std::move(queue.front());
            queue.pop_front();
            if (work.then) {
                QMetaObject::invokeMethod(&receiver, std::move(work.then), Qt::QueuedConnection);
                if (queue.empty()) {
                    // The file stands alone on the disk while nothing waits.
                    guard.unlock();
                    store.reset();
                    guard.lock();
                    idle.notify_all();
                }
                continue;
            }
            writing = true;
        }
        if (store && store->path() != work.path)
            store.reset();
        if (!store)
            store = std::make_unique<HistoryStore>(work.path, connectionName);
        const bool saved = store->save(work.runs) > 0;
        if (saved && savedReport)
            QMetaObject::invokeMethod(
                &receiver, [this] { savedReport(); }, Qt::QueuedConnection);
        if (store->fault() != HistoryFault::None) {
            tell(store->fault(), store->faultText());
            // The next run looks at the file afresh: the user may have mended it meanwhile.
            store.reset();
        }
        bool more = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            more = !queue.empty();
        }
        // Closed, outside the lock, while nothing waits, so that the file stands alone on the
        // disk between runs.
        if (!more)
            store.reset();
        {
            const std::lock_guard<std::mutex> guard(lock);
            writing = false;
            if (queue.empty())
                idle.notify_all();
        }
    }
    store.reset();
}

void HistoryWriter::tell(HistoryFault fault, const QString &message)
{
    QMetaObject::invokeMethod(
        &receiver,
        [this, fault, message] {
            if (reported.insert(fault).second && report)
                report(message);
        },
        Qt::QueuedConnection);
}
