#include "results/ResultRules.h"
#include "results/ResultsText.h"
#include "results/Selector.h"
#include "results/Unwrap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

ElementStack::Element element(const char *tag, const char *id, const char *classes, std::string attributes = {})
{
    ElementStack::Element e;
    e.tag = tag;
    e.id = id;
    e.hasId = *id != '\0';
    e.classes = classes;
    e.hasClass = *classes != '\0';
    e.attributes = std::move(attributes);
    return e;
}

struct MatchCase {
    const char *selector;
    bool matches;
};

// The link: <div id="rso"><div class="g x"><h3><a class="t" href="/url?q=a" data-v="abc">.
class SelectorMatch : public testing::TestWithParam<MatchCase>
{};

TEST_P(SelectorMatch, MatchesTheLinkWithItsAncestors)
{
    const ElementStack::Element root = element("div", "rso", "");
    const ElementStack::Element result = element("div", "", "g x");
    const ElementStack::Element heading = element("h3", "", "");
    const ElementStack::Element link = element("a", "", "t", std::string("href\0/url?q=a\0data-v\0abc\0", 25));
    const std::vector<const ElementStack::Element *> ancestors = {&root, &result, &heading};
    std::string error;
    const Selector s = Selector::parse(GetParam().selector, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(s.matches(link, ancestors), GetParam().matches);
}

const MatchCase kMatchCases[] = {
    {"a", true},
    {"A", true},
    {"h3", false},
    {"*", true},
    {".t", true},
    {"a.t", true},
    {"a.g", false},
    {"#rso a", true},
    {"#rso > a", false},
    {"h3 > a", true},
    {"div.g > h3 > a", true},
    {"div.x h3 > a", true},
    {"div.g > a", false},
    {"[href]", true},
    {"[title]", false},
    {"[href=\"/url?q=a\"]", true},
    {"[href='/url?q=b']", false},
    {"[href^=\"/url?\"]", true},
    {"[href^=\"/search\"]", false},
    {"[data-v*=b]", true},
    {"[data-v*=z]", false},
    {"div[class*=\"g \"] a", true},
    {"a:not(.t)", false},
    {"a:not(.u)", true},
    {"div:not(#rso) a", true},
    {"#rso:not(div) a", false},
    {"li a, h3 > a", true},
    {"li a, span", false},
    {"div.g.x a", true},
    {"div.g.y a", false},
};
INSTANTIATE_TEST_SUITE_P(Forms, SelectorMatch, testing::ValuesIn(kMatchCases));

struct ErrorCase {
    const char *selector;
    const char *message;
};

class SelectorError : public testing::TestWithParam<ErrorCase>
{};

TEST_P(SelectorError, SaysWhatItExpectsWhere)
{
    std::string error;
    const Selector s = Selector::parse(GetParam().selector, error);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(error, GetParam().message);
}

const ErrorCase kErrorCases[] = {
    {"", "Selektor ist leer"},
    {"   ", "Selektor ist leer"},
    {"div.", "Selektor „div.“: Name erwartet an Stelle 5"},
    {"#", "Selektor „#“: Name erwartet an Stelle 2"},
    {"a,", "Selektor „a,“: Selektor erwartet an Stelle 3"},
    {"a >", "Selektor „a >“: Selektor erwartet an Stelle 4"},
    {"> a", "Selektor „> a“: Selektor erwartet an Stelle 1"},
    {"[href", "Selektor „[href“: „]“ erwartet an Stelle 6"},
    {"[href~=x]", "Selektor „[href~=x]“: „]“ erwartet an Stelle 6"},
    {"[href=\"x]", "Selektor „[href=\"x]“: schließendes Anführungszeichen erwartet an Stelle 10"},
    {"a:hover", "Selektor „a:hover“: „:hover“ wird nicht unterstützt an Stelle 2"},
    {"a:not(.b", "Selektor „a:not(.b“: „)“ erwartet an Stelle 9"},
    {"a:not(b c)", "Selektor „a:not(b c)“: „)“ erwartet an Stelle 9"},
    {"ä..b", "Selektor „ä..b“: Name erwartet an Stelle 3"},
    {"a + b", "Selektor „a + b“: Selektor erwartet an Stelle 3"},
};
INSTANTIATE_TEST_SUITE_P(Malformed, SelectorError, testing::ValuesIn(kErrorCases));

TEST(ResultsTextTest, TextsAsTheUserReadsThem)
{
    EXPECT_EQ(ResultsText::UnknownLayout, "keine Ergebnisse erkannt – Seitenaufbau unbekannt?");
    EXPECT_EQ(ResultsText::selectorEmpty(), "Selektor ist leer");
    EXPECT_EQ(ResultsText::selectorError("a >", ResultsText::Selector, 4),
              "Selektor „a >“: Selektor erwartet an Stelle 4");
    EXPECT_EQ(ResultsText::selectorUnsupported("a:x", ":x", 2),
              "Selektor „a:x“: „:x“ wird nicht unterstützt an Stelle 2");
}

struct UnwrapCase {
    Unwrap::Kind kind;
    const char *href;
    const char *base;
    const char *target;
};

class UnwrapLink : public testing::TestWithParam<UnwrapCase>
{};

TEST_P(UnwrapLink, GivesTheTarget)
{
    const UnwrapCase &c = GetParam();
    EXPECT_EQ(Unwrap::target(c.kind, Unwrap::resolve(c.href, c.base)), c.target);
}

const UnwrapCase kUnwrapCases[] = {
    {Unwrap::Kind::Google, "/url?q=https://a.example/x%3Fy%3D1&sa=U", "https://www.google.de/search?q=t",
     "https://a.example/x?y=1"},
    {Unwrap::Kind::Google, "https://www.google.com/url?sa=t&url=http://b.example/", "https://www.google.com/search",
     "http://b.example/"},
    {Unwrap::Kind::Google, "/search?q=other", "https://www.google.com/search?q=t",
     "https://www.google.com/search?q=other"},
    {Unwrap::Kind::Google, "/url?q=javascript:x", "https://www.google.com/",
     "https://www.google.com/url?q=javascript:x"},
    {Unwrap::Kind::Yahoo,
     "https://r.search.yahoo.com/_ylt=A;_ylu=B/RV=2/RE=1/RO=10/RU=https%3a%2f%2fc.example%2fp/RK=2/RS=x-",
     "https://search.yahoo.com/search?p=t", "https://c.example/p"},
    {Unwrap::Kind::DuckDuckGo, "//duckduckgo.com/l/?uddg=https%3A%2F%2Fd.example%2F%3Fa%3Db&rut=1",
     "https://html.duckduckgo.com/html/?q=t", "https://d.example/?a=b"},
    {Unwrap::Kind::Bing, "https://www.bing.com/ck/a?!&&p=1&u=a1aHR0cHM6Ly9lLmV4YW1wbGUvcD9xPTE&ntb=1",
     "https://www.bing.com/search?q=t", "https://e.example/p?q=1"},
    {Unwrap::Kind::None, "http://www.baidu.com/link?url=abc", "https://www.baidu.com/s?wd=t",
     "http://www.baidu.com/link?url=abc"},
    {Unwrap::Kind::None, "page2.html", "https://f.example/dir/index.html?q=1", "https://f.example/dir/page2.html"},
    {Unwrap::Kind::None, "?q=2", "https://f.example/dir/index.html?q=1", "https://f.example/dir/index.html?q=2"},
    {Unwrap::Kind::None, "  https://g.example/ ", "https://f.example/", "https://g.example/"},
    {Unwrap::Kind::None, "#top", "https://f.example/", ""},
    {Unwrap::Kind::None, "mailto:a@f.example", "https://f.example/", ""},
};
INSTANTIATE_TEST_SUITE_P(PerEngine, UnwrapLink, testing::ValuesIn(kUnwrapCases));

TEST(UnwrapHost, LowerCaseWithoutUserAndPort)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://WWW.Example.DE/x?y", "www.example.de"},
        {"http://user:pw@host.example:8080/p", "host.example"},
        {"http://a@b@Host.example?q=@", "host.example"},
        {"http://h.example#f:1", "h.example"},
        {"http://[::1]:80/", "[::1]:80"},
        {"mailto:a@b.example", ""},
        // A user, a port or a capital after sixteen bytes and more of a plain host name.
        {"http://www.landschaftsbau-1234.example:8080/p", "www.landschaftsbau-1234.example"},
        {"https://subdomain.long-name.example.COM/x", "subdomain.long-name.example.com"},
        {"http://user.name.long-enough.x@host.example/", "host.example"},
        {"http://www.gartenbau-und-pflanzen.example", "www.gartenbau-und-pflanzen.example"},
    };
    for (const auto &[address, host] : cases)
        EXPECT_EQ(Unwrap::hostOf(address), host) << address;
}

struct HostCase {
    const char *host;
    const char *engine; // "" none
};

TEST(BuiltInRules, ChosenByHost)
{
    const HostCase cases[] = {
        {"www.google.com", "google"},
        {"www.google.co.uk", "google"},
        {"google.com.br", "google"},
        {"www.google.de", "google"},
        {"googleusercontent.com", ""},
        {"www.bing.com", "bing"},
        {"html.duckduckgo.com", "duckduckgo"},
        {"lite.duckduckgo.com", "duckduckgo"},
        {"au.search.yahoo.com", "yahoo"},
        {"www.yahoo.com", ""},
        {"www.ecosia.org", "ecosia"},
        {"www.qwant.com", "qwant"},
        {"search.brave.com", "brave"},
        {"brave.com", ""},
        {"www.ask.com", "ask"},
        {"www.baidu.com", "baidu"},
        {"notbaidu.com", ""},
    };
    for (const HostCase &c : cases) {
        const ResultRule *rule = builtInRuleFor(c.host);
        EXPECT_EQ(rule != nullptr ? rule->engine : std::string(), c.engine) << c.host;
    }
}

struct PageCase {
    const char *name;
    const char *host;
    const char *page;
    ResultPage::Verdict verdict;
    std::vector<std::string> targets;
};

TEST(ReadResults, FirstLinkPerResultSkipsBlocksAndTellsVerdicts)
{
    const PageCase cases[] = {
        {"sitelinks take no place",
         "www.bing.com",
         "<ol id=b_results><li class=b_algo><h2><a href='https://a.example/'>A</a></h2>"
         "<ul><li><h2><a href='https://a.example/sub'>S</a></h2></ul></li>"
         "<li class='b_ad'><h2><a href='https://ad.example/'>Ad</a></h2></li>"
         "<li class=b_algo><div class=b_title><h2><a href='/ck/a?u=a1aHR0cHM6Ly9iLmV4YW1wbGUv'>B</a></h2></div></li></ol>",
         ResultPage::Verdict::Results,
         {"https://a.example/", "https://b.example/"}},
        {"no results",
         "www.bing.com",
         "<ol id=b_results><li class=\"b_no\"><h1>Keine Ergebnisse</h1><a href='/'>x</a></ol>",
         ResultPage::Verdict::NoResults,
         {}},
        {"links but no result",
         "www.bing.com",
         "<div><a href='https://x.example/'>x</a></div>",
         ResultPage::Verdict::UnknownLayout,
         {}},
        {"links that lead nowhere are none",
         "www.bing.com",
         "<div><a href='#oben'>o</a><a href='javascript:void(0)'>j</a><a href=' '>l</a></div>",
         ResultPage::Verdict::Blocked,
         {}},
        {"of nested results the innermost is the container",
         "www.google.com",
         "<div class=g><div class=g><div class=yuRUbf><a href='https://innen.example/'>i</a></div></div>"
         "<div class=yuRUbf><a href='https://aussen.example/'>a</a></div></div>",
         ResultPage::Verdict::Results,
         {"https://innen.example/", "https://aussen.example/"}},
        {"captcha",
         "www.google.com",
         "<p>Our systems have detected unusual traffic</p><a href='/'>x</a>",
         ResultPage::Verdict::Blocked,
         {}},
        {"google ads skipped",
         "www.google.com",
         "<div id=tads><div class=g><div class=yuRUbf><a href='https://ad.example/'>x</a></div></div></div>"
         "<div id=rso><div class=g><div class=yuRUbf><a href='https://c.example/'>c</a></div>"
         "<div class=yuRUbf><a href='https://c.example/2'>c2</a></div></div></div>",
         ResultPage::Verdict::Results,
         {"https://c.example/"}},
        {"a later page loaded below a separator counts from its first result",
         "duckduckgo.com",
         "<div id=links><div class=result><h2><a class=result__a href='https://p1.example/'>1</a></h2></div>"
         "<div class='result result--sep'><div class=result__pagenum>2</div></div>"
         "<div class=result><h2><a class=result__a href='https://p2.example/a'>a</a></h2></div>"
         "<div class=result><h2><a class=result__a href='https://p2.example/b'>b</a></h2></div></div>",
         ResultPage::Verdict::Results,
         {"https://p2.example/a", "https://p2.example/b"}},
        {"without a separator every result keeps its place",
         "duckduckgo.com",
         "<div id=links><div class=result><h2><a class=result__a href='https://p1.example/'>1</a></h2></div>"
         "<div class='result result--more'><a href='/?page=2&amp;q=t'>Mehr</a></div></div>",
         ResultPage::Verdict::Results,
         {"https://p1.example/"}},
    };
    for (const PageCase &c : cases) {
        const ResultRule *rule = builtInRuleFor(c.host);
        ASSERT_NE(rule, nullptr);
        const ResultPage page = readResults(c.page, std::string("https://") + c.host + "/search?q=t", *rule);
        EXPECT_EQ(int(page.verdict), int(c.verdict)) << c.name;
        EXPECT_EQ(page.targets, c.targets) << c.name;
    }
}

struct RowRuleCase {
    const char *name;
    const char *host;
    const char *result; // the row's own parts; "" for none
    const char *skip;
    const char *noResults;
    const char *page;
    bool ruled; // false: the row keeps the reading of every link
    ResultPage::Verdict verdict;
    std::vector<std::string> targets;
    std::vector<std::string> others; // the page's other links, as the watch is told them
};

// The same page under each combination of built-in and own parts.
const char kBingPage[] = "<ol id=b_results>"
                         "<li class='b_algo b_ad'><h2><a href='https://werbung.example/'>W</a></h2></li>"
                         "<li class=b_algo><h2><a href='https://a.example/'>A</a></h2>"
                         "<h3><a href='https://a.example/h3'>H</a></h3></li>"
                         "<li class='b_algo eigen'><h2><a href='https://b.example/'>B</a></h2></li>"
                         "<li class=b_algo><h2><a href='https://www.bing.com/maps?q=t'>Karte</a></h2></li>"
                         "</ol><a href='https://go.microsoft.com/x'>M</a>";

TEST(RowRules, OwnPartsTakeThePlaceOfTheBuiltInOnesAndTheEnginesOwnLinksNeedAResult)
{
    const RowRuleCase cases[] = {
        {"built-in rule alone",
         "www.bing.com",
         "",
         "",
         "",
         kBingPage,
         true,
         ResultPage::Verdict::Results,
         {"https://a.example/", "https://b.example/", "https://www.bing.com/maps?q=t"},
         {"https://werbung.example/", "https://a.example/h3", "https://go.microsoft.com/x"}},
        {"own result selector",
         "www.bing.com",
         "li.b_algo h3 > a",
         "",
         "",
         kBingPage,
         true,
         ResultPage::Verdict::Results,
         {"https://a.example/h3"},
         {"https://werbung.example/", "https://a.example/", "https://b.example/", "https://www.bing.com/maps?q=t",
          "https://go.microsoft.com/x"}},
        {"own skip selector leaves the ads to the results",
         "www.bing.com",
         "",
         "li.eigen",
         "",
         kBingPage,
         true,
         ResultPage::Verdict::Results,
         {"https://werbung.example/", "https://a.example/", "https://www.bing.com/maps?q=t"},
         {"https://a.example/h3", "https://b.example/", "https://go.microsoft.com/x"}},
        {"own no-results element",
         "www.bing.com",
         "",
         "",
         "div.leer",
         "<div class=leer><p>Nichts gefunden</p></div><a href='https://x.example/'>x</a>",
         true,
         ResultPage::Verdict::NoResults,
         {},
         {"https://x.example/"}},
        {"without the no-results element the same page has an unknown layout",
         "www.bing.com",
         "",
         "",
         "",
         "<div class=leer><p>Nichts gefunden</p></div><a href='https://x.example/'>x</a>",
         true,
         ResultPage::Verdict::UnknownLayout,
         {},
         {"https://x.example/"}},
        {"own result selector on an unknown host drops the engine's own links",
         "www.suche.example",
         "h3 > a",
         "",
         "",
         "<h3><a href='https://eins.example/'>1</a></h3><h3><a href='/weiter?s=2'>2</a></h3>"
         "<h3><a href='https://bilder.suche.example/x'>B</a></h3><h3><a href='https://zwei.example/'>2</a></h3>"
         "<a href='https://fuss.example/'>F</a>",
         true,
         ResultPage::Verdict::Results,
         {"https://eins.example/", "https://zwei.example/"},
         {"https://www.suche.example/weiter?s=2", "https://bilder.suche.example/x", "https://fuss.example/"}},
        {"a skip selector alone on an unknown host reads every other link",
         "www.suche.example",
         "",
         "nav",
         "",
         "<nav><a href='https://menue.example/'>M</a></nav><a href='https://eins.example/'>1</a>"
         "<a href='/hilfe'>H</a>",
         true,
         ResultPage::Verdict::Results,
         {"https://eins.example/"},
         {"https://menue.example/", "https://www.suche.example/hilfe"}},
        {"no own part on an unknown host", "www.suche.example", "", "", "", "", false, {}, {}, {}},
        {"a part that does not parse", "www.suche.example", "h3 >", "", "", "", false, {}, {}, {}},
        {"google's own domains count inside a result only",
         "www.google.de",
         "",
         "",
         "",
         "<div class=g><div class=yuRUbf><a href='https://support.google.com/'>S</a></div></div>"
         "<div class=yuRUbf><a href='https://maps.google.co.uk/'>M</a></div>"
         "<div class=yuRUbf><a href='https://lh3.googleusercontent.com/'>L</a></div>"
         "<div class=yuRUbf><a href='https://google.example.org/'>E</a></div>",
         true,
         ResultPage::Verdict::Results,
         {"https://support.google.com/", "https://google.example.org/"},
         {"https://maps.google.co.uk/", "https://lh3.googleusercontent.com/"}},
    };
    for (const RowRuleCase &c : cases) {
        const std::optional<ResultRule> rule = rowRule(c.host, c.result, c.skip, c.noResults);
        ASSERT_EQ(rule.has_value(), c.ruled) << c.name;
        if (!rule)
            continue;
        std::vector<std::string> others;
        ReadingWatch watch;
        watch.otherLink = [&others](std::string_view address) { others.emplace_back(address); };
        const ResultPage page = readResults(c.page, std::string("https://") + c.host + "/search?q=t", *rule, watch);
        EXPECT_EQ(int(page.verdict), int(c.verdict)) << c.name;
        EXPECT_EQ(page.targets, c.targets) << c.name;
        EXPECT_EQ(others, c.others) << c.name;
    }
}

TEST(RowRules, ReadingEndsWhereItIsToldToStop)
{
    const std::optional<ResultRule> rule = rowRule("www.suche.example", "a", "", "");
    ASSERT_TRUE(rule);
    int asked = 0;
    ReadingWatch watch;
    watch.stop = [&asked] { return ++asked > 2; };
    const ResultPage page = readResults("<a href='https://eins.example/'>1</a><a href='https://zwei.example/'>2</a>"
                                        "<a href='https://drei.example/'>3</a><a href='https://vier.example/'>4</a>",
                                        "https://www.suche.example/?q=t", *rule, watch);
    EXPECT_EQ(page.targets, (std::vector<std::string>{"https://eins.example/", "https://zwei.example/"}));
    EXPECT_EQ(asked, 3);
}

} // namespace

TEST(OwnHost, TheDomainAndItsSubdomainsOnly)
{
    ResultRule rule;
    rule.ownDomains = {"google.*", "suche.example"};
    const std::pair<const char *, bool> cases[] = {
        {"suche.example", true}, {"www.suche.example", true}, {"xsuche.example", false},  {"suche.example.net", false},
        {"uche.example", false}, {"example", false},          {"www.google.co.uk", true}, {"google.example.net", false},
    };
    for (const auto &[host, own] : cases)
        EXPECT_EQ(isOwnHost(rule, host), own) << host;
}
