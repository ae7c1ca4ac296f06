#include "run/ResultLinks.h"

#include "fetch/HttpBody.h"
#include "fetch/HttpStatus.h"
#include "platform/CodePage.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string.h>

namespace ResultLinks {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the scheme of url ends (its ':'), or -1 when url has none.
qsizetype schemeEnd(QByteArrayView url)
{
    if (url.isEmpty() || !isAlpha(url[0]))
        return -1;
    for (qsizetype i = 1; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':')
            return i;
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return -1;
    }
    return -1;
}

bool startsWithNoCase(QByteArrayView text, const char *lowerCase)
{
    const qsizetype length = qsizetype(strlen(lowerCase));
    return text.size() >= length && qstrnicmp(text.data(), lowerCase, size_t(length)) == 0;
}

bool isWebAddress(QByteArrayView url)
{
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

qsizetype firstOf(QByteArrayView text, const char *chars, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (strchr(chars, text[i]) != nullptr && text[i] != '\0')
            return i;
    }
    return text.size();
}

// The path with its "." and ".." segments taken out.
QByteArray withoutDots(QByteArrayView path)
{
    if (!path.startsWith('/'))
        return path.toByteArray();
    QList<QByteArrayView> kept;
    qsizetype at = 1;
    for (;;) {
        const qsizetype slash = path.indexOf('/', at);
        const bool last = slash < 0;
        const QByteArrayView segment = path.sliced(at, (last ? path.size() : slash) - at);
        if (segment == ".") {
            if (last)
                kept.append(QByteArrayView());
        } else if (segment == "..") {
            if (!kept.isEmpty())
                kept.removeLast();
            if (last)
                kept.append(QByteArrayView());
        } else {
            kept.append(segment);
        }
        if (last)
            break;
        at = slash + 1;
    }
    QByteArray out;
    for (const QByteArrayView &segment : kept) {
        out += '/';
        out += segment;
    }
    return out.isEmpty() ? QByteArray("/") : out;
}

// The host of an absolute address, in lower case, without user and port.
QByteArray hostOf(QByteArrayView url)
{
    const qsizetype colon = schemeEnd(url);
    if (colon < 0 || !url.sliced(colon + 1).startsWith("//"))
        return QByteArray();
    const qsizetype start = colon + 3;
    QByteArrayView authority = url.sliced(start, firstOf(url, "/?#", start) - start);
    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0)
        authority = authority.sliced(at + 1);
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        authority = close < 0 ? authority : authority.first(close + 1);
    } else {
        const qsizetype port = authority.indexOf(':');
        if (port >= 0)
            authority = authority.first(port);
    }
    return authority.toByteArray().toLower();
}

// The first query parameter of url whose value is an absolute web address, decoded.
QByteArray redirectTarget(QByteArrayView url)
{
    const qsizetype question = url.indexOf('?');
    if (question < 0)
        return QByteArray();
    const qsizetype end = firstOf(url, "#", question);
    QByteArrayView query = url.sliced(question + 1, end - question - 1);
    while (!query.isEmpty()) {
        const qsizetype amp = query.indexOf('&');
        const QByteArrayView param = amp < 0 ? query : query.first(amp);
        const qsizetype eq = param.indexOf('=');
        if (eq >= 0) {
            const QByteArray value = QByteArray::fromPercentEncoding(param.sliced(eq + 1).toByteArray());
            if (isWebAddress(value))
                return value;
        }
        if (amp < 0)
            break;
        query = query.sliced(amp + 1);
    }
    return QByteArray();
}

QByteArray engineDomain(const QString &engineHost)
{
    QByteArray host = engineHost.trimmed().toLatin1().toLower();
    const qsizetype port = host.indexOf(':');
    if (port >= 0)
        host.truncate(port);
    if (host.startsWith("www."))
        host.remove(0, 4);
    return host;
}

} // namespace

QByteArray resolved(const QByteArray &base, const QByteArray &ref)
{
    if (schemeEnd(ref) > 0)
        return ref;
    const qsizetype colon = schemeEnd(base);
    if (colon < 0)
        return ref;
    const QByteArrayView baseView(base);
    const QByteArrayView scheme = baseView.first(colon);
    if (ref.startsWith("//"))
        return scheme.toByteArray() + ':' + ref;
    qsizetype pathStart = colon + 1;
    if (baseView.sliced(pathStart).startsWith("//"))
        pathStart = firstOf(baseView, "/?#", pathStart + 2);
    const QByteArrayView prefix = baseView.first(pathStart); // scheme and authority
    const qsizetype pathEnd = firstOf(baseView, "?#", pathStart);
    const QByteArrayView basePath = baseView.sliced(pathStart, pathEnd - pathStart);
    if (ref.startsWith('#'))
        return baseView.first(firstOf(baseView, "#")).toByteArray() + ref;
    if (ref.startsWith('?'))
        return prefix.toByteArray() + basePath.toByteArray() + ref;
    const qsizetype refPathEnd = firstOf(ref, "?#");
    const QByteArrayView refPath = QByteArrayView(ref).first(refPathEnd);
    const QByteArrayView tail = QByteArrayView(ref).sliced(refPathEnd);
    QByteArray merged;
    if (refPath.startsWith('/')) {
        merged = refPath.toByteArray();
    } else if (basePath.isEmpty()) {
        merged = '/' + refPath.toByteArray();
    } else {
        merged = basePath.first(basePath.lastIndexOf('/') + 1).toByteArray() + refPath.toByteArray();
    }
    return prefix.toByteArray() + withoutDots(merged) + tail.toByteArray();
}

namespace {

// What the parser's callback works with while it reads one page.
struct Page {
    QByteArray base;
    QByteArray domain;
    bool utf8 = false;
    const std::function<bool()> *stop = nullptr;
    htmlParserCtxtPtr parser = nullptr;
    QList<QByteArray> links;

    // The parser's UTF-8 as the page's own bytes.
    QByteArray pageBytes(const char *text) const
    {
        const QByteArray bytes(text);
        if (utf8 || std::all_of(bytes.begin(), bytes.end(), [](char c) { return (uchar(c) & 0x80) == 0; }))
            return bytes;
        // The page was read as Latin-1, so a character below 256 is the byte it came from;
        // one above came from an entity and takes its byte in the code page.
        QByteArray out;
        for (const QChar c : QString::fromUtf8(bytes))
            out += c.unicode() < 256 ? char(c.unicode()) : CodePage::fromUnicode(QString(c)).front();
        return out;
    }

    void anchor(const char *href)
    {
        QByteArray ref = pageBytes(href);
        // Browsers drop the blanks around an address and the line breaks and tabs in it.
        ref = ref.trimmed();
        ref.removeIf([](char c) { return c == '\n' || c == '\r' || c == '\t'; });
        if (ref.isEmpty() || ref.startsWith('#'))
            return;
        QByteArray link = resolved(base, ref);
        if (!isWebAddress(link))
            return;
        if (!domain.isEmpty()) {
            const QByteArray host = hostOf(link);
            if (host == domain || host.endsWith('.' + domain)) {
                link = redirectTarget(link);
                if (link.isEmpty())
                    return;
            }
        }
        if (!links.isEmpty() && links.last() == link)
            return;
        links.append(link);
    }

    static void startElement(void *context, const xmlChar *name, const xmlChar **attributes)
    {
        Page &page = *static_cast<Page *>(context);
        if (*page.stop && (*page.stop)()) {
            xmlStopParser(page.parser);
            return;
        }
        if (attributes == nullptr || strcmp(reinterpret_cast<const char *>(name), "a") != 0)
            return;
        for (const xmlChar **a = attributes; a[0] != nullptr; a += 2) {
            if (a[1] != nullptr && strcmp(reinterpret_cast<const char *>(a[0]), "href") == 0) {
                page.anchor(reinterpret_cast<const char *>(a[1]));
                return;
            }
        }
    }
};

// The body of the final answer, de-chunked where its head says so; empty for an error answer
// and for a head without an end. An answer without a status line is all body.
QByteArray bodyOf(const QByteArray &answer)
{
    const auto status = HttpStatus::finalStatus(answer);
    if (!status)
        return answer;
    if (HttpStatus::isError(status->code))
        return QByteArray();
    const qsizetype start = HttpStatus::bodyStart(answer, HttpStatus::finalHeadStart(answer));
    if (start < 0)
        return QByteArray();
    const qsizetype chunked = HttpBody::chunkedBodyStart(answer);
    if (chunked >= 0)
        return HttpBody::dechunk(QByteArrayView(answer).sliced(chunked));
    // Shares the answer's bytes: no copy.
    return QByteArray::fromRawData(answer.constData() + start, answer.size() - start);
}

} // namespace

void prepareParser()
{
    xmlInitParser();
}

QList<QByteArray> take(const QByteArray &answer, const QString &jobUrl, const QString &engineHost, TermCharset charset,
                       const std::function<bool()> &stop)
{
    QByteArray body = bodyOf(answer);
    if (body.isEmpty())
        return {};
    // The parser would take a NUL byte for the end of the page; a browser passes over it.
    if (memchr(body.constData(), 0, size_t(body.size())) != nullptr)
        body.removeIf([](char c) { return c == '\0'; });
    Page page;
    page.utf8 = charset == TermCharset::Utf8;
    page.base = page.utf8 ? jobUrl.toUtf8() : CodePage::fromUnicode(jobUrl);
    if (schemeEnd(page.base) < 0 && !page.base.isEmpty())
        page.base.prepend("http://");
    page.domain = engineDomain(engineHost);
    page.stop = &stop;

    xmlInitParser();
    const int size = int(std::min<qsizetype>(body.size(), std::numeric_limits<int>::max()));
    page.parser = htmlCreateMemoryParserCtxt(body.constData(), size);
    if (page.parser == nullptr)
        return {};
    htmlSAXHandler sax;
    memset(&sax, 0, sizeof sax);
    sax.startElement = &Page::startElement;
    memcpy(page.parser->sax, &sax, sizeof sax);
    page.parser->userData = &page;
    // Read as Latin-1, every byte stands for itself; the page's own charset hint is ignored,
    // so a <meta> tag cannot change how its bytes are read. Nothing is ever fetched.
    xmlSwitchEncoding(page.parser, page.utf8 ? XML_CHAR_ENCODING_UTF8 : XML_CHAR_ENCODING_8859_1);
    htmlCtxtUseOptions(page.parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                                        | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
    htmlParseDocument(page.parser);
    htmlFreeParserCtxt(page.parser);
    return page.links;
}

int firstContaining(const QList<QByteArray> &links, const QByteArray &address)
{
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (memmem(links[i].constData(), size_t(links[i].size()), address.constData(), size_t(address.size()))
            != nullptr)
            return int(i);
    }
    return -1;
}

} // namespace ResultLinks
