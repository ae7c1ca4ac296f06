#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// Markers held in JobResult besides a received answer.
namespace JobMarker {
inline const QByteArray Waiting = QByteArrayLiteral("s");
inline const QByteArray Timeout = QByteArrayLiteral("##TIMEOUT##");
} // namespace JobMarker

constexpr int kEngineCount = 8;      // engines that take part in runs
constexpr int kEngineSlots = 21;     // catalogue rows 0..20
constexpr int kCatalogueRows = 7;    // row 1 name, rows 2..6 page templates
constexpr int kJobSlots = 101;       // jobs 1..100
constexpr int kFetchSlots = 3;
constexpr int kMaxPages = 5;

struct FetchSlot {
    int Socket = 0;            // 0 = none
    int Job = 0;               // 0 = free
    QByteArray ReceiveBuffer;  // the answer so far, as received
    double IdleTicks = 0;
};

// All run state of the main window: settings, catalogue, job table, run flags and
// the three fetch slots. Tables are indexed from 1; index 0 stays empty.
struct RunState {
    // Settings
    std::int32_t SockTimeOut = 6000000;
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

    const QByteArray &JobResult(int job) const { return jobResults[job]; }
    void setJobResult(int job, const QByteArray &result)
    {
        jobResults[job] = result;
        ++jobResultVersions[job];
    }
    // Grows with every change of JobResult(job), so a painter can keep verdicts.
    std::uint64_t jobResultVersion(int job) const
    {
        return jobResultVersions[job];
    }

private:
    std::array<QByteArray, kJobSlots> jobResults;
    std::array<std::uint64_t, kJobSlots> jobResultVersions{};
};

// Writes the display names and page templates of engines 1..8 and empties engines 9..12.
void FillEngineCatalogue(RunState &state);
