#include "run/LinkTaker.h"

#include "model/RunState.h"
#include "run/ResultLinks.h"
#include "run/RunDriverTesting.h"

#include <QMetaObject>

#include <cstdlib>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// An answer up to this size is read at once, on the GUI thread: about 10 ms at the most.
constexpr qsizetype kReadAtOnceBytes = 256 * 1024;

RunDriverTesting::LinksObserver &linksObserver()
{
    static RunDriverTesting::LinksObserver observer;
    return observer;
}

RunDriverTesting::LinksReadingHold &readingHold()
{
    static RunDriverTesting::LinksReadingHold hold;
    return hold;
}

} // namespace

RunDriverTesting::LinksReadingHold RunDriverTesting::setLinksReadingHold(LinksReadingHold hold)
{
    return std::exchange(readingHold(), std::move(hold));
}

RunDriverTesting::LinksObserver RunDriverTesting::setLinksObserver(LinksObserver observer)
{
    return std::exchange(linksObserver(), std::move(observer));
}

LinkTaker::LinkTaker(RunState &runState, std::function<void()> whenTaken)
    : state(runState)
    , taken(std::move(whenTaken))
{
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
              era,
              rules.ruleFor(state, engine)};
    // Known before the page is read, so that its cell never takes the colour of its bytes.
    if (work.rule)
        state.setJobRuled(job, work.version);
    if (work.answer.size() <= kReadAtOnceBytes) {
        if (auto reading = takeOrNothing(work, {}))
            keep(job, work.version, std::move(*reading));
        else
            state.setJobLinksUnread(job, work.version);
        return;
    }
    ++handedOut;
    {
        const std::lock_guard<std::mutex> guard(lock);
        queue.push_back(std::move(work));
    }
    wake.notify_one();
    if (!reader.joinable()) {
        try {
            reader = std::thread([this] { readOnThread(); });
        } catch (const std::system_error &) {
            // No thread to be had: the answer keeps its words without links.
            const std::lock_guard<std::mutex> guard(lock);
            queue.clear();
            handedOut = 0;
        }
    }
}

// The links of work's answer, or nothing when the machine has no memory left to read them:
// the cell then keeps the words it has, and the program runs on.
std::optional<LinkTaker::Reading> LinkTaker::takeOrNothing(const Work &work, const std::function<bool()> &stop)
{
    // A Windows-1252 page is read in UTF-8, up to twice its bytes, beside buffers of the
    // reader's own: where that much memory cannot be had, the page is not read at all.
    void *room = std::malloc(size_t(work.answer.size()) * 3 + 1);
    if (room == nullptr)
        return std::nullopt;
    std::free(room);
    try {
        if (work.rule) {
            ResultLinks::RuledLinks read = ResultLinks::takeWithRule(work.answer, work.jobUrl, work.charset, *work.rule,
                                                                     stop);
            return Reading{std::move(read.results), read.verdict, std::move(read.others)};
        }
        return Reading{ResultLinks::take(work.answer, work.jobUrl, work.engineHost, work.charset, stop), {}, {}};
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

void LinkTaker::keep(int job, std::uint64_t version, Reading reading)
{
    // An answer replaced meanwhile (the next run has begun) keeps nothing.
    if (state.jobResultVersion(job) != version)
        return;
    // The answer of this version was marked ruled when it was handed out.
    if (state.jobRuled(job))
        state.setJobReading(job, version, std::move(reading.links), reading.verdict, std::move(reading.others));
    else
        state.setJobLinks(job, version, std::move(reading.links));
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
        if (readingHold())
            readingHold()(work.job);
        const std::uint64_t ownEra = work.era;
        std::optional<Reading> reading = takeOrNothing(work, [this, ownEra] { return era != ownEra; });
        QMetaObject::invokeMethod(
            &receiver,
            [this, job = work.job, version = work.version, reading = std::move(reading)]() mutable {
                --handedOut;
                const bool current = state.jobResultVersion(job) == version;
                if (reading)
                    keep(job, version, std::move(*reading));
                else
                    state.setJobLinksUnread(job, version);
                if (current && taken)
                    taken();
            },
            Qt::QueuedConnection);
    }
}
