#pragma once

#include "platform/Memory.h"
#include "run/TimeLimit.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// Markers held in JobResult besides a received answer.
namespace JobMarker {
inline const QByteArray Waiting = QByteArrayLiteral("s");
inline const QByteArray Timeout = QByteArrayLiteral("##TIMEOUT##");
} // namespace JobMarker

// Why a job ended red. Kept beside JobResult, never in it: the markers, the colours and the
// saved pages do not depend on it; the grid's cells tell it to the user.
enum class JobFailure : std::uint8_t {
    None,
    TimedOut,            // no complete answer within the time limit (lookup, connect or answer)
    NameNotFound,        // the host name does not resolve
    ConnectRefused,      // nothing listens on that port
    ConnectFailed,       // unreachable, or no socket or notification could be had
    SendFailed,          // the request could not be sent
    ClosedWithoutAnswer, // the server closed without sending a byte
    ConnectionLost,      // the connection was reset or failed while the answer came
    AnswerTooLarge,      // over the limit of one answer, or of all answers a run holds
    ProxyPortInvalid,    // the proxy port is no port number
};

constexpr int kEngineCount = 8;   // engines that take part in runs
constexpr int kEngineSlots = 21;  // catalogue rows 0..20
constexpr int kCatalogueRows = 7; // row 1 name, rows 2..6 page templates
constexpr int kJobSlots = 101;    // jobs 1..100
constexpr int kFetchSlots = 3;
constexpr int kMaxPages = 5;

struct FetchSlot {
    int Socket = 0;           // 0 = none
    int Job = 0;              // 0 = free
    QByteArray ReceiveBuffer; // the answer so far, as received
    double IdleTicks = 0;
};

// All run state of the main window: settings, catalogue, job table, run flags and
// the three fetch slots. Tables are indexed from 1; index 0 stays empty.
struct RunState {
    // Settings
    std::int32_t SockTimeOut = kDefaultSockTimeOut;
    QString ProxyServer;
    QString ProxyPort;

    std::array<std::array<QString, kCatalogueRows>, kEngineSlots> EngineTable;
    std::array<QString, kEngineSlots> EngineHost; // the search host of each engine

    std::array<int, kEngineSlots> EngineEnabled{};
    std::array<int, kEngineSlots> EngineRow{};

    std::array<QString, kJobSlots> JobUrl;
    std::array<int, kJobSlots> JobEngine{};
    std::array<int, kJobSlots> JobPage{};
    int JobCount = 0;

    int PagesPerEngine = 0;
    int StopRequested = 0;
    int UpdateChecked = 0;

    std::array<FetchSlot, kFetchSlots + 1> Slot; // slots 1..3
    // Memory of answers no longer needed, for the answers of the run under way.
    Memory::SpareBlocks SpareAnswers;

    const QByteArray &JobResult(int job) const { return jobResults[job]; }
    void setJobResult(int job, const QByteArray &result)
    {
        jobResults[job] = result;
        jobFailures[job] = JobFailure::None;
        ++jobResultVersions[job];
    }
    // Marks job "##TIMEOUT##" and keeps why.
    void failJob(int job, JobFailure why)
    {
        setJobResult(job, JobMarker::Timeout);
        jobFailures[job] = why;
    }
    // Why job is red; None for every job that did not fail.
    JobFailure jobFailure(int job) const { return jobFailures[job]; }
    // Grows with every change of JobResult(job), so a painter can keep verdicts.
    std::uint64_t jobResultVersion(int job) const { return jobResultVersions[job]; }

private:
    std::array<QByteArray, kJobSlots> jobResults;
    std::array<std::uint64_t, kJobSlots> jobResultVersions{};
    std::array<JobFailure, kJobSlots> jobFailures{};
};

// Writes the display names and page templates of engines 1..8 and empties engines 9..12.
void FillEngineCatalogue(RunState &state);
