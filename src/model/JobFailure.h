#pragma once

#include <cstdint>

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
    OutOfMemory,         // the system had no memory for the answer
    ProxyPortInvalid,    // the proxy port is no port number
    TlsFailed,           // the TLS session failed: its certificate, its handshake or its stream
    TunnelRefused,       // the proxy answered CONNECT with no 2xx; its answer is the job's result
};
