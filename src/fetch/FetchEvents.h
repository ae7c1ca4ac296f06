#pragma once

#include "model/JobFailure.h"

// What the fetch slots tell whoever runs them. Each call comes after the job table holds
// what it reports.
class FetchEvents
{
public:
    virtual ~FetchEvents() = default;

    // The job's complete answer is in JobResult.
    virtual void answerStored(int job) = 0;
    // The job is marked "##TIMEOUT##", for why.
    virtual void jobFailed(int job, JobFailure why) = 0;
    // The sockets layer did not start, with its error code; the job then fails.
    virtual void startupFailed(int code) = 0;
};
