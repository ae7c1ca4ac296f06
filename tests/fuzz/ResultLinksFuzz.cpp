#include "run/ResultLinks.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The first byte picks the page's character set, whether a head comes first and whether the
// engine's host has a parent domain whose links are its own too; the rest is the page. Every result link is an absolute
// web address, none repeats the one before, the search for a link finds it no later than where it stands, and reading
// the same answer again gives the same links.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray page(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    const TermCharset charset = data[0] & 1 ? TermCharset::Utf8 : TermCharset::CodePageText;
    const QByteArray answer = data[0] & 2 ? page : "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page;
    const bool parent = (data[0] & 4) != 0;
    const QString jobUrl = parent ? QStringLiteral("http://html.suche.example/html/?q=gartenbau")
                                  : QStringLiteral("http://www.google.de/search?q=gartenbau&start=10");
    const QString engineHost = parent ? QStringLiteral("html.suche.example") : QStringLiteral("www.google.de");
    const LinkList links = ResultLinks::take(answer, jobUrl, engineHost, charset);
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QByteArray scheme = links.at(i).toByteArray().left(8).toLower();
        if (!scheme.startsWith("http://") && !scheme.startsWith("https://"))
            std::abort();
        if (i > 0 && links.at(i) == links.at(i - 1))
            std::abort();
        // Each link is found where it stands.
        if (links.firstContaining(links.at(i)) > i)
            std::abort();
    }
    if (ResultLinks::take(answer, jobUrl, engineHost, charset) != links)
        std::abort();
    // A reference without a scheme keeps the base's.
    const QByteArray ref = page.left(64);
    if (!ref.contains(':') && !ResultLinks::resolved("http://www.google.de/a/b?c", ref).startsWith("http:"))
        std::abort();
    return 0;
}
