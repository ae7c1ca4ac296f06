#pragma once

#include <cstdint>

// What the result rule of its row made of a page.
enum class PageVerdict : std::uint8_t {
    Results,
    NoResults,     // the page says it has none for the term
    Blocked,       // a captcha, a block or a consent question instead of results
    UnknownLayout, // the rule finds no result, but the page has links
};
