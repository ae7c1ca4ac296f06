#pragma once

#include <string>
#include <string_view>

// Case folding of ASCII letters only: host names, tag and attribute names are compared so,
// whatever the locale, and bytes beyond ASCII stay as they are.
inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLowered(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = asciiLower(c);
    return lower;
}
