#include "fetch/HttpBody.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The input cut into chunks whose sizes its own bytes choose, with the size lines in the
// forms servers write: upper and lower case hex, an extension, LF alone.
QByteArray chunked(const QByteArray &data)
{
    QByteArray body;
    qsizetype pos = 0;
    int form = 0;
    while (pos < data.size()) {
        const qsizetype size = std::min<qsizetype>(1 + static_cast<unsigned char>(data[pos]) % 23, data.size() - pos);
        QByteArray sizeLine = QByteArray::number(size, 16);
        const char *lineEnd = "\r\n";
        switch (form++ % 4) {
        case 1:
            sizeLine = sizeLine.toUpper();
            break;
        case 2:
            sizeLine += ";x=y";
            break;
        case 3:
            lineEnd = "\n";
            break;
        }
        body += sizeLine + lineEnd + data.mid(pos, size) + lineEnd;
        pos += size;
    }
    return body + "0\r\n\r\n";
}

} // namespace

// Any bytes de-chunk without a crash into no more than they are; the search without a copy
// agrees with a search of the copy; and chunking any data and de-chunking it gives the data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray dechunked = HttpBody::dechunk(input);
    if (dechunked.size() > input.size())
        std::abort();
    // A piece of the data found, and one of the raw bytes that may span a size line.
    if (!dechunked.isEmpty()) {
        const qsizetype length = 1 + static_cast<unsigned char>(input.back()) % 9;
        const QByteArray part = dechunked.right(length);
        if (!HttpBody::dechunkedContains(input, part))
            std::abort();
    }
    for (qsizetype length = 1; length <= 12 && length <= input.size(); length += 5) {
        const QByteArray part = input.mid(input.size() / 3, length);
        if (HttpBody::dechunkedContains(input, part) != dechunked.contains(part))
            std::abort();
    }
    if (HttpBody::dechunk(chunked(input)) != input)
        std::abort();
    const qsizetype start = HttpBody::chunkedBodyStart(input);
    if (start < -1 || start > input.size())
        std::abort();
    return 0;
}
