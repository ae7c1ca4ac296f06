/*
 * Reads an HTTP answer held in memory without changing it: one parser for a status line at a given
 * offset, one scan for the empty line that ends a head, and the functions built on these two. The
 * walk to the final head alternates them, parsing a line, jumping past its head and parsing again.
 * Offsets count from the start of the whole answer, so the result of one function can be passed to
 * the next.
 */
#include "fetch/HttpStatus.h"

#include <algorithm>

namespace HttpStatus {

namespace {

// Longest status text kept: enough for any real one, short enough for a tool tip.
constexpr qsizetype kMaxTextBytes = 200;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Index after the run of digits starting at pos; pos itself when there is none.
qsizetype skipDigits(const QByteArray &bytes, qsizetype pos)
{
    while (pos < bytes.size() && isDigit(bytes.at(pos)))
        ++pos;
    return pos;
}

// The status line that starts at start.
std::optional<StatusLine> parseAt(const QByteArray &answer, qsizetype start)
{
    // An offset equal to the size is allowed and simply finds no "HTTP/"; the range must be tested
    // first because sliced() requires a valid one.
    if (start < 0 || start > answer.size() || !QByteArrayView(answer).sliced(start).startsWith("HTTP/"))
        return std::nullopt;
    qsizetype pos = start + 5;
    qsizetype end = skipDigits(answer, pos);
    if (end == pos || end >= answer.size() || answer.at(end) != '.')
        return std::nullopt;
    pos = end + 1;
    end = skipDigits(answer, pos);
    if (end == pos || end >= answer.size() || answer.at(end) != ' ')
        return std::nullopt;
    pos = end + 1;
    // Exactly three digits pass, since a longer run moves the index beyond pos + 3. In "HTTP/1.1
    // 404 Not Found" pos is 9, the run ends at 12 and the code becomes 4 * 100 + 0 * 10 + 4.
    if (skipDigits(answer, pos) != pos + 3)
        return std::nullopt;
    StatusLine line;
    line.code = (answer.at(pos) - '0') * 100 + (answer.at(pos + 1) - '0') * 10 + (answer.at(pos + 2) - '0');
    pos += 3;
    if (pos < answer.size() && answer.at(pos) != ' ' && answer.at(pos) != '\r' && answer.at(pos) != '\n')
        return std::nullopt;
    if (pos < answer.size() && answer.at(pos) == ' ')
        ++pos;
    qsizetype lineEnd = pos;
    const qsizetype limit = std::min(answer.size(), pos + kMaxTextBytes);
    while (lineEnd < limit && answer.at(lineEnd) != '\r' && answer.at(lineEnd) != '\n')
        ++lineEnd;
    line.text = answer.mid(pos, lineEnd - pos);
    // Control bytes have no place in a line of text shown to the user.
    for (char &c : line.text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // blanked too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    line.text = line.text.trimmed();
    return line;
}

} // namespace

std::optional<StatusLine> parse(const QByteArray &answer)
{
    return parseAt(answer, 0);
}

qsizetype finalHeadStart(const QByteArray &answer)
{
    qsizetype start = 0;
    for (;;) {
        const std::optional<StatusLine> line = parseAt(answer, start);
        if (!line || line->code < 100 || line->code > 199)
            return start;
        const qsizetype next = bodyStart(answer, start);
        // An interim head that is incomplete or has no status line after it stays the result. With
        // "HTTP/1.1 100 Continue", CR LF, CR LF and then a 200 line, next is 25 and the loop goes
        // on from there.
        if (next < 0 || !parseAt(answer, next))
            return start;
        start = next;
    }
}

std::optional<StatusLine> finalStatus(const QByteArray &answer)
{
    return parseAt(answer, finalHeadStart(answer));
}

qsizetype bodyStart(const QByteArray &answer, qsizetype headStart)
{
    qsizetype lineStart = headStart;
    for (;;) {
        const qsizetype lineFeed = answer.indexOf('\n', lineStart);
        if (lineFeed < 0)
            return -1;
        const qsizetype length = lineFeed - lineStart;
        // The first line never counts as the empty one, so a head needs at least its opening line
        // before it can end.
        if (lineStart > headStart && (length == 0 || (length == 1 && answer.at(lineStart) == '\r')))
            return lineFeed + 1;
        lineStart = lineFeed + 1;
    }
}

bool isError(int code)
{
    return code >= 400 && code <= 599;
}

// Judges the opening line alone: a 100 followed by a 500 gives false here, while finalStatus would
// report the 500.
bool isErrorAnswer(const QByteArray &answer)
{
    const std::optional<StatusLine> line = parse(answer);
    return line && isError(line->code);
}

} // namespace HttpStatus
