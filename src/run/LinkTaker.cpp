#include "run/LinkTaker.h"

#include "model/RunState.h"
#include "run/ResultLinks.h"
#include "run/RunDriverTesting.h"

#include <QMetaObject>

#include <utility>

namespace {

// An answer up to this size is read at once, on the GUI thread: about 10 ms at the most.
constexpr qsizetype kReadAtOnceBytes = 256 * 1024;

RunDriverTesting::LinksObserver &linksObserver()
{
    static RunDriverTesting::LinksObserver observer;
    return observer;
}

} // namespace

RunDriverTesting::LinksObserver RunDriverTesting::setLinksObserver(LinksObserver observer)
{
    return std::exchange(linksObserver(), std::move(observer));
}

LinkTaker::LinkTaker(RunState &runState, std::function<void()> whenTaken)
    : state(runState)
    , taken(std::move(whenTaken))
{
    ResultLinks::prepareParser();
}

LinkTaker::~LinkTaker()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        closing = true;
        queue.clear();
    }
    // A page being read ends at its next element.
    ++era;
    wake.notify_all();
    if (reader.joinable())
        reader.join();
}

void LinkTaker::dropPending()
{
    const std::lock_guard<std::mutex> guard(lock);
    // What was not begun is never posted back; the page being read is, and counts itself off.
    handedOut -= int(queue.size());
    queue.clear();
    ++era;
}

void LinkTaker::answerStored(int job)
{
    const int engine = state.JobEngine[job];
    Work work{job,
              state.jobResultVersion(job),
              state.JobResult(job),
              state.JobUrl[job],
              state.EngineHost[size_t(engine)],
              state.EngineCharset[size_t(engine)],
              era};
    if (work.answer.size() <= kReadAtOnceBytes) {
        keep(job, work.version, ResultLinks::take(work.answer, work.jobUrl, work.engineHost, work.charset));
        return;
    }
    ++handedOut;
    {
        const std::lock_guard<std::mutex> guard(lock);
        queue.push_back(std::move(work));
    }
    wake.notify_one();
    if (!reader.joinable())
        reader = std::thread([this] { readOnThread(); });
}

void LinkTaker::keep(int job, std::uint64_t version, QList<QByteArray> links)
{
    // An answer replaced meanwhile (the next run has begun) keeps nothing.
    if (state.jobResultVersion(job) != version)
        return;
    state.setJobLinks(job, version, std::move(links));
    if (linksObserver())
        linksObserver()(job);
}

void LinkTaker::readOnThread()
{
    for (;;) {
        Work work;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return closing || !queue.empty(); });
            if (closing)
                return;
            work = std::move(queue.front());
            queue.pop_front();
        }
        const std::uint64_t ownEra = work.era;
        QList<QByteArray> links = ResultLinks::take(work.answer, work.jobUrl, work.engineHost, work.charset,
                                                    [this, ownEra] { return era != ownEra; });
        QMetaObject::invokeMethod(
            &receiver,
            [this, job = work.job, version = work.version, links = std::move(links)] {
                --handedOut;
                const bool current = state.jobResultVersion(job) == version;
                keep(job, version, links);
                if (current && taken)
                    taken();
            },
            Qt::QueuedConnection);
    }
}
