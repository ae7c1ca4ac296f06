#pragma once

#include "model/EngineRule.h"
#include "model/JobFailure.h"
#include "model/JobMarker.h"
#include "model/Limits.h"
#include "model/LinkList.h"
#include "model/PageVerdict.h"
#include "model/TermCharset.h"
#include "model/TimeLimit.h"
#include "system/Memory.h"
#include "system/TlsSession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>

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
    std::array<QString, kEngineSlots> EngineHost;          // the search host of each engine (its page 1)
    std::array<TermCharset, kEngineSlots> EngineCharset{}; // how each engine wants the term
    // The letters of the last run's term each engine's character set lacks, which its requests
    // carried as "?".
    std::array<QStringList, kEngineSlots> EngineUnsent;
    // Whether each engine's pages are read with a result rule (the rows of the user's engines
    // file), and the parts of that rule the row sets itself. The built-in catalogue has none.
    std::array<bool, kEngineSlots> EngineRuled{};
    std::array<EngineRuleText, kEngineSlots> EngineRule;
    // How the address is compared with the result links of ruled rows.
    AddressScope MatchScope = AddressScope::DomainWithSubdomains;

    std::array<bool, kEngineSlots> EngineEnabled{};
    std::array<int, kEngineSlots> EngineRow{};

    std::array<QString, kJobSlots> JobUrl;
    // Each job's host and path as the request names them, taken from JobUrl when the job
    // is made, so the run does not take the address apart at every dispatch.
    std::array<QString, kJobSlots> JobHost;
    std::array<QString, kJobSlots> JobPath;
    // An https:// job goes over TLS to JobPort of JobHost; an http:// one to JobPort, or to
    // the direct port while JobPort is 0.
    std::array<bool, kJobSlots> JobSecure{};
    std::array<std::uint16_t, kJobSlots> JobPort{};
    std::array<int, kJobSlots> JobEngine{};
    std::array<int, kJobSlots> JobPage{};
    int JobCount = 0;

    int PagesPerEngine = 0;
    bool StopRequested = false;
    bool UpdateChecked = false;
    // Set once the last run is over, stopped or done: a job still marked waiting loads no more.
    bool RunEnded = false;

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
    // Marks job "##TIMEOUT##" for a TLS session that failed, and keeps its reason.
    void failJobTls(int job, const TlsFailure &why)
    {
        failJob(job, JobFailure::TlsFailed);
        tlsFailures[job] = why;
    }
    // Keeps answer as job's result and makes it red all the same, for why: a proxy that
    // refused the tunnel sent a page the user may want to see.
    void refuseJob(int job, const QByteArray &answer, JobFailure why)
    {
        setJobResult(job, answer);
        jobFailures[job] = why;
    }
    // Why job is red; None for every job that did not fail.
    JobFailure jobFailure(int job) const { return jobFailures[job]; }
    // Why the job's TLS session failed, when jobFailure says TlsFailed.
    const TlsFailure &jobTlsFailure(int job) const { return tlsFailures[job]; }
    // Grows with every change of JobResult(job), so a painter can keep verdicts.
    std::uint64_t jobResultVersion(int job) const { return jobResultVersions[job]; }

    // The result links of job's answer, once they have been taken from it; nullptr before
    // that and as soon as the answer changes.
    const LinkList *jobLinks(int job) const
    {
        return linksVersions[job] != 0 && linksVersions[job] == jobResultVersions[job] ? &jobLinkLists[job] : nullptr;
    }
    // Keeps the links taken from the answer of that version; those of an older answer are dropped.
    void setJobLinks(int job, std::uint64_t version, LinkList links)
    {
        if (version != jobResultVersions[job])
            return;
        jobLinkLists[job] = std::move(links);
        linksVersions[job] = version;
    }
    // The links of the answer of that version could not be read: memory ran out.
    void setJobLinksUnread(int job, std::uint64_t version)
    {
        if (version == jobResultVersions[job])
            unreadVersions[job] = version;
    }
    // True when the links of job's answer could not be read, until the answer changes.
    bool jobLinksUnread(int job) const
    {
        return unreadVersions[job] != 0 && unreadVersions[job] == jobResultVersions[job];
    }

    // Job's answer of that version is read with its row's result rule: its links, once read,
    // are the organic results' addresses in UTF-8, beside the page's verdict and other links.
    void setJobRuled(int job, std::uint64_t version)
    {
        if (version == jobResultVersions[job])
            ruledVersions[job] = version;
    }
    bool jobRuled(int job) const { return ruledVersions[job] != 0 && ruledVersions[job] == jobResultVersions[job]; }
    // Keeps what the rule read from the answer of that version.
    void setJobReading(int job, std::uint64_t version, LinkList results, PageVerdict verdict, LinkList others)
    {
        if (version != jobResultVersions[job])
            return;
        setJobLinks(job, version, std::move(results));
        jobVerdicts[job] = verdict;
        otherLinkLists[job] = std::move(others);
    }
    // The verdict and the links that are no organic result of a ruled job's page, while
    // jobLinks(job) holds its results.
    PageVerdict jobVerdict(int job) const { return jobVerdicts[job]; }
    const LinkList *jobOtherLinks(int job) const
    {
        return jobRuled(job) && jobLinks(job) != nullptr ? &otherLinkLists[job] : nullptr;
    }

private:
    std::array<QByteArray, kJobSlots> jobResults;
    std::array<std::uint64_t, kJobSlots> jobResultVersions{};
    std::array<JobFailure, kJobSlots> jobFailures{};
    std::array<TlsFailure, kJobSlots> tlsFailures{};
    std::array<LinkList, kJobSlots> jobLinkLists;
    std::array<std::uint64_t, kJobSlots> linksVersions{};
    std::array<std::uint64_t, kJobSlots> unreadVersions{};
    std::array<std::uint64_t, kJobSlots> ruledVersions{};
    std::array<PageVerdict, kJobSlots> jobVerdicts{};
    std::array<LinkList, kJobSlots> otherLinkLists;
};
