#include "fetch/HttpStatus.h"
#include "run/UpdateReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any reply parses without a crash; an error answer names no version, any other names the
// start of its body up to (not including) the second ".".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray body = UpdateReply::body(reply);
    const std::optional<QString> version = UpdateReply::versionText(reply);
    if (HttpStatus::isErrorAnswer(reply)) {
        if (version)
            std::abort();
    } else if (body.count('.') >= 2) {
        if (!version || version->count(QLatin1Char('.')) != 1 || version->size() >= body.size())
            std::abort();
        UpdateReply::differsFromRunning(*version);
    } else if (version) {
        std::abort();
    }
    return 0;
}
