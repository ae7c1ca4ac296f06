#include "run/ResultLinks.h"

#include "fetch/HttpBody.h"
#include "fetch/HttpStatus.h"
#include "results/AsciiCase.h"
#include "results/ElementStack.h"
#include "results/HtmlTokenizerRead.h"
#include "results/ResultRules.h"
#include "run/ResultLinksTesting.h"
#include "system/CodePage.h"

#include <libpsl.h>

#include <QtAlgorithms>
#include <QUtf8StringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string.h>
#include <string>
#include <string_view>
#include <utility>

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

// The blanks QByteArray::trimmed() takes off.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// text.indexOf(c, from) and text.lastIndexOf(c) through memchr, without Qt's general search.
qsizetype find(QByteArrayView text, char c, qsizetype from = 0)
{
    if (from >= text.size())
        return -1;
    const void *at = memchr(text.data() + from, uchar(c), size_t(text.size() - from));
    return at == nullptr ? -1 : static_cast<const char *>(at) - text.data();
}

qsizetype findLast(QByteArrayView text, char c)
{
    const void *at = text.isEmpty() ? nullptr : memrchr(text.data(), uchar(c), size_t(text.size()));
    return at == nullptr ? -1 : static_cast<const char *>(at) - text.data();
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

// lowerCase, a literal in lower case, equals text (ASCII letters in any case).
bool equalsNoCase(QByteArrayView text, QByteArrayView lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i]) != lowerCase[i])
            return false;
    }
    return true;
}

bool isWebAddress(QByteArrayView url)
{
    return (url.size() >= 7 && equalsNoCase(url.first(7), "http://"))
           || (url.size() >= 8 && equalsNoCase(url.first(8), "https://"));
}

// Where the authority or the path of an address ends: its first '/', '?' or '#' from from on,
// or its size.
qsizetype pathOrQueryStart(QByteArrayView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' || c == '?' || c == '#')
            return i;
    }
    return text.size();
}

// Where the path of an address ends: its first '?' or '#' from from on, or its size.
qsizetype queryOrFragmentStart(QByteArrayView text, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '?' || text[i] == '#')
            return i;
    }
    return text.size();
}

qsizetype fragmentStart(QByteArrayView text, qsizetype from = 0)
{
    const qsizetype hash = find(text, '#', from);
    return hash < 0 ? text.size() : hash;
}

// Appends path to out with its "." and ".." segments taken out.
void appendWithoutDots(QByteArray &out, QByteArrayView path)
{
    if (!path.startsWith('/')) {
        out += path;
        return;
    }
    // Each segment kept stands in out as "/segment"; dropping the last cuts at its slash.
    const qsizetype start = out.size();
    qsizetype at = 1;
    for (;;) {
        const qsizetype slash = find(path, '/', at);
        const bool last = slash < 0;
        const QByteArrayView segment = path.sliced(at, (last ? path.size() : slash) - at);
        if (segment == ".") {
            if (last)
                out += '/';
        } else if (segment == "..") {
            if (out.size() > start)
                out.truncate(findLast(out, '/'));
            if (last)
                out += '/';
        } else {
            out += '/';
            out += segment;
        }
        if (last)
            break;
        at = slash + 1;
    }
    if (out.size() == start)
        out += '/';
}

// The host of an absolute address, without user and port, as it stands in url.
QByteArrayView hostOf(QByteArrayView url)
{
    const qsizetype colon = schemeEnd(url);
    if (colon < 0 || !url.sliced(colon + 1).startsWith("//"))
        return QByteArrayView();
    const qsizetype start = colon + 3;
    QByteArrayView authority = url.sliced(start, pathOrQueryStart(url, start) - start);
    const qsizetype at = findLast(authority, '@');
    if (at >= 0)
        authority = authority.sliced(at + 1);
    if (authority.startsWith('[')) {
        const qsizetype close = find(authority, ']');
        authority = close < 0 ? authority : authority.first(close + 1);
    } else {
        const qsizetype port = find(authority, ':');
        if (port >= 0)
            authority = authority.first(port);
    }
    return authority;
}

// host is domain or one of its subdomains; domain is in lower case, host in any.
bool isWithin(QByteArrayView host, QByteArrayView domain)
{
    if (host.size() == domain.size())
        return equalsNoCase(host, domain);
    return host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.'
           && equalsNoCase(host.last(domain.size()), domain);
}

// The first query parameter of url whose value is an absolute web address, decoded.
QByteArray redirectTarget(QByteArrayView url)
{
    const qsizetype question = find(url, '?');
    if (question < 0)
        return QByteArray();
    const qsizetype end = fragmentStart(url, question);
    QByteArrayView query = url.sliced(question + 1, end - question - 1);
    while (!query.isEmpty()) {
        const qsizetype amp = find(query, '&');
        const QByteArrayView param = amp < 0 ? query : query.first(amp);
        const qsizetype eq = find(param, '=');
        // A decoded value begins with its own first byte unless that byte is a '%': only
        // such values can become an address, and only they are decoded.
        if (eq >= 0 && eq + 1 < param.size()) {
            const char first = param[eq + 1];
            if (first == 'h' || first == 'H' || first == '%') {
                QByteArray value = QByteArray::fromPercentEncoding(param.sliced(eq + 1).toByteArray());
                if (isWebAddress(value))
                    return value;
            }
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

// The domain one label above the engine's, whose links are the engine's too: a results page on
// "html.suche.example" sends its results through "suche.example/l/?uddg=...". Empty where that
// would be a public suffix ("de" above "google.de", "co.uk" above "google.co.uk"), as the public
// suffix list says, and for an address. A name the list does not know at all ("example" above
// "html.example", a company's own top-level name) counts as a domain, not as a suffix.
QByteArray parentDomain(const QByteArray &domain)
{
    const qsizetype dot = domain.indexOf('.');
    if (dot <= 0 || dot + 1 >= domain.size() || domain.startsWith('['))
        return QByteArray();
    const QByteArray parent = domain.sliced(dot + 1);
    const qsizetype lastDot = parent.lastIndexOf('.');
    const QByteArrayView last = QByteArrayView(parent).sliced(lastDot + 1);
    if (last.isEmpty() || std::all_of(last.begin(), last.end(), isDigit))
        return QByteArray();
    static const psl_ctx_t *const suffixes = psl_builtin();
    if (suffixes == nullptr
        || psl_is_public_suffix2(suffixes, parent.constData(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0)
        return QByteArray();
    return parent;
}

ResultLinksTesting::LinkObserver &linkObserver()
{
    static ResultLinksTesting::LinkObserver observer;
    return observer;
}

// The last "<a" or "<A" in text, or nullptr. An <a> element begins at such a pair and nowhere
// else: the tokenizer takes a tag's name from the byte right after its '<', in lower case.
// A plain loop from the end: the pair is near the end of a page.
const char *lastAnchorStart(const char *text, qsizetype size)
{
    for (qsizetype i = size - 2; i >= 0; --i) { // a '<' needs a byte after it
        if (text[i] == '<' && (text[i + 1] | 0x20) == 'a')
            return text + i;
    }
    return nullptr;
}

constexpr quint64 kHighBits = 0x8080808080808080ULL;

// How many bytes of text lie beyond ASCII, counted eight at a time.
qsizetype highBytes(QByteArrayView text)
{
    const char *p = text.data();
    const qsizetype size = text.size();
    qsizetype count = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, p + i, 8);
        if ((word & kHighBits) != 0)
            count += qPopulationCount(word & kHighBits);
    }
    for (; i < size; ++i)
        count += uchar(p[i]) >> 7;
    return count;
}

// text read as Latin-1, in UTF-8 (high more bytes than text), with the runs of ASCII copied
// whole.
QByteArray latin1AsUtf8(QByteArrayView text, qsizetype high)
{
    QByteArray utf8(text.size() + high, Qt::Uninitialized);
    char *out = utf8.data();
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        const char *run = p;
        for (quint64 word; end - p >= 8; p += 8) {
            memcpy(&word, p, 8);
            if ((word & kHighBits) != 0)
                break;
        }
        while (p < end && (uchar(*p) & 0x80) == 0)
            ++p;
        memcpy(out, run, size_t(p - run));
        out += p - run;
        if (p < end) {
            const uchar c = uchar(*p++);
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    return utf8;
}

// The length of the UTF-8 sequence that begins text (not empty), or 0 where its first byte
// begins none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
qsizetype sequenceLength(QByteArrayView text)
{
    const uchar c = uchar(text[0]);
    if (c < 0x80)
        return 1;
    const auto follows = [text](qsizetype i, uchar low = 0x80, uchar high = 0xbf) {
        return i < text.size() && uchar(text[i]) >= low && uchar(text[i]) <= high;
    };
    if (c >= 0xc2 && c <= 0xdf)
        return follows(1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef)
        return follows(1, c == 0xe0 ? 0xa0 : 0x80, c == 0xed ? 0x9f : 0xbf) && follows(2) ? 3 : 0;
    if (c >= 0xf0 && c <= 0xf4)
        return follows(1, c == 0xf0 ? 0x90 : 0x80, c == 0xf4 ? 0x8f : 0xbf) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

// text with each byte outside a valid UTF-8 sequence replaced by U+FFFD.
QByteArray validUtf8(QByteArrayView text)
{
    QByteArray valid;
    valid.reserve(text.size() + 64);
    qsizetype run = 0; // where the valid bytes not yet copied begin
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = sequenceLength(text.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        valid += text.sliced(run, i - run);
        valid += "\xef\xbf\xbd";
        run = ++i;
    }
    valid += text.sliced(run);
    return valid;
}

// The job's address taken apart once, so that every link of its page is resolved against it
// into the same two buffers.
class Resolver
{
public:
    explicit Resolver(QByteArrayView baseAddress)
        : base(baseAddress)
        , colon(schemeEnd(baseAddress))
    {
        if (colon < 0)
            return;
        qsizetype pathStart = colon + 1;
        if (base.sliced(pathStart).startsWith("//"))
            pathStart = pathOrQueryStart(base, pathStart + 2);
        prefix = base.first(pathStart);
        basePath = base.sliced(pathStart, queryOrFragmentStart(base, pathStart) - pathStart);
        withoutFragment = base.first(fragmentStart(base));
    }

    // ref read against the base as a browser would (RFC 3986). The view is ref itself when
    // ref stands as it is, else the buffer, good until the next call.
    QByteArrayView operator()(QByteArrayView ref)
    {
        if (schemeEnd(ref) > 0 || colon < 0)
            return ref;
        out.resize(0);
        if (ref.startsWith("//")) {
            out += base.first(colon);
            out += ':';
            out += ref;
            return out;
        }
        if (ref.startsWith('#')) {
            out += withoutFragment;
            out += ref;
            return out;
        }
        out += prefix;
        if (ref.startsWith('?')) {
            out += basePath;
            out += ref;
            return out;
        }
        const qsizetype refPathEnd = queryOrFragmentStart(ref);
        const QByteArrayView refPath = ref.first(refPathEnd);
        if (refPath.startsWith('/')) {
            appendWithoutDots(out, refPath);
        } else {
            merged.resize(0);
            if (basePath.isEmpty())
                merged += '/';
            else
                merged += basePath.first(findLast(basePath, '/') + 1);
            merged += refPath;
            appendWithoutDots(out, merged);
        }
        out += ref.sliced(refPathEnd);
        return out;
    }

private:
    QByteArrayView base;
    qsizetype colon;
    QByteArrayView prefix; // scheme and authority
    QByteArrayView basePath;
    QByteArrayView withoutFragment;
    QByteArray merged;
    QByteArray out;
};

} // namespace

QByteArray resolved(const QByteArray &base, const QByteArray &ref)
{
    Resolver resolver(base);
    const QByteArrayView link = resolver(ref);
    return link.data() == ref.data() ? ref : link.toByteArray();
}

namespace {

// What the reading of one page works with.
struct Page {
    Page(QByteArray baseAddress, QByteArray engineDomain)
        : base(std::move(baseAddress))
        , domain(std::move(engineDomain))
        , parent(parentDomain(domain))
        , resolve(base)
        , relativeOnEngine(isWebAddress(base) && isOwn(hostOf(base)))
    {
    }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    const QByteArray base;
    const QByteArray domain;
    const QByteArray parent; // parentDomain(domain)
    Resolver resolve;
    // The job's address is on the engine's host, and so is every relative link but "//host/...":
    // resolved, it keeps the host of the job and the ref's own query from its first '?' on.
    const bool relativeOnEngine;
    bool utf8 = false;
    // The reader has a Windows-1252 page read as Latin-1 in UTF-8, or one of ASCII alone: an
    // href's bytes beyond ASCII are UTF-8 to be turned back into the page's own bytes. Else
    // they are the page's own bytes already.
    bool latin1InUtf8 = false;
    LinkList links;
    QByteArray converted; // an href beyond ASCII, in the page's own bytes
    QByteArray unbroken;  // an href with its line breaks and tabs taken out

    // host is the engine's own: on its domain or the one above it.
    bool isOwn(QByteArrayView host) const
    {
        return (!domain.isEmpty() && isWithin(host, domain)) || (!parent.isEmpty() && isWithin(host, parent));
    }

    // The reader's UTF-8 of a page read as Latin-1, as the page's own bytes.
    void convert(QByteArrayView text)
    {
        // A character below 256 is the byte it came from; one above came from a character
        // reference and takes its byte in the code page.
        converted.resize(0);
        for (const QChar c : QString::fromUtf8(text))
            converted += c.unicode() < 256 ? char(c.unicode()) : CodePage::fromUnicode(QString(c)).front();
    }

    void anchor(QByteArrayView ref)
    {
        const bool breaks = find(ref, '\n') >= 0 || find(ref, '\r') >= 0 || find(ref, '\t') >= 0;
        if (highBytes(ref) > 0) {
            if (latin1InUtf8) {
                convert(ref);
                ref = converted;
            } else if (utf8 && !QUtf8StringView(ref).isValidUtf8()) {
                // The reader passes the bytes of a broken sequence through as they stand.
                converted = validUtf8(ref);
                ref = converted;
            }
        }
        // Browsers drop the blanks around an address and the line breaks and tabs in it.
        while (!ref.isEmpty() && isBlank(ref.front()))
            ref = ref.sliced(1);
        while (!ref.isEmpty() && isBlank(ref.back()))
            ref.chop(1);
        if (breaks) {
            unbroken.resize(0);
            for (const char c : ref) {
                if (c != '\n' && c != '\r' && c != '\t')
                    unbroken += c;
            }
            ref = unbroken;
        }
        if (ref.isEmpty() || ref.startsWith('#'))
            return;
        QByteArray target;
        QByteArrayView link;
        if (relativeOnEngine && schemeEnd(ref) < 0 && !ref.startsWith("//")) {
            target = redirectTarget(ref);
            if (target.isEmpty())
                return;
            link = target;
        } else {
            link = resolve(ref);
            if (!isWebAddress(link))
                return;
        }
        // A link to the engine's own host counts only as the address it redirects to, and so
        // does that address when it is the engine's again (a consent page that continues to
        // the search). Each target is shorter than the link it stands in: the loop ends.
        while (isOwn(hostOf(link))) {
            target = redirectTarget(link);
            if (target.isEmpty())
                return;
            link = target;
        }
        if (!links.isEmpty() && links.last() == link)
            return;
        if (linkObserver())
            linkObserver()(link);
        links.append(link);
    }
};

// Thrown out of the reading once stop says so: the tokenizer has no other way to end early.
struct Stopped {};

// Thrown out of the reading of a Windows-1252 page's own bytes where an href beyond ASCII holds
// a character reference: its bytes can no longer tell the page's from the reference's UTF-8.
struct ReadInUtf8 {};

bool isPartOf(std::string_view text, QByteArrayView page)
{
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(page.data());
    return at >= begin && at + text.size() <= begin + std::uintptr_t(page.size());
}

// text with CR LF and each lone CR as LF, as the tokenizer reads it.
QByteArray withLineFeeds(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (qsizetype cr = find(text, '\r'); cr >= 0; cr = find(text, '\r', at)) {
        out += text.sliced(at, cr - at);
        out += '\n';
        at = cr + 1 < text.size() && text[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    out += text.sliced(at);
    return out;
}

// Every <a> the open elements take in, the copies that reopen a link cut off by a block
// included, as a browser's tree holds them.
class Anchors final : public ElementStack::Watcher
{
public:
    explicit Anchors(Page &page)
        : page_(page)
    {
    }

    void linkInserted(const ElementStack &stack, std::size_t index) override
    {
        std::string_view href;
        if (stack[index].href(href))
            page_.anchor(QByteArrayView(href.data(), qsizetype(href.size())));
    }

private:
    Page &page_;
};

// The tokens straight into the open elements, with stop asked at each start tag.
struct Tokens {
    ElementStack &stack;
    const std::function<bool()> &stop;
    // The Windows-1252 page whose own bytes are read, else empty. The tokenizer hands over an
    // attribute value that needs no change as a view of the page, and one with a reference
    // decoded in its own buffer.
    QByteArrayView ownBytes;

    Html::TextModel startTag(const Html::StartTag &tag)
    {
        if (stop && stop())
            throw Stopped();
        if (!ownBytes.isEmpty() && tag.name == "a") {
            const std::string_view *href = tag.value("href");
            if (href != nullptr && !isPartOf(*href, ownBytes)
                && highBytes(QByteArrayView(href->data(), qsizetype(href->size()))) > 0)
                throw ReadInUtf8();
        }
        return stack.startTag(tag);
    }
    void endTag(std::string_view name) { stack.endTag(name); }
    void text(std::string_view text) { stack.text(text); }
    void comment(std::string_view) { stack.comment(); }
    void doctype(const Html::Doctype &doctype) { stack.doctype(doctype); }
    bool cdataAllowed() { return stack.cdataAllowed(); }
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

// Each byte's character in Windows-1252, in UTF-8.
struct Windows1252 {
    Windows1252()
    {
        for (int b = 0; b < 256; ++b)
            utf8[size_t(b)] = CodePage::toUnicode(QByteArray(1, char(b))).toUtf8();
    }
    std::array<QByteArray, 256> utf8;
};

} // namespace

QByteArray bodyInUtf8(const QByteArray &answer, TermCharset charset)
{
    const QByteArray body = bodyOf(answer);
    if (charset == TermCharset::Utf8)
        return QUtf8StringView(body).isValidUtf8() ? body : validUtf8(body);
    static const Windows1252 table;
    QByteArray utf8;
    utf8.reserve(body.size() + highBytes(body) * 2);
    qsizetype run = 0; // where the ASCII not yet copied begins
    for (qsizetype i = 0; i < body.size(); ++i) {
        const uchar c = uchar(body[i]);
        if (c < 0x80)
            continue;
        utf8.append(body.constData() + run, i - run);
        utf8 += table.utf8[c];
        run = i + 1;
    }
    utf8.append(body.constData() + run, body.size() - run);
    return utf8;
}

RuledLinks takeWithRule(const QByteArray &answer, const QString &jobUrl, TermCharset charset, const ResultRule &rule,
                        const std::function<bool()> &stop)
{
    RuledLinks links;
    const QByteArray page = bodyInUtf8(answer, charset);
    const auto keep = [](LinkList &list, std::string_view address) {
        const QByteArrayView link(address.data(), qsizetype(address.size()));
        if (linkObserver())
            linkObserver()(link);
        list.append(link);
    };
    ReadingWatch watch;
    watch.otherLink = [&](std::string_view address) { keep(links.others, address); };
    watch.stop = stop;
    const QByteArray base = jobUrl.toUtf8();
    const ResultPage read = readResults(std::string_view(page.constData(), size_t(page.size())),
                                        std::string_view(base.constData(), size_t(base.size())), rule, watch);
    for (const std::string_view target : read.targets)
        keep(links.results, target);
    links.results.squeeze();
    links.others.squeeze();
    switch (read.verdict) {
    case ResultPage::Verdict::Results:
        links.verdict = PageVerdict::Results;
        break;
    case ResultPage::Verdict::NoResults:
        links.verdict = PageVerdict::NoResults;
        break;
    case ResultPage::Verdict::Blocked:
        links.verdict = PageVerdict::Blocked;
        break;
    case ResultPage::Verdict::UnknownLayout:
        links.verdict = PageVerdict::UnknownLayout;
        break;
    }
    return links;
}

LinkList take(const QByteArray &answer, const QString &jobUrl, const QString &engineHost, TermCharset charset,
              const std::function<bool()> &stop)
{
    QByteArray body = bodyOf(answer);
    // A page without a place where an <a> can begin has no result links: it need not be read.
    if (body.isEmpty() || lastAnchorStart(body.constData(), body.size()) == nullptr)
        return {};
    const bool utf8 = charset == TermCharset::Utf8;
    QByteArray base = utf8 ? jobUrl.toUtf8() : CodePage::fromUnicode(jobUrl);
    if (schemeEnd(base) < 0 && !base.isEmpty())
        base.prepend("http://");
    Page page(std::move(base), engineDomain(engineHost));
    page.utf8 = utf8;
    // A page's own charset hint changes nothing. The reader takes UTF-8, but its markup is
    // ASCII and it passes other bytes through, so a Windows-1252 page's own bytes read as well
    // until an href beyond ASCII holds a reference. Such a page is read again as Latin-1 in
    // UTF-8, where every byte stands for itself: an href's characters below 256 give back its
    // bytes and the rest came from a reference.
    QByteArrayView ownBytes;
    if (!utf8) {
        if (highBytes(body) == 0) {
            page.latin1InUtf8 = true;
        } else {
            // Line ends made one here, not by the tokenizer, so that its views stay in body.
            if (find(body, '\r') >= 0)
                body = withLineFeeds(body);
            ownBytes = body;
        }
    }
    for (;;) {
        Anchors anchors(page);
        ElementStack stack;
        stack.setWatcher(&anchors);
        Html::HtmlTokenizer tokenizer;
        Tokens tokens{stack, stop, ownBytes};
        try {
            tokenizer.readFor(std::string_view(body.constData(), size_t(body.size())), tokens);
            stack.finish();
        } catch (const Stopped &) {
            // The links read so far are the answer's.
        } catch (const ReadInUtf8 &) {
            page.links = LinkList();
            page.latin1InUtf8 = true;
            body = latin1AsUtf8(body, highBytes(body));
            ownBytes = QByteArrayView();
            continue;
        }
        break;
    }
    page.links.squeeze();
    return std::move(page.links);
}

} // namespace ResultLinks

ResultLinksTesting::LinkObserver ResultLinksTesting::setLinkObserver(LinkObserver observer)
{
    return std::exchange(ResultLinks::linkObserver(), std::move(observer));
}
