#include "results/AddressMatch.h"

#include "results/AsciiCase.h"

// libidn2 rather than QUrl::toAce: it keeps this folder free of Qt, it is the library libpsl
// already loads, and it maps hosts as UTS #46 says (case folded, "ß" kept as browsers do).
#include <idn2.h>

#include <cstdlib>
#include <memory>

namespace AddressMatch {
namespace {

struct Parts {
    std::string host; // as written: without user info, port and trailing dot
    std::string path; // "" where none was written
    std::string query;
    bool hasQuery = false;
};

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isAsciiDigit(c))
        return c - '0';
    c = asciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Length of a leading "scheme://" (or "//"), 0 without one. "x.de:8080/" has no scheme: only
// "//" after the colon makes one, so a typed host with a port is read as a host.
std::size_t schemeLength(std::string_view text)
{
    if (text.substr(0, 2) == "//")
        return 2;
    if (text.empty() || !isAsciiAlpha(text.front()))
        return 0;
    std::size_t i = 1;
    while (i < text.size()
           && (isAsciiAlpha(text[i]) || isAsciiDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return text.substr(i, 3) == "://" ? i + 3 : 0;
}

bool split(std::string_view text, bool schemeRequired, Parts &parts)
{
    text = trimmed(text);
    const std::size_t scheme = schemeLength(text);
    if (scheme == 0 && schemeRequired)
        return false;
    text.remove_prefix(scheme);
    const std::size_t authorityEnd = text.find_first_of("/?#");
    std::string_view authority = text.substr(0, authorityEnd);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // The port: digits after the last ":" (after the "]" of an IPv6 address).
    const std::size_t close = !authority.empty() && authority.front() == '[' ? authority.find(']') : 0;
    if (close == std::string_view::npos)
        return false;
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos && colon > close) {
        for (char c : authority.substr(colon + 1))
            if (!isAsciiDigit(c))
                return false;
        authority = authority.substr(0, colon);
    }
    if (close > 0 && authority.size() != close + 1)
        return false;
    if (!authority.empty() && authority.back() == '.')
        authority.remove_suffix(1);
    if (authority.empty())
        return false;
    parts.host = std::string(authority);

    std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view() : text.substr(authorityEnd);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    parts.path = std::string(rest.substr(0, question));
    if (question != std::string_view::npos) {
        parts.hasQuery = true;
        parts.query = std::string(rest.substr(question + 1));
    }
    return true;
}

struct Freed {
    void operator()(char *p) const { std::free(p); }
};

// The host in lower-case ASCII, IDN labels as "xn--"; "" when it is no host name.
std::string asciiHost(const std::string &host)
{
    if (host.front() == '[') {
        for (std::size_t i = 1; i + 1 < host.size(); ++i)
            if (hexValue(host[i]) < 0 && host[i] != ':' && host[i] != '.')
                return {};
        std::string lower;
        for (char c : host)
            lower += asciiLower(c);
        return lower;
    }
    bool ascii = true;
    for (char c : host) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '-' && c != '.' && c != '_')
            return {};
    }
    if (ascii) {
        // Plain ASCII names stay as written (lower-cased): IDNA2008 refuses some that are in
        // use, such as "ab--c.de".
        std::string lower;
        for (char c : host)
            lower += asciiLower(c);
        return lower;
    }
    char *out = nullptr;
    if (idn2_to_ascii_8z(host.c_str(), &out, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK)
        return {};
    const std::unique_ptr<char, Freed> owned(out);
    // The mapping may make characters no name holds: a no-break space becomes a space.
    const std::string converted(out);
    for (char c : converted)
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '-' && c != '.' && c != '_')
            return {};
    return converted;
}

// "" for a name with an empty label ("x..de", ".x.de"): no host is called so.
std::string withoutWww(std::string host)
{
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos)
        return {};
    // "www.de" is a domain of its own, not "de" with a "www." before it. Every "www." goes, so
    // that the key of "www.www.x.de" is the key of its key.
    while (host.compare(0, 4, "www.") == 0 && host.find('.', 4) != std::string::npos)
        host.erase(0, 4);
    return host;
}

bool isUnreserved(unsigned char c)
{
    return isAsciiAlpha(static_cast<char>(c)) || isAsciiDigit(static_cast<char>(c)) || c == '-' || c == '.' || c == '_'
           || c == '~';
}

// One spelling per path or query: escapes of unreserved characters decoded, every other escape
// in upper-case hex, raw bytes outside printable ASCII (UTF-8 included) and a lone "%" escaped.
// So "/m%C3%BCller", "/m%c3%bcller" and "/müller" are one path, while "%2F" stays apart from "/".
std::string normalized(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            const auto value = static_cast<unsigned char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
            if (isUnreserved(value)) {
                out += static_cast<char>(value);
                continue;
            }
            out += '%';
            out += hex[value >> 4];
            out += hex[value & 15];
        } else if (c <= 0x20 || c >= 0x7F || c == '%') {
            // A "%" that starts no escape is a percent sign: "%25", or "%%66" would read as
            // "%f" and, read again, as "%F6".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string withoutTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

bool hostMatches(const Wanted &wanted, const std::string &host)
{
    if (host == wanted.host)
        return true;
    if (wanted.scope != AddressScope::DomainWithSubdomains || host.size() <= wanted.host.size())
        return false;
    const std::size_t dot = host.size() - wanted.host.size() - 1;
    return host[dot] == '.' && host.compare(dot + 1, std::string::npos, wanted.host) == 0;
}

bool pathMatches(const Wanted &wanted, const std::string &path)
{
    if (wanted.path.empty())
        return true;
    if (path.compare(0, wanted.path.size(), wanted.path) != 0) {
        // "/shop/" takes the page "/shop" itself too, as the exact address does: one pair, one
        // verdict.
        return wanted.path.back() == '/' && path.size() + 1 == wanted.path.size()
               && wanted.path.compare(0, path.size(), path) == 0;
    }
    // "/shop" is a segment of "/shop/a" but not of "/shopping"; "/shop/" is a prefix as it stands.
    return path.size() == wanted.path.size() || wanted.path.back() == '/' || path[wanted.path.size()] == '/';
}

// "%C3%BC" back to "ü" for a reader, where the escapes make UTF-8; other escapes stay.
std::string readable(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int value = hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]);
            if (value >= 0x80) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    // Decoded bytes that make no UTF-8 leave the text as it was.
    for (std::size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > out.size())
            return text;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(out[i + k]) >> 6) != 2)
                return text;
        i += length;
    }
    return out;
}

std::string unicodeHost(const std::string &host)
{
    if (host.find("xn--") == std::string::npos)
        return host;
    char *out = nullptr;
    if (idn2_to_unicode_8z8z(host.c_str(), &out, 0) != IDN2_OK)
        return host;
    const std::unique_ptr<char, Freed> owned(out);
    // An "xn--" label that is no IDN as written ("xn--mller-2pa" holds a capital "Ü") stays ASCII:
    // only so is the key read back as the same host.
    const std::string unicode(out);
    return asciiHost(unicode) == host ? unicode : host;
}

} // namespace

Wanted wanted(std::string_view address, AddressScope scope)
{
    Wanted w;
    w.scope = scope;
    Parts parts;
    if (!split(address, false, parts))
        return w;
    w.host = withoutWww(asciiHost(parts.host));
    if (w.host.empty())
        return w;
    w.path = normalized(parts.path);
    if (w.path == "/")
        w.path.clear();
    w.hasQuery = parts.hasQuery;
    w.query = normalized(parts.query);
    w.valid = true;
    return w;
}

bool matches(const Wanted &wanted, std::string_view link)
{
    if (!wanted.valid)
        return false;
    Parts parts;
    // A link is an absolute address: "mailto:info@x.de" names no page of x.de.
    if (!split(link, true, parts))
        return false;
    const std::string host = withoutWww(asciiHost(parts.host));
    if (host.empty() || !hostMatches(wanted, host))
        return false;
    const std::string path = normalized(parts.path);
    if (wanted.scope != AddressScope::ExactAddress)
        return pathMatches(wanted, path);
    if (withoutTrailingSlash(path) != withoutTrailingSlash(wanted.path))
        return false;
    return !wanted.hasQuery || (parts.hasQuery && normalized(parts.query) == wanted.query);
}

std::string asMatched(std::string_view address, AddressScope scope)
{
    const Wanted w = wanted(address, scope);
    if (!w.valid)
        return std::string(address);
    std::string key = unicodeHost(w.host) + readable(withoutTrailingSlashes(w.path));
    // Only the exact address compares the query, so only there is it part of the pair.
    if (scope == AddressScope::ExactAddress && w.hasQuery)
        key += '?' + readable(w.query);
    return key;
}

} // namespace AddressMatch
