#include "fetch/RequestText.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Host and path never keep an "http://" and, for a URL with a "/" after the removal,
// put back together they give that text again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString url = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString host = UrlHost(url);
    const QString path = UrlPath(url);
    QString stripped = url;
    stripped.remove(QStringLiteral("http://"));
    if (host.contains(QLatin1Char('/')))
        std::abort();
    if (stripped.contains(QLatin1Char('/')) && host + QLatin1Char('/') + path != stripped)
        std::abort();
    // The request text never carries a line break the URL did not bring.
    const QByteArray request = RequestText(host, path, QString());
    if (!url.contains(QLatin1Char('\n')) && request.count('\n') != 5)
        std::abort();
    return 0;
}
