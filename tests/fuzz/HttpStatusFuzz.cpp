#include "fetch/HttpStatus.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The final status is the status line of the answer's last head: only interim heads, each
// with its empty line, stand before it.
void checkFinalStatus(const QByteArray &answer)
{
    const qsizetype start = HttpStatus::finalHeadStart(answer);
    if (start < 0 || start > answer.size())
        std::abort();
    const std::optional<HttpStatus::StatusLine> final = HttpStatus::finalStatus(answer);
    const std::optional<HttpStatus::StatusLine> there = HttpStatus::parse(answer.mid(start));
    if (final.has_value() != there.has_value() || (final && (final->code != there->code || final->text != there->text)))
        std::abort();
    if (start == 0)
        return;
    const std::optional<HttpStatus::StatusLine> first = HttpStatus::parse(answer);
    if (!first || first->code < 100 || first->code > 199 || !final)
        std::abort();
    const qsizetype firstBody = HttpStatus::bodyStart(answer, 0);
    if (firstBody <= 0 || firstBody > start)
        std::abort();
}

} // namespace

// Any answer parses without a crash; a status line found has a three-digit code that stands
// in the answer's first line, and its text is one short line without control bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkFinalStatus(answer);
    const std::optional<HttpStatus::StatusLine> line = HttpStatus::parse(answer);
    if (!line)
        return 0;
    if (!answer.startsWith("HTTP/") || line->code < 0 || line->code > 999 || line->text.size() > 200)
        std::abort();
    const qsizetype lineEnd = answer.indexOf('\n');
    const QByteArray firstLine = lineEnd < 0 ? answer : answer.left(lineEnd);
    if (!firstLine.contains(QByteArray::number(line->code).rightJustified(3, '0')))
        std::abort();
    for (char c : line->text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            std::abort();
    }
    if (HttpStatus::isErrorAnswer(answer) != (line->code >= 400 && line->code <= 599))
        std::abort();
    return 0;
}
