#include "fetch/RequestText.h"
#include "run/JobTable.h"
#include "run/QueryEncoding.h"
#include "settings/EnginesFormat.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool holdsAnyOf(const QString &text, const char *characters)
{
    for (const char *c = characters; *c != '\0'; ++c) {
        if (text.contains(QLatin1Char(*c)))
            return true;
    }
    return false;
}

// Where the host part of an address without its scheme ends.
qsizetype hostPartEnd(const QString &rest)
{
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1Char('/') || rest[i] == QLatin1Char('?') || rest[i] == QLatin1Char('#'))
            return i;
    }
    return rest.size();
}

void checkTarget(const QString &url)
{
    const JobTarget target = splitJobUrl(url);
    // A host is a name or an address in brackets: never a user, a port, a path or a query.
    if (holdsAnyOf(target.host, "/?#@"))
        std::abort();
    const bool bracketed = target.host.startsWith(QLatin1Char('['));
    if (bracketed ? !target.host.endsWith(QLatin1Char(']')) || target.host.count(QLatin1Char(']')) != 1
                  : target.host.contains(QLatin1Char(':')) || target.host.contains(QLatin1Char(']')))
        std::abort();
    if (target.secure ? target.port == 0 : target.port == 80)
        std::abort();
    // The request texts never carry a line break the URL did not bring.
    if (!url.contains(QLatin1Char('\n'))) {
        if (RequestText(hostLine(target), target.path, QString()).count('\n') != 5
            || ConnectText(target.host, target.port).count('\n') != 4)
            std::abort();
    }
}

} // namespace

// UrlHost and UrlPath put back together give the URL without its "http://"s; the host part ends
// at the first "/", "?" or "#". An address the engines' check accepts makes, with any term, jobs
// that go to the address's own host and port.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString url = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString host = UrlHost(url);
    const QString path = UrlPath(url);
    const QString stripped = QString(url).remove(QStringLiteral("http://"));
    if (holdsAnyOf(host, "/?#"))
        std::abort();
    const qsizetype end = hostPartEnd(stripped);
    const bool slash = end < stripped.size() && stripped[end] == QLatin1Char('/');
    if (host + (slash ? QStringLiteral("/") : QString()) + path != stripped)
        std::abort();
    checkTarget(url);

    if (EnginesFormat::addressProblem(url))
        return 0;
    const JobTarget own = splitJobUrl(substituteQuery(url, QStringLiteral("x")));
    if (own.host.isEmpty())
        std::abort();
    for (const QString &term : {url, QStringLiteral("a/b?c#d:e@f[g]h"), QStringLiteral("http://x.de:1/")}) {
        const QString job = substituteQuery(url, encodedQueryFor(term));
        checkTarget(job);
        const JobTarget target = splitJobUrl(job);
        if (target.secure != own.secure || target.host != own.host || target.port != own.port)
            std::abort();
    }
    return 0;
}
