#include "fetch/HttpBody.h"

#include "fetch/HttpStatus.h"
#include "system/ByteSearch.h"
#include "system/HexDigit.h"

#include <algorithm>
#include <string.h>
#include <string>

namespace HttpBody {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool equalsIgnoringCase(QByteArrayView text, const char *lowerCase)
{
    const qsizetype length = qsizetype(strlen(lowerCase));
    return text.size() == length && qstrnicmp(text.data(), lowerCase, size_t(length)) == 0;
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && (isBlank(text.back()) || text.back() == '\r'))
        text.chop(1);
    return text;
}

// True for a "Transfer-Encoding" header line whose list of codings holds "chunked".
bool namesChunked(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || !equalsIgnoringCase(trimmedBlanks(line.first(colon)), "transfer-encoding"))
        return false;
    QByteArrayView codings = line.sliced(colon + 1);
    for (;;) {
        const qsizetype comma = codings.indexOf(',');
        if (equalsIgnoringCase(trimmedBlanks(comma < 0 ? codings : codings.first(comma)), "chunked"))
            return true;
        if (comma < 0)
            return false;
        codings = codings.sliced(comma + 1);
    }
}

// Reads the chunk whose size line starts at pos: its data, and pos moved to the next size
// line. False at the last chunk, at a line that is no size line and at the end of the bytes.
bool nextChunk(QByteArrayView body, qsizetype &pos, QByteArrayView &data)
{
    const qsizetype end = body.size();
    qsizetype i = pos;
    qint64 size = 0;
    while (i < end && hexDigitValue(body[i]) >= 0) {
        // More than the bytes left can never come: the cap also keeps the sum in range.
        size = std::min<qint64>(size * 16 + hexDigitValue(body[i]), end);
        ++i;
    }
    if (i == pos)
        return false;
    // Blanks may follow the size, and an extension after ";" runs to the line end.
    while (i < end && (isBlank(body[i]) || body[i] == '\r'))
        ++i;
    if (i < end && body[i] == ';') {
        const qsizetype lineFeed = body.sliced(i).indexOf('\n');
        if (lineFeed < 0)
            return false;
        i += lineFeed;
    }
    if (i >= end || body[i] != '\n' || size == 0)
        return false;
    ++i;
    const qsizetype taken = qsizetype(std::min<qint64>(size, end - i));
    data = body.sliced(i, taken);
    i += taken;
    if (i < end && body[i] == '\r')
        ++i;
    if (i < end && body[i] == '\n')
        ++i;
    pos = i;
    return true;
}

} // namespace

qsizetype chunkedBodyStart(const QByteArray &answer)
{
    const qsizetype headStart = HttpStatus::finalHeadStart(answer);
    if (!HttpStatus::finalStatus(answer))
        return -1;
    const qsizetype bodyStart = HttpStatus::bodyStart(answer, headStart);
    if (bodyStart < 0)
        return -1;
    // The status line comes first and names no coding.
    qsizetype lineStart = answer.indexOf('\n', headStart) + 1;
    while (lineStart < bodyStart) {
        const qsizetype lineFeed = answer.indexOf('\n', lineStart);
        if (namesChunked(QByteArrayView(answer).sliced(lineStart, lineFeed - lineStart)))
            return bodyStart;
        lineStart = lineFeed + 1;
    }
    return -1;
}

QByteArray dechunk(QByteArrayView body)
{
    QByteArray data;
    qsizetype pos = 0;
    QByteArrayView chunk;
    while (nextChunk(body, pos, chunk))
        data.append(chunk);
    return data;
}

bool dechunkedContains(QByteArrayView body, QByteArrayView part)
{
    if (part.isEmpty())
        return true;
    // The last bytes of the data so far, too few to hold part: part may go on in the next chunk.
    const size_t keep = size_t(part.size()) - 1;
    std::string carry;
    std::string seam;
    qsizetype pos = 0;
    QByteArrayView chunk;
    while (nextChunk(body, pos, chunk)) {
        if (!carry.empty()) {
            seam.assign(carry);
            seam.append(chunk.data(), std::min(size_t(chunk.size()), keep));
            if (ByteSearch::contains(seam, part))
                return true;
        }
        if (ByteSearch::contains(chunk, part))
            return true;
        if (size_t(chunk.size()) >= keep) {
            carry.assign(chunk.data() + (size_t(chunk.size()) - keep), keep);
        } else {
            carry.append(chunk.data(), size_t(chunk.size()));
            if (carry.size() > keep)
                carry.erase(0, carry.size() - keep);
        }
    }
    return false;
}

} // namespace HttpBody
