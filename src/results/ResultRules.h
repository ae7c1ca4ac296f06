#pragma once

#include "results/Selector.h"
#include "results/Unwrap.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the result links of one engine's pages are read. The result link is the first link that
// matches `result` inside an element that matches `container` (later links of the same
// container, such as sitelinks, take no place); a link inside an element that matches `skip`
// (ads, news, video, questions, the engine's own navigation) is no result. The markers are text
// of the page that says it has no results for the term, or that it is a block, a captcha or a
// consent question instead of results.
struct ResultRule {
    std::string engine;
    Selector result;
    Selector container; // empty: each matching link is a result of its own
    Selector skip;
    // An element that starts a later page the page has loaded into itself ("more results"): the
    // results before it belong to the pages before, and the places count from it anew.
    Selector pageBreak;
    std::vector<std::string> noResultsMarkers;
    std::vector<std::string> blockedMarkers;
    Unwrap::Kind unwrap = Unwrap::Kind::None;
};

// The built-in rule for the host of an engine row's page addresses, or null when none is.
const ResultRule *builtInRuleFor(std::string_view host);

struct ResultPage {
    enum class Verdict : std::uint8_t {
        Results,
        NoResults,     // the page says it has none for the term
        Blocked,       // a block, a captcha or a consent question
        UnknownLayout, // the rule finds no result, but the page has links
    };
    Verdict verdict = Verdict::NoResults;
    std::vector<std::string> targets; // the organic results' addresses in order; the place is index + 1
};

// The page as UTF-8; jobUrl the address it was asked under, which its relative links resolve against.
ResultPage readResults(std::string_view pageUtf8, std::string_view jobUrl, const ResultRule &rule);
