#pragma once

#include "results/Selector.h"
#include "results/Unwrap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the result links of one engine's pages are read. The result link is the first link that
// matches `result` inside an element that matches `container` (later links of the same
// container, such as sitelinks, take no place); a link inside an element that matches `skip`
// (ads, news, video, questions, the engine's own navigation) is no result. The markers are text
// of the page that says it has no results for the term, or that it is a block, a captcha or a
// consent question instead of results; noResultsElement an element that says the same.
//
// A link to one of the engine's own domains (its maps, images, cached copies, ads' redirects)
// is a result only inside a container: the results of a search for the engine's own name.
// An entry "google.*" is that label above any public suffix (google.de, google.co.uk).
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
    Selector noResultsElement;
    std::vector<std::string> ownDomains;
    Unwrap::Kind unwrap = Unwrap::Kind::None;
};

// The built-in rule for the host of an engine row's page addresses, or null when none is.
const ResultRule *builtInRuleFor(std::string_view host);

// The rule of an engine row of host: the built-in rule with each part the row sets itself (a
// CSS selector; empty for none) in place of the built-in's, and the registrable domain of host
// among the engine's own. A row without a built-in rule reads every link that is no skipped
// one where it sets no result selector. Nothing where there is no built-in rule and the row
// sets no part; a part that does not parse counts as not set.
std::optional<ResultRule> rowRule(std::string_view host, std::string_view result, std::string_view skip,
                                  std::string_view noResults);

// Whether host (lower case) is one of rule's own domains or under one.
bool isOwnHost(const ResultRule &rule, std::string_view host);

// Addresses in order, the bytes of all in one buffer: a page's results cost no allocation each.
class ResultTargets
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view *;
        using reference = std::string_view;

        const_iterator(const ResultTargets *targets, std::size_t index)
            : targets_(targets)
            , index_(index)
        {
        }
        std::string_view operator*() const { return (*targets_)[index_]; }
        const_iterator &operator++()
        {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return index_ == o.index_; }
        bool operator!=(const const_iterator &o) const { return index_ != o.index_; }

    private:
        const ResultTargets *targets_;
        std::size_t index_;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    void push_back(std::string_view address)
    {
        bytes_.append(address.data(), address.size());
        ends_.push_back(bytes_.size());
    }
    void clear()
    {
        bytes_.clear();
        ends_.clear();
    }
    bool operator==(const std::vector<std::string> &other) const
    {
        if (other.size() != size())
            return false;
        for (std::size_t i = 0; i < size(); ++i)
            if ((*this)[i] != other[i])
                return false;
        return true;
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_; // where each address ends in bytes_
};

struct ResultPage {
    enum class Verdict : std::uint8_t {
        Results,
        NoResults,     // the page says it has none for the term
        Blocked,       // a block, a captcha or a consent question
        UnknownLayout, // the rule finds no result, but the page has links
    };
    Verdict verdict = Verdict::NoResults;
    ResultTargets targets; // the organic results' addresses in order; the place is index + 1
};

// What a reader of a page wants beside its results.
struct ReadingWatch {
    // Told each link of the page that is no organic result, resolved and unwrapped.
    std::function<void(std::string_view address)> otherLink;
    // Asked at every link: reading ends there, with the results so far, once it returns true.
    std::function<bool()> stop;
};

// The page as UTF-8; jobUrl the address it was asked under, which its relative links resolve against.
ResultPage readResults(std::string_view pageUtf8, std::string_view jobUrl, const ResultRule &rule);
ResultPage readResults(std::string_view pageUtf8, std::string_view jobUrl, const ResultRule &rule,
                       const ReadingWatch &watch);
