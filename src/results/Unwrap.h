#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The address a result link leads to: resolved against the address the page was asked under,
// and taken out of the engine's redirect where it can be read without asking the engine.
namespace Unwrap {

enum class Kind : std::uint8_t {
    None,
    Google,     // /url?q=<target> or /url?url=<target>
    Yahoo,      // .../RU=<percent-encoded target>/RK=...
    DuckDuckGo, // //duckduckgo.com/l/?uddg=<target>
    Bing,       // /ck/a?...&u=a1<base64url target>
};

// href resolved against base (an absolute http(s) address); empty for what leads nowhere
// (an empty href, a fragment, javascript:, mailto: and the like).
std::string resolve(std::string_view href, std::string_view base);
// The parts of a base address its relative links take, split once for all links of a page;
// they view the address.
struct Base {
    explicit Base(std::string_view address);
    std::string_view schemePart; // "https:"; empty where the address has no scheme
    std::string_view origin;     // up to the path
    std::string_view path;
    std::string_view directory; // the path up to its last '/'
};
// The same as a view of href where it is absolute, or of buffer, whose storage a reader of many
// links keeps.
std::string_view resolve(std::string_view href, const Base &base, std::string &buffer);
// The target of an absolute address; the address itself where kind's redirect is not read.
std::string target(Kind kind, std::string_view absolute);
// The same as a view of absolute, or of buffer where the target is taken out of a redirect.
std::string_view target(Kind kind, std::string_view absolute, std::string &buffer);
// The host of an absolute address, lower case, without port or user.
std::string hostOf(std::string_view absolute);
// The same as a view of absolute, or of buffer where it has capitals.
std::string_view hostOf(std::string_view absolute, std::string &buffer);

} // namespace Unwrap
