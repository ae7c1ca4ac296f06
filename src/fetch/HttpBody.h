#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The body of an answer sent with "Transfer-Encoding: chunked": each chunk is a line with its
// size in hex digits (perhaps an extension after ";"), the data, and a line end; a chunk of
// size 0 ends the body. An HTTP/1.0 request should never get one, but some servers send it.
namespace HttpBody {

// Where the chunked body of the final answer begins, when that answer's head names the
// chunked coding; -1 for every other answer.
qsizetype chunkedBodyStart(const QByteArray &answer);

// The data of the chunks in a row. Reading stops at the last chunk, at a line that is no
// size line, or where the bytes end; a chunk cut short gives what came of it.
QByteArray dechunk(QByteArrayView body);

// Whether dechunk(body) contains part, found without a copy of the body.
bool dechunkedContains(QByteArrayView body, QByteArrayView part);

} // namespace HttpBody
