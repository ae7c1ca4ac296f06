#pragma once

#include <QByteArray>

#include <optional>

// The status line that opens an HTTP answer: "HTTP/" digits "." digits, a blank, three
// digits, then the server's own words up to the line end.
namespace HttpStatus {

struct StatusLine {
    int code = 0;
    QByteArray text; // what follows the code and its blank, without the line end
};

// The answer's status line, or nothing when its first line is no status line.
std::optional<StatusLine> parse(const QByteArray &answer);

// Where the head of the final answer begins. A server may send interim answers (1xx, such as
// "100 Continue") before the one that counts; each complete interim head that another status
// line follows is passed over. 0 when the answer opens with its final head.
qsizetype finalHeadStart(const QByteArray &answer);

// The status line of the final answer, interim answers passed over.
std::optional<StatusLine> finalStatus(const QByteArray &answer);

// Where the body after the head at headStart begins: after the head's empty line (CR LF or
// LF alone). -1 when the head has no end.
qsizetype bodyStart(const QByteArray &answer, qsizetype headStart);

// True for the codes a server or proxy sends when it failed: 400 to 599.
bool isError(int code);

// True when the answer opens with a status line whose code is an error.
bool isErrorAnswer(const QByteArray &answer);

} // namespace HttpStatus
