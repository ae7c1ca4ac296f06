#pragma once

#include "model/LinkList.h"
#include "model/PageVerdict.h"
#include "model/TermCharset.h"
#include "run/RowRules.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct RunState;

// Takes the result links of each answer once, when it has arrived, and keeps them in the run
// state: every link of the page, or on a row with a result rule the organic results, the verdict
// and the page's other links. A small answer is read at once; a larger one on a thread of its
// own, which posts the links back to the GUI thread, so that even a 64 MiB answer never holds
// the window.
class LinkTaker
{
public:
    // taken is told on the GUI thread after the links of an answer read on the thread have
    // been kept.
    LinkTaker(RunState &state, std::function<void()> taken);
    ~LinkTaker();
    LinkTaker(const LinkTaker &) = delete;
    LinkTaker &operator=(const LinkTaker &) = delete;

    // Job's answer has been stored: takes its links, or hands the answer to the thread.
    void answerStored(int job);
    // True while answers are still being read on the thread.
    bool busy() const { return handedOut > 0; }
    // A new run begins: the answers still handed out are read no further.
    void dropPending();

private:
    struct Work {
        int job = 0;
        std::uint64_t version = 0;
        QByteArray answer; // shared with the run state, never written
        QString jobUrl;
        QString engineHost;
        TermCharset charset = TermCharset::CodePageText;
        std::uint64_t era = 0;
        std::shared_ptr<const ResultRule> rule; // null: every link
    };
    struct Reading {
        LinkList links; // under a rule: the organic results' addresses in UTF-8
        PageVerdict verdict = PageVerdict::Results;
        LinkList others;
    };
    static std::optional<Reading> takeOrNothing(const Work &work, const std::function<bool()> &stop);
    void keep(int job, std::uint64_t version, Reading reading);
    void readOnThread();

    RunState &state;
    std::function<void()> taken;
    RowRules rules;
    QObject receiver; // lives on the GUI thread: what the thread posts runs there
    int handedOut = 0;

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Work> queue;
    bool closing = false;
    std::atomic<std::uint64_t> era{0}; // grows at every dropPending and when closing
    std::thread reader;
};
