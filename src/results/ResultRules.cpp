#include "results/ResultRules.h"

#include "results/AsciiCase.h"
#include "results/PageLinks.h"

#include <libpsl.h>

#include <algorithm>
#include <memory>

namespace {

Selector parsed(std::string_view text)
{
    std::string error;
    return Selector::parse(text, error);
}

struct RuleText {
    const char *engine;
    const char *result;
    const char *container;
    const char *skip;
    const char *pageBreak;
    std::vector<std::string> noResults;
    std::vector<std::string> blocked;
    Unwrap::Kind unwrap;
    std::vector<std::string> ownDomains;
};

std::vector<ResultRule> makeRules()
{
    const std::vector<RuleText> texts = {
        {"google",
         "div.yuRUbf > a, div.r > a, div.kCrYT > a",
         "div.g, div.xpd",
         "#tads, #tadsb, #bottomads, g-scrolling-carousel, g-inner-card, div.related-question-pair, #botstuff, "
         "g-section-with-header, div.yStFkb",
         "",
         {"did not match any documents", "keine mit Ihrer Suchanfrage übereinstimmenden Dokumente"},
         {"Our systems have detected unusual traffic", "Before you continue to Google", "consent.google.",
          "id=\"gs_captcha_f\""},
         Unwrap::Kind::Google,
         {"google.*", "googleusercontent.com", "gstatic.com", "googleadservices.com"}},
        {"bing",
         // The images vertical lists its pictures' pages as items.
         "li.b_algo h2 > a, div.item > div.meta > a.tit",
         "li.b_algo, div.item",
         "li.b_ad, #b_context, .b_slideexp",
         "",
         {"class=\"b_no\"", "There are no results for"},
         {},
         Unwrap::Kind::Bing,
         {"bing.com", "bing.net", "bingj.com", "microsoft.com"}},
        {"duckduckgo",
         "a.result__a, a.result-link",
         "div.result, tr",
         "div.result--ad",
         // A browser that asked for more results holds them below a separator with their page's number.
         "div.result--sep",
         {"No results.", "No  results.", "href=\"/html/?q="},
         {"anomaly-modal"},
         Unwrap::Kind::DuckDuckGo,
         {"duckduckgo.com"}},
        {"yahoo",
         "div.algo h3 > a",
         "div.algo",
         "",
         "",
         {"We did not find results for"},
         {},
         Unwrap::Kind::Yahoo,
         {"yahoo.com", "yimg.com"}},
        {"ecosia",
         "a.result-title, a.result-title__link",
         "div.result, article.result",
         "div.result--ad, article.ad, .ad-result, div.card-ad, .js-ad, .card-relatedsearches, .card-query-context",
         "",
         {"We couldn't find any results", "class=\"result empty-result\""},
         {},
         Unwrap::Kind::None,
         {}},
        {"qwant",
         // The videos vertical's cards open in the engine's own player.
         "[class*=\"WebResult-module__container\"] a.external, [class*=\"SER-module__container\"] a.external, "
         "[class*=\"Videos-module__VideosList\"] > a[class*=\"Videos-module__VideoCard\"]",
         // A video card is its own container: its target, the player, is on the engine's own domain.
         "[class*=\"WebResult-module__container\"], [class*=\"SER-module__container\"], "
         "[class*=\"Videos-module__VideosList\"] > a[class*=\"Videos-module__VideoCard\"]",
         "",
         "",
         // The words alone stand in every page's script texts too; rendered, they follow an icon.
         {"</svg> <!-- -->No results found."},
         {},
         Unwrap::Kind::None,
         {}},
        {"brave", "div.snippet > a.result-header", "div.snippet", "", "", {}, {}, Unwrap::Kind::None, {"brave.com"}},
        {"ask",
         "a.PartialSearchResults-item-title-link",
         "div.PartialSearchResults-item",
         "",
         "",
         {},
         {},
         Unwrap::Kind::None,
         {}},
        {"baidu",
         "div.result h3.t > a, div.c-container h3 > a",
         "div.c-container, div.result",
         "",
         "",
         {"抱歉，没有找到与"},
         {},
         Unwrap::Kind::None,
         {}},
    };
    std::vector<ResultRule> rules;
    for (const RuleText &t : texts) {
        ResultRule r;
        r.engine = t.engine;
        r.result = parsed(t.result);
        r.container = parsed(t.container);
        if (*t.skip != '\0')
            r.skip = parsed(t.skip);
        if (*t.pageBreak != '\0')
            r.pageBreak = parsed(t.pageBreak);
        r.noResultsMarkers = t.noResults;
        r.blockedMarkers = t.blocked;
        r.unwrap = t.unwrap;
        r.ownDomains = t.ownDomains;
        rules.push_back(std::move(r));
    }
    return rules;
}

// host is the domain or one of its subdomains. Compared from the end, where a host not under the
// domain mostly differs within a byte or two.
bool isOrUnder(std::string_view host, std::string_view domain)
{
    if (host.size() < domain.size())
        return false;
    for (std::size_t i = 1; i <= domain.size(); ++i)
        if (host[host.size() - i] != domain[domain.size() - i])
            return false;
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

// google.de, www.google.co.uk, google.com.br: a label "google" followed by a country's suffix.
bool isGoogle(std::string_view host)
{
    std::size_t at = 0;
    for (;;) {
        if (host.substr(at, 7) == "google.") {
            const std::string_view rest = host.substr(at + 7);
            // The suffix: one or two short labels (com, de, co.uk, com.br).
            const std::size_t dot = rest.find('.');
            if (!rest.empty() && rest.size() <= 7
                && (dot == std::string_view::npos || rest.find('.', dot + 1) == std::string_view::npos))
                return true;
        }
        const std::size_t next = host.find('.', at);
        if (next == std::string_view::npos)
            return false;
        at = next + 1;
    }
}

} // namespace

const ResultRule *builtInRuleFor(std::string_view host)
{
    static const std::vector<ResultRule> rules = makeRules();
    const auto named = [&](std::string_view engine) -> const ResultRule * {
        for (const ResultRule &r : rules)
            if (r.engine == engine)
                return &r;
        return nullptr;
    };
    if (isGoogle(host))
        return named("google");
    if (isOrUnder(host, "bing.com"))
        return named("bing");
    if (isOrUnder(host, "duckduckgo.com"))
        return named("duckduckgo");
    if (isOrUnder(host, "search.yahoo.com"))
        return named("yahoo");
    if (isOrUnder(host, "ecosia.org"))
        return named("ecosia");
    if (isOrUnder(host, "qwant.com"))
        return named("qwant");
    if (isOrUnder(host, "search.brave.com"))
        return named("brave");
    if (isOrUnder(host, "ask.com"))
        return named("ask");
    if (isOrUnder(host, "baidu.com"))
        return named("baidu");
    return nullptr;
}

namespace {

// A part of a row's own rule; one that does not parse is as if not set.
bool ownPart(std::string_view text, Selector &part)
{
    if (text.empty())
        return false;
    std::string error;
    Selector parsedPart = Selector::parse(text, error);
    if (parsedPart.empty())
        return false;
    part = std::move(parsedPart);
    return true;
}

const psl_ctx_t *suffixList()
{
    static const psl_ctx_t *const list = psl_builtin();
    return list;
}

// host is label.<a public suffix>, or under one: "google.*" for www.google.co.uk.
bool isLabelAboveSuffix(std::string_view host, std::string_view label)
{
    std::size_t at = 0;
    for (;;) {
        if (host.substr(at, label.size()) == label && host.size() > at + label.size() + 1
            && host[at + label.size()] == '.') {
            const std::string rest(host.substr(at + label.size() + 1));
            if (suffixList() != nullptr && psl_is_public_suffix(suffixList(), rest.c_str()) != 0)
                return true;
        }
        const std::size_t next = host.find('.', at);
        if (next == std::string_view::npos)
            return false;
        at = next + 1;
    }
}

struct StopReading {};

} // namespace

std::optional<ResultRule> rowRule(std::string_view host, std::string_view result, std::string_view skip,
                                  std::string_view noResults)
{
    const std::string lowerHost = asciiLowered(host);
    const ResultRule *builtIn = builtInRuleFor(lowerHost);
    ResultRule rule;
    if (builtIn != nullptr)
        rule = *builtIn;
    bool own = ownPart(result, rule.result);
    own = ownPart(skip, rule.skip) || own;
    own = ownPart(noResults, rule.noResultsElement) || own;
    if (builtIn == nullptr && !own)
        return std::nullopt;
    if (builtIn == nullptr && rule.result.empty()) {
        std::string error;
        rule.result = Selector::parse("a", error);
    }
    if (suffixList() != nullptr) {
        if (const char *domain = psl_registrable_domain(suffixList(), lowerHost.c_str()))
            rule.ownDomains.emplace_back(domain);
    }
    return rule;
}

bool isOwnHost(const ResultRule &rule, std::string_view host)
{
    for (const std::string &domain : rule.ownDomains) {
        if (domain.size() >= 2 && domain.back() == '*' && domain[domain.size() - 2] == '.') {
            if (isLabelAboveSuffix(host, std::string_view(domain).substr(0, domain.size() - 2)))
                return true;
        } else if (isOrUnder(host, domain)) {
            return true;
        }
    }
    return false;
}

ResultPage readResults(std::string_view pageUtf8, std::string_view jobUrl, const ResultRule &rule)
{
    return readResults(pageUtf8, jobUrl, rule, ReadingWatch{});
}

ResultPage readResults(std::string_view pageUtf8, std::string_view jobUrl, const ResultRule &rule,
                       const ReadingWatch &watch)
{
    ResultPage page;
    bool anyLink = false;
    bool noResultsSeen = false;
    std::uint32_t lastContainer = 0;
    std::vector<std::uint32_t> containers; // those that gave their result already
    // What skip and container say of the ancestors of the link read last, for each from the
    // root: whether it or one above it is skipped, and the innermost container down to it. An
    // element's answer depends only on it and those above it, so it holds for the next link as
    // long as that link's ancestors start with the same elements, as the links of one block do.
    struct Judged {
        std::uint32_t serial = 0;
        bool skipped = false;
        std::uint32_t container = 0;
    };
    std::vector<Judged> judged;
    const bool judging = !rule.skip.empty() || !rule.container.empty();
    const auto judge = [&](const std::vector<const ElementStack::Element *> &ancestors) {
        std::size_t same = 0;
        const std::size_t common = std::min(judged.size(), ancestors.size());
        while (same < common && judged[same].serial == ancestors[same]->serial)
            ++same;
        judged.resize(same);
        for (std::size_t i = same; i < ancestors.size(); ++i) {
            Judged j = i > 0 ? judged[i - 1] : Judged();
            j.serial = ancestors[i]->serial;
            if (!j.skipped && !rule.skip.empty() && rule.skip.matchesAt(ancestors, i))
                j.skipped = true;
            if (!j.skipped && !rule.container.empty() && rule.container.matchesAt(ancestors, i))
                j.container = j.serial;
            judged.push_back(j);
        }
    };
    // The link's address, and the storage of what is built of it, kept from link to link.
    std::string_view address;
    std::string resolved;
    std::string unwrapped;
    std::string host;
    const Unwrap::Base base(jobUrl);
    PageLinks reader;
    // Whether the link is one the rule picks: in no skipped element, and matching result.
    const auto picked = [&](const ElementStack::Element &link,
                            const std::vector<const ElementStack::Element *> &ancestors) {
        if (!rule.skip.empty() && rule.skip.matches(link, ancestors))
            return false;
        if (judging) {
            judge(ancestors);
            if (!judged.empty() && judged.back().skipped)
                return false;
        }
        return rule.result.matches(link, ancestors);
    };
    const auto targetOf = [&](std::string_view absolute) {
        return rule.unwrap == Unwrap::Kind::None ? absolute : Unwrap::target(rule.unwrap, absolute, unwrapped);
    };
    // A picked link at address is an organic result, unless its container gave one already or,
    // outside a container, it leads to the engine's own pages.
    const auto take = [&](const ElementStack::Element &link,
                          const std::vector<const ElementStack::Element *> &ancestors) {
        const std::string_view target = targetOf(address);
        std::uint32_t container = 0;
        // A card that is a link of its own is its own container.
        if (!rule.container.empty())
            container = rule.container.matches(link, ancestors) ? link.serial
                        : judged.empty()                        ? 0
                                                                : judged.back().container;
        if (container == 0 && !rule.ownDomains.empty() && isOwnHost(rule, Unwrap::hostOf(target, host)))
            return false;
        if (container != 0) {
            if (container == lastContainer)
                return false;
            for (const std::uint32_t c : containers)
                if (c == container)
                    return false;
            containers.push_back(container);
            lastContainer = container;
        }
        page.targets.push_back(target);
        return true;
    };
    const PageLinks::FoundLink found = [&](const ElementStack::Element &link,
                                           const std::vector<const ElementStack::Element *> &ancestors) {
        if (watch.stop && watch.stop())
            throw StopReading();
        if (!rule.noResultsElement.empty() && rule.noResultsElement.matches(link, ancestors))
            noResultsSeen = true;
        std::string_view href;
        if (!link.href(href))
            return;
        const bool candidate = picked(link, ancestors);
        // A link no one is told of is resolved only while no link has been seen to lead anywhere.
        if (!candidate && !watch.otherLink && anyLink)
            return;
        address = Unwrap::resolve(href, base, resolved);
        if (address.empty())
            return;
        anyLink = true;
        if (!(candidate && take(link, ancestors)) && watch.otherLink)
            watch.otherLink(targetOf(address));
    };
    try {
        if (rule.pageBreak.empty() && rule.noResultsElement.empty()) {
            reader.read(pageUtf8, found);
        } else {
            const PageLinks::FoundElement element = [&](const ElementStack::Element &e,
                                                        const std::vector<const ElementStack::Element *> &ancestors) {
                if (!rule.noResultsElement.empty() && rule.noResultsElement.matches(e, ancestors))
                    noResultsSeen = true;
                if (!rule.pageBreak.empty() && rule.pageBreak.matches(e, ancestors)) {
                    page.targets.clear();
                    containers.clear();
                    lastContainer = 0;
                }
            };
            reader.read(pageUtf8, found, element);
        }
    } catch (const StopReading &) {
        // The results so far.
    }
    const auto holds = [&](const std::vector<std::string> &markers) {
        for (const std::string &m : markers)
            if (pageUtf8.find(m) != std::string_view::npos)
                return true;
        return false;
    };
    if (!page.targets.empty())
        page.verdict = ResultPage::Verdict::Results;
    else if (holds(rule.blockedMarkers))
        page.verdict = ResultPage::Verdict::Blocked;
    else if (noResultsSeen || holds(rule.noResultsMarkers))
        page.verdict = ResultPage::Verdict::NoResults;
    else if (anyLink)
        page.verdict = ResultPage::Verdict::UnknownLayout;
    else
        page.verdict = ResultPage::Verdict::Blocked;
    return page;
}
