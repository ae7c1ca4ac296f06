#include "results/Unwrap.h"

#include "results/AsciiCase.h"

#include "system/HexDigit.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Unwrap {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(s[i]) != prefix[i])
            return false;
    }
    return true;
}

// Where the scheme's "scheme:" ends (after the colon), or 0 when s has no scheme.
std::size_t schemeEnd(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':')
            return i > 0 ? i + 1 : 0;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                        || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return 0;
    }
    return 0;
}

std::string_view stripBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value of a query parameter of an address, still encoded.
bool queryValue(std::string_view address, std::string_view name, std::string_view &value)
{
    const std::size_t q = address.find('?');
    if (q == std::string_view::npos)
        return false;
    std::string_view query = address.substr(q + 1);
    const std::size_t hash = query.find('#');
    if (hash != std::string_view::npos)
        query = query.substr(0, hash);
    std::size_t at = 0;
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(at, end - at);
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
            value = pair.substr(name.size() + 1);
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Where the first '/', '?' or '#' (or, with path, only '?' or '#') stands from at; npos for none.
// A loop of its own: find_first_of asks memchr once for every byte of the address.
std::size_t pathStop(std::string_view s, std::size_t at, bool path = false)
{
    for (std::size_t i = at; i < s.size(); ++i) {
        const char c = s[i];
        if ((c == '/' && !path) || c == '?' || c == '#')
            return i;
    }
    return std::string_view::npos;
}

// The path of an absolute address (from its first / after the host; "/" when it has none).
std::string_view pathOf(std::string_view absolute)
{
    const std::size_t se = schemeEnd(absolute);
    std::size_t at = se;
    if (absolute.substr(at, 2) == "//")
        at += 2;
    const std::size_t end = pathStop(absolute, at);
    if (end == std::string_view::npos || absolute[end] != '/')
        return "/";
    const std::size_t pathEnd = pathStop(absolute, end, true);
    return absolute.substr(end, pathEnd == std::string_view::npos ? std::string_view::npos : pathEnd - end);
}

bool isHttp(std::string_view s)
{
    return startsWithNoCase(s, "http://") || startsWithNoCase(s, "https://");
}

// Decoded in place: the bytes come out no faster than they are read. Empty where s is none.
void base64UrlDecode(std::string &s)
{
    std::size_t out = 0;
    unsigned bits = 0;
    int count = 0;
    for (const char c : s) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-' || c == '+')
            v = 62;
        else if (c == '_' || c == '/')
            v = 63;
        else if (c == '=')
            break;
        else {
            s.clear();
            return;
        }
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            s[out++] = char((bits >> count) & 0xFF);
        }
    }
    s.resize(out);
}

// %XX decoded into out.
void percentDecode(std::string_view s, std::string &out)
{
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexDigitValue(s[i + 1]) >= 0 && hexDigitValue(s[i + 2]) >= 0) {
            out.push_back(char(hexDigitValue(s[i + 1]) * 16 + hexDigitValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
}

// What a byte says in an address's authority: nothing, its end, the end of the user, the port's
// colon, or a capital to lower.
enum : unsigned char { kPlain, kEnd, kAt, kColon, kCapital };

constexpr std::array<unsigned char, 256> authorityBytes()
{
    std::array<unsigned char, 256> roles{};
    roles['/'] = roles['?'] = roles['#'] = kEnd;
    roles['@'] = kAt;
    roles[':'] = kColon;
    for (int c = 'A'; c <= 'Z'; ++c)
        roles[std::size_t(c)] = kCapital;
    return roles;
}

constexpr std::array<unsigned char, 256> kAuthorityBytes = authorityBytes();

// Where the bytes from at on stop being lower-case letters, digits, dots and dashes, which say
// nothing in an authority: most of a host name, skipped sixteen at a time.
std::size_t plainHostBytes(std::string_view s, std::size_t at)
{
#if defined(__SSE2__)
    const auto within = [](__m128i v, char low, char high) {
        const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(char(high - low))), offset);
    };
    while (s.size() - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + at));
        const __m128i plain = _mm_or_si128(
            _mm_or_si128(within(v, 'a', 'z'), within(v, '0', '9')),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        const unsigned other = ~unsigned(_mm_movemask_epi8(plain)) & 0xFFFFu;
        if (other != 0)
            return at + std::size_t(__builtin_ctz(other));
        at += 16;
    }
#endif
    return at;
}

} // namespace

std::string_view hostOf(std::string_view absolute, std::string &buffer)
{
    std::size_t at = 0;
    // The schemes of nearly every link, without a look at each of their bytes.
    if (absolute.size() >= 8 && std::memcmp(absolute.data(), "http://", 7) == 0) {
        at = 7;
    } else if (absolute.size() >= 9 && std::memcmp(absolute.data(), "https://", 8) == 0) {
        at = 8;
    } else {
        at = schemeEnd(absolute);
        if (absolute.substr(at, 2) != "//")
            return std::string_view();
        at += 2;
    }
    // One pass to the authority's end, which marks where the user ends and the port begins.
    std::size_t begin = at;
    std::size_t colon = std::string_view::npos;
    bool upper = false;
    std::size_t i = plainHostBytes(absolute, at);
    for (; i < absolute.size(); ++i) {
        const unsigned char role = kAuthorityBytes[static_cast<unsigned char>(absolute[i])];
        if (role == kPlain)
            continue;
        if (role == kEnd)
            break;
        if (role == kAt) {
            begin = i + 1;
            colon = std::string_view::npos;
            upper = false;
        } else if (role == kColon) {
            if (colon == std::string_view::npos)
                colon = i;
        } else {
            upper = true;
        }
    }
    std::size_t end = i;
    if (begin < end && absolute[begin] != '[' && colon != std::string_view::npos)
        end = colon;
    const std::string_view host = absolute.substr(begin, end - begin);
    if (!upper)
        return host;
    buffer.assign(host);
    for (char &c : buffer)
        c = asciiLower(c);
    return buffer;
}

std::string hostOf(std::string_view absolute)
{
    std::string buffer;
    return std::string(hostOf(absolute, buffer));
}

Base::Base(std::string_view address)
{
    const std::size_t scheme = schemeEnd(address);
    if (scheme == 0)
        return;
    schemePart = address.substr(0, scheme);
    std::size_t hostEnd = pathStop(address, scheme + 2);
    if (hostEnd == std::string_view::npos)
        hostEnd = address.size();
    origin = address.substr(0, hostEnd);
    path = pathOf(address);
    directory = path.substr(0, path.rfind('/') + 1);
}

namespace {

// href is an absolute http(s) address in lower case with no blank at its end, as most links
// of a page are: it stands as it is.
bool isPlainHttp(std::string_view href)
{
    if (href.size() < 8 || std::memcmp(href.data(), "http", 4) != 0)
        return false;
    const char *rest = href.data() + 4;
    const bool http = std::memcmp(rest, "://", 3) == 0 || std::memcmp(rest, "s://", 4) == 0;
    const char last = href.back();
    return http && last != ' ' && last != '\t' && last != '\n' && last != '\r';
}

// buffer made prefix + rest + href; a prefix that buffer holds already from the link before
// stays, so the links of a page that are alike cost one copy each.
void joined(std::string &buffer, std::string_view prefix, std::string_view rest, std::string_view href)
{
    const std::size_t kept = prefix.size() + rest.size();
    if (buffer.size() < kept || std::memcmp(buffer.data(), prefix.data(), prefix.size()) != 0
        || (!rest.empty() && std::memcmp(buffer.data() + prefix.size(), rest.data(), rest.size()) != 0)) {
        buffer.assign(prefix.data(), prefix.size());
        buffer.append(rest.data(), rest.size());
    }
    buffer.replace(kept, std::string::npos, href.data(), href.size());
}

} // namespace

std::string_view resolve(std::string_view rawHref, const Base &base, std::string &buffer)
{
    if (isPlainHttp(rawHref))
        return rawHref;
    const std::string_view href = stripBlanks(rawHref);
    if (href.empty() || href.front() == '#')
        return std::string_view();
    if (schemeEnd(href) > 0)
        return isHttp(href) ? href : std::string_view();
    if (base.schemePart.empty())
        return std::string_view();
    if (href.size() >= 2 && href[0] == '/' && href[1] == '/')
        joined(buffer, base.schemePart, std::string_view(), href);
    else if (href.front() == '/')
        joined(buffer, base.origin, std::string_view(), href);
    else
        joined(buffer, base.origin, href.front() == '?' ? base.path : base.directory, href);
    return buffer;
}

std::string resolve(std::string_view href, std::string_view base)
{
    std::string buffer;
    return std::string(resolve(href, Base(base), buffer));
}

std::string_view target(Kind kind, std::string_view absolute, std::string &buffer)
{
    std::string_view value;
    switch (kind) {
    case Kind::Google:
        if (pathOf(absolute) == "/url" && (queryValue(absolute, "q", value) || queryValue(absolute, "url", value))) {
            percentDecode(value, buffer);
            if (isHttp(buffer))
                return buffer;
        }
        break;
    case Kind::Yahoo: {
        const std::size_t ru = absolute.find("/RU=");
        if (ru != std::string_view::npos) {
            const std::size_t rk = absolute.find("/RK=", ru);
            percentDecode(absolute.substr(ru + 4, rk == std::string_view::npos ? std::string_view::npos : rk - ru - 4),
                          buffer);
            if (isHttp(buffer))
                return buffer;
        }
        break;
    }
    case Kind::DuckDuckGo:
        if (hostOf(absolute, buffer) == "duckduckgo.com" && pathOf(absolute) == "/l/"
            && queryValue(absolute, "uddg", value)) {
            percentDecode(value, buffer);
            if (isHttp(buffer))
                return buffer;
        }
        break;
    case Kind::Bing:
        if (pathOf(absolute) == "/ck/a" && queryValue(absolute, "u", value) && value.substr(0, 2) == "a1") {
            percentDecode(value.substr(2), buffer);
            base64UrlDecode(buffer);
            if (isHttp(buffer))
                return buffer;
        }
        break;
    case Kind::None:
        break;
    }
    return absolute;
}

std::string target(Kind kind, std::string_view absolute)
{
    std::string buffer;
    return std::string(target(kind, absolute, buffer));
}

} // namespace Unwrap
