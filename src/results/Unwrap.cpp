#include "results/Unwrap.h"

#include "results/AsciiCase.h"

#include "system/HexDigit.h"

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

// The path of an absolute address (from its first / after the host; "/" when it has none).
std::string_view pathOf(std::string_view absolute)
{
    const std::size_t se = schemeEnd(absolute);
    std::size_t at = se;
    if (absolute.substr(at, 2) == "//")
        at += 2;
    const std::size_t end = absolute.find_first_of("/?#", at);
    if (end == std::string_view::npos || absolute[end] != '/')
        return "/";
    const std::size_t pathEnd = absolute.find_first_of("?#", end);
    return absolute.substr(end, pathEnd == std::string_view::npos ? std::string_view::npos : pathEnd - end);
}

bool isHttp(std::string_view s)
{
    return startsWithNoCase(s, "http://") || startsWithNoCase(s, "https://");
}

std::string base64UrlDecoded(std::string_view s)
{
    std::string out;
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
        else
            return std::string();
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

// %XX decoded.
std::string percentDecoded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexDigitValue(s[i + 1]) >= 0 && hexDigitValue(s[i + 2]) >= 0) {
            out.push_back(char(hexDigitValue(s[i + 1]) * 16 + hexDigitValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

} // namespace

std::string hostOf(std::string_view absolute)
{
    std::size_t at = schemeEnd(absolute);
    if (absolute.substr(at, 2) != "//")
        return std::string();
    at += 2;
    std::size_t end = absolute.find_first_of("/?#", at);
    if (end == std::string_view::npos)
        end = absolute.size();
    std::string_view authority = absolute.substr(at, end - at);
    const std::size_t user = authority.rfind('@');
    if (user != std::string_view::npos)
        authority.remove_prefix(user + 1);
    if (!authority.empty() && authority.front() != '[') {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos)
            authority = authority.substr(0, colon);
    }
    return asciiLowered(authority);
}

std::string resolve(std::string_view rawHref, std::string_view base)
{
    const std::string_view href = stripBlanks(rawHref);
    if (href.empty() || href.front() == '#')
        return std::string();
    if (schemeEnd(href) > 0)
        return isHttp(href) ? std::string(href) : std::string();
    const std::size_t baseScheme = schemeEnd(base);
    if (baseScheme == 0)
        return std::string();
    if (href.substr(0, 2) == "//")
        return std::string(base.substr(0, baseScheme)) + std::string(href);
    std::size_t hostEnd = base.find_first_of("/?#", baseScheme + 2);
    if (hostEnd == std::string_view::npos)
        hostEnd = base.size();
    const std::string origin(base.substr(0, hostEnd));
    if (href.front() == '/')
        return origin + std::string(href);
    std::string_view basePath = pathOf(base);
    if (href.front() == '?')
        return origin + std::string(basePath) + std::string(href);
    const std::size_t slash = basePath.rfind('/');
    return origin + std::string(basePath.substr(0, slash + 1)) + std::string(href);
}

std::string target(Kind kind, std::string_view absolute)
{
    std::string_view value;
    switch (kind) {
    case Kind::Google:
        if (pathOf(absolute) == "/url" && (queryValue(absolute, "q", value) || queryValue(absolute, "url", value))) {
            std::string t = percentDecoded(value);
            if (isHttp(t))
                return t;
        }
        break;
    case Kind::Yahoo: {
        const std::size_t ru = absolute.find("/RU=");
        if (ru != std::string_view::npos) {
            const std::size_t rk = absolute.find("/RK=", ru);
            std::string t = percentDecoded(
                absolute.substr(ru + 4, rk == std::string_view::npos ? std::string_view::npos : rk - ru - 4));
            if (isHttp(t))
                return t;
        }
        break;
    }
    case Kind::DuckDuckGo:
        if (hostOf(absolute) == "duckduckgo.com" && pathOf(absolute) == "/l/" && queryValue(absolute, "uddg", value)) {
            std::string t = percentDecoded(value);
            if (isHttp(t))
                return t;
        }
        break;
    case Kind::Bing:
        if (pathOf(absolute) == "/ck/a" && queryValue(absolute, "u", value) && value.substr(0, 2) == "a1") {
            std::string t = base64UrlDecoded(percentDecoded(value.substr(2)));
            if (isHttp(t))
                return t;
        }
        break;
    case Kind::None:
        break;
    }
    return std::string(absolute);
}

} // namespace Unwrap
