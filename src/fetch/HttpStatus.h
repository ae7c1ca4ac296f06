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

// True for the codes a server or proxy sends when it failed: 400 to 599.
bool isError(int code);

// True when the answer opens with a status line whose code is an error.
bool isErrorAnswer(const QByteArray &answer);

} // namespace HttpStatus
