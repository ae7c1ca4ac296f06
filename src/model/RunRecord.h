#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

// What a result cell showed when its run ended. Stored by these words' numbers, so the
// values never change.
enum class JobOutcome : std::uint8_t { Found = 1, NotFound = 2, Failed = 3, Unfinished = 4 };

// How a run came to its end.
enum class RunEnding : std::uint8_t {
    Done = 1,    // every job has its result
    Stopped = 2, // the user pressed Stop
    Closed = 3,  // the window was closed during the run: kept with what it had
};

// One job of a finished run, as its cell told it.
struct JobRecord {
    int engine = 0; // the engine's slot, 1..8
    int page = 0;   // 1..5
    JobOutcome outcome = JobOutcome::Unfinished;
    // Why the cell is red or yellow, or what it said of its links ("Adresse gefunden, aber in
    // keinem Ergebnislink", "keine Ergebnislinks erkannt ..."); empty when it said nothing more.
    QString reason;
    int httpStatus = 0; // the final answer's status code; 0 without a status line
    int position = 0;   // place of the matching result link on the page; 0 when none or not known
    int overall = 0;    // the same among the engine's pages of the run; 0 when not known
    QString link;       // the matching result link; empty when none
    int linkCount = -1; // result links of the page; -1 when not read
    qint64 answerSize = 0;
};

// An engine as it was ticked for the run: its name and the address of its first result page.
struct EngineRecord {
    int engine = 0; // slot 1..8
    QString name;
    QString address;
};

// One run: its inputs, its engines and every job's result.
struct RunRecord {
    qint64 id = 0;      // the store's number; 0 before it is stored
    QDateTime startUtc; // Start click, UTC
    QString address;
    QString term;
    int pagesPerEngine = 0;
    RunEnding ending = RunEnding::Done;
    // The address's place in the run's list of addresses: 0 the user's own, 1..5 a competitor's,
    // whose record was judged from the same pages as the own one.
    int addressOrder = 0;
    // Read back from the history: the own address's run whose pages a competitor's record was
    // judged from; 0 for the own run and for a run without competitors.
    qint64 fetchRun = 0;
    QList<EngineRecord> engines;
    QList<JobRecord> jobs;
};
