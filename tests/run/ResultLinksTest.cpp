#include "run/ResultLinks.h"
#include "support/RowName.h"
#include "support/SeamGuards.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <new>
#include <vector>

namespace {

const QString kJobUrl = QStringLiteral("http://www.google.de/search/web?q=gartenbau&start=10");
const QString kEngineHost = QStringLiteral("www.google.de");

// The bytes of a literal, NULs included.
template <size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

QByteArray page(const QByteArray &body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

// One answer, the result links it holds and the place of the first that holds the address.
struct LinksCase : NamedRow {
    QByteArray answer;
    std::vector<QByteArray> links;
    QByteArray address;
    int place = 0; // from 1; 0 for none
    QString engineHost = kEngineHost;
    TermCharset charset = TermCharset::CodePageText;
    QString jobUrl = kJobUrl;
};

// clang-format off
const LinksCase kCases[] = {
    {"AbsoluteLinks",
     page("<a href=\"http://www.kunde.de/\">Kunde</a> <a href=\"https://www.andere.de/seite\">Andere</a>"),
     {"http://www.kunde.de/", "https://www.andere.de/seite"}, "www.andere.de", 2},
    // Without an engine host nothing is left out, so every kind of relative address shows.
    {"RelativeLinksResolvedAgainstTheJob",
     page("<a href=\"seite2.html\"><a href=\"../bilder/a.png\"><a href=\"//cdn.kunde.de/x\"><a href=\"?q=rasen\">"
          "<a href=\"/impressum\"><a href=\"./a/./b/../c\">"),
     {"http://www.google.de/search/seite2.html", "http://www.google.de/bilder/a.png", "http://cdn.kunde.de/x",
      "http://www.google.de/search/web?q=rasen", "http://www.google.de/impressum",
      "http://www.google.de/search/a/c"},
     "cdn.kunde.de", 3, QString()},
    {"AmpersandEntityDecoded",
     page("<a href=\"http://www.kunde.de/shop?a=1&amp;b=2\">Shop</a>"),
     {"http://www.kunde.de/shop?a=1&b=2"}, "www.kunde.de/shop?a=1&b=2", 1},
    {"BrokenMarkup",
     page("<A HREF=http://www.kunde.de/angebote/>Kunde<p><a href='http://www.zwei.de/'>nicht geschlossen <div>"
          "<a href=http://www.drei.de/x?y=1&amp;z=2><td><b><a  href = \"http://www.vier.de/\"</b>"),
     {"http://www.kunde.de/angebote/", "http://www.zwei.de/", "http://www.drei.de/x?y=1&z=2", "http://www.vier.de/"},
     "www.drei.de", 3},
    {"LinksInNestedElements",
     page("<table><tr><td><div class=g><h3><a href=\"http://www.eins.de/\"><b>Eins</b></a></h3></div></td></tr>"
          "</table><ul><li><span><em><a href=\"http://www.zwei.de/\">Zwei</a></em></span></li></ul>"),
     {"http://www.eins.de/", "http://www.zwei.de/"}, "www.zwei.de", 2},
    {"EnginesOwnLinksLeftOut",
     page("<a href=\"/search?q=gartenbau&amp;start=20\">2</a><a href=\"http://www.google.de/preferences\">E</a>"
          "<a href=\"http://maps.google.de/\">Karten</a><a href=\"https://GOOGLE.DE/advanced\">Erweitert</a>"
          "<a href=\"http://www.kunde.de/\">Kunde</a><a href=\"#oben\">oben</a>"),
     {"http://www.kunde.de/"}, "www.kunde.de", 1},
    {"RedirectLinksCountAsTheirTarget",
     page("<a href=\"/url?q=http://www.kunde.de/angebote/&amp;sa=U\">Kunde</a>"
          "<a href=\"http://www.google.de/aclk?sa=l&u=https%3A%2F%2Fwww.werbung.de%2Fx\">Anzeige</a>"
          "<a href=\"/search?q=cache:abc:www.kunde.de/\">Im Cache</a>"),
     {"http://www.kunde.de/angebote/", "https://www.werbung.de/x"}, "www.werbung.de", 2},
    // A redirect's target is the link: the engine's own target is the engine's own link.
    {"ConsentPageContinuingToTheSearch",
     page("<form action=\"https://consent.google.de/save\"><a href=\"https://consent.google.de/ml?continue="
          "https://www.google.de/search?q%3Dgartenbau%26start%3D10&amp;gl=DE\">Weitere Optionen</a>"
          "<a href=\"https://policies.google.de/privacy?hl=de&amp;fg=1\">Datenschutz</a>"
          "<p>www.kunde.de</p>"),
     {}, "www.kunde.de", 0},
    {"RedirectsToTheEnginesSubdomainsLeftOut",
     page("<a href=\"/url?q=https://maps.google.de/x\">Karte</a>"
          "<a href=\"http://www.google.de/url?q=http%3A%2F%2Fgoogle.de%2Fsearch%3Fq%3Dx\">Suche</a>"
          "<a href=\"/url?q=http://www.kunde.de/\">Kunde</a>"),
     {"http://www.kunde.de/"}, "www.kunde.de", 1},
    // A redirect to the engine's own redirect counts as where that leads.
    {"RedirectThroughTheEnginesRedirect",
     page("<a href=\"https://consent.google.de/ml?continue=https%3A%2F%2Fwww.google.de%2Furl%3Fq%3D"
          "https%253A%252F%252Fwww.kunde.de%252Fangebote%252F\">Kunde</a>"),
     {"https://www.kunde.de/angebote/"}, "www.kunde.de", 1},
    {"RedirectsToOtherSitesKept",
     page("<a href=\"/url?q=https://www.googlemail-freunde.de/&amp;sa=U\">1</a>"
          "<a href=\"https://consent.google.de/ml?continue=https://www.kunde.de/angebote/\">2</a>"),
     {"https://www.googlemail-freunde.de/", "https://www.kunde.de/angebote/"}, "www.kunde.de", 2},
    // A result's title and its snippet often link the same address one after the other.
    {"RepeatedLinksCountOnce",
     page("<a href=http://www.eins.de/>Titel</a> <a href=http://www.eins.de/>mehr</a> <a href=http://www.zwei.de/>"
          "<a href=http://www.eins.de/>"),
     {"http://www.eins.de/", "http://www.zwei.de/", "http://www.eins.de/"}, "www.zwei.de", 2},
    {"AddressOnlyInTheText",
     page("<p>Besuchen Sie www.kunde.de</p><a href=\"http://www.andere.de/\">Andere</a>"),
     {"http://www.andere.de/"}, "www.kunde.de", 0},
    {"OtherSchemesLeftOut",
     page("<a href=\"mailto:info@kunde.de\"><a href=\"javascript:void(0)\"><a href=\"ftp://ftp.kunde.de/\">"
          "<a name=\"oben\"><a href>"),
     {}, "kunde.de", 0},
    {"EmptyPage", page(""), {}, "www.kunde.de", 0},
    {"HeadWithoutEnd", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n<a href=\"http://www.kunde.de/\">", {},
     "www.kunde.de", 0},
    {"ErrorAnswer", "HTTP/1.0 503 Service Unavailable\r\n\r\n<a href=\"http://www.kunde.de/\">", {},
     "www.kunde.de", 0},
    {"BinaryGarbage",
     page(bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\xff\xfe<\x01\x02>\xc3\x28<<a\0href=\x80\x81")), {},
     "www.kunde.de", 0},
    {"LinksBetweenNulBytes",
     page(bytes("ab\0cd<a href=\"http://www.eins.de/\">x</a>\0\0<a href=\"http://www.zwei.de/\">")),
     {"http://www.eins.de/", "http://www.zwei.de/"}, "www.zwei.de", 2},
    {"AnswerWithoutStatusLine", "<html><a href=\"http://www.kunde.de/\">", {"http://www.kunde.de/"},
     "www.kunde.de", 1},
    // The chunk's size line stands inside the link.
    {"ChunkedBody",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
     "f\r\n<a href=\"http:/\r\n1a\r\n/www.kunde.de/\">Kunde</a>\r\n0\r\n\r\n",
     {"http://www.kunde.de/"}, "www.kunde.de", 1},
    // Windows-1252 pages: a byte and an entity for the same letter give the same link, in the
    // bytes the colour's test compares; a charset hint in the page changes nothing.
    {"Windows1252LettersAndEntities",
     page("<meta charset=utf-8><a href=\"http://www.m\xfcller.de/\">1</a><a href=\"http://www.m&uuml;ller.de/&euro;\">"
          "<a href=\"http://www.m\xfcller.de/&#150;&#x96;\xe4\">"),
     {"http://www.m\xfcller.de/", "http://www.m\xfcller.de/\x80", "http://www.m\xfcller.de/\x96\x96\xe4"},
     "www.m\xfcller.de/\x80", 2},
    // A character the code page lacks stands as '?', as it would on the wire; so does a NUL,
    // which a browser reads as U+FFFD.
    {"Windows1252LacksTheCharacter",
     page(bytes("<p>\xe4</p><a href=\"http://www.kunde.de/&hearts;\">1</a><a href=\"http://www.kunde.de/a\0b\">2</a>")),
     {"http://www.kunde.de/?", "http://www.kunde.de/a?b"}, "www.kunde.de/a?b", 2},
    {"Utf8PageNulInALink", page(bytes("<a href=\"http://www.kunde.de/a\0b&hearts;\">")),
     {"http://www.kunde.de/a\xef\xbf\xbd" "b\xe2\x99\xa5"}, "www.kunde.de", 1, kEngineHost, TermCharset::Utf8},
    // Line ends in the page, and in links, where a browser drops them.
    {"Windows1252PageWithLineEnds",
     page("<p>Gr\xfc\xdf" "e</p>\r\n<a href=\"http://www.m\xfcller.de/\r\nx\">1</a>\r"
          "<a\rhref=\"http://www.m\xfcller.de/\ry&auml;\">2</a>"),
     {"http://www.m\xfcller.de/x", "http://www.m\xfcller.de/y\xe4"}, "www.m\xfcller.de/y", 2},
    {"Utf8PageKeepsItsBytes",
     page("<a href=\"http://www.m\xc3\xbcller.de/\">1</a><a href=\"http://www.m&uuml;ller.de/x\">"),
     {"http://www.m\xc3\xbcller.de/", "http://www.m\xc3\xbcller.de/x"}, "/x", 2, kEngineHost, TermCharset::Utf8},
    // One byte that is no UTF-8 spoils none of the links after it.
    {"Utf8PageWithAStrayByte",
     page("<p>Gr\xc3\xbc\xc3\x9f" "e \xff</p><a href=\"http://www.m\xc3\xbcller.de/\">1</a>"
          "<a href=\"http://www.m&uuml;ller.de/x\">"),
     {"http://www.m\xc3\xbcller.de/", "http://www.m\xc3\xbcller.de/x"}, "www.m\xc3\xbcller.de/x", 2, kEngineHost,
     TermCharset::Utf8},
    // In a link, each byte outside a valid sequence stands as U+FFFD: a cut sequence, an
    // overlong form, a surrogate, a code point beyond U+10FFFF, a lone continuation byte.
    {"Utf8PageWithBrokenSequencesInALink",
     page("<a href=\"http://www.kunde.de/\xe2\x82-\xc0\xaf-\xed\xa0\x80-\xf4\x90\x80\x80-\x80/\">1</a>"
          "<a href=\"http://www.gr\xc3\xbcn.de/\xe2\x82\xac\">2</a>"),
     {"http://www.kunde.de/\xef\xbf\xbd\xef\xbf\xbd-\xef\xbf\xbd\xef\xbf\xbd-\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd-"
      "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd-\xef\xbf\xbd/",
      "http://www.gr\xc3\xbcn.de/\xe2\x82\xac"},
     "www.gr\xc3\xbcn.de/\xe2\x82\xac", 2, kEngineHost, TermCharset::Utf8},
    // The test is the colour's: exact bytes, case-sensitive.
    {"AddressTestIsCaseSensitive",
     page("<a href=\"http://www.Kunde.de/\"><a href=\"http://www.kunde.de/\">"),
     {"http://www.Kunde.de/", "http://www.kunde.de/"}, "www.kunde.de", 2},
    // A Windows-1252 page of ASCII alone, one with a few letters beyond it and one mostly beyond
    // it give the same link, in the code page's bytes.
    {"AsciiPageEntityInTheCodePage",
     page("<p>Gruesse</p><a href=\"http://www.m&uuml;ller.de/\">"),
     {"http://www.m\xfcller.de/"}, "www.m\xfcller.de", 1},
    {"Latin1PageEntityInTheCodePage",
     page("<p>Gr\xfc\xdf" "e</p><a href=\"http://www.m&uuml;ller.de/\">"),
     {"http://www.m\xfcller.de/"}, "www.m\xfcller.de", 1},
    {"PageMostlyBeyondAscii",
     page("<a href=\"http://www.m&uuml;ller.de/\"><a href=\"http://www.m\xfcller.de/\xa7\x80\">"
          + QByteArray(300, '\xe4')),
     {"http://www.m\xfcller.de/", "http://www.m\xfcller.de/\xa7\x80"}, "www.m\xfcller.de", 1},
    {"LettersBeyondAsciiAcrossTheLink",
     page("<p>Ergebnisse 1 bis 10 von ungefaehr 1.230</p>"
          "<a href=\"http://www.gr\xfcn-\xe4hre.de/\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf/\xa7\xb0\x80/a\xe9\">"),
     {"http://www.gr\xfcn-\xe4hre.de/\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf/\xa7\xb0\x80/a\xe9"}, "/a\xe9", 1},
    // The link alone opens the page: html, head and body are implied before it.
    {"OnlyAnchorOpensThePage", page("<a href=\"http://www.kunde.de/\">Kunde"), {"http://www.kunde.de/"},
     "www.kunde.de", 1},
    // A tag that the end of the page cuts off is no element, as in a browser.
    {"UnclosedAnchorEndsThePage", page("Ergebnisse <b>1</b>: <a href=http://www.kunde.de/angebote/"), {},
     "www.kunde.de", 0},
    {"CapitalAnchorAfterTheLastSmallOne",
     page("<a href=http://www.eins.de/>1</a> <A HREF=http://www.zwei.de/>2</A> <b>Ende</b>"),
     {"http://www.eins.de/", "http://www.zwei.de/"}, "www.zwei.de", 2},
    {"CapitalAnchorsOnly", page("<P><A HREF=\"http://www.kunde.de/\">Kunde</A>"), {"http://www.kunde.de/"},
     "www.kunde.de", 1},
    // The last "<a" of these pages begins no link.
    {"LastAnchorTextInScriptCommentAndAbbr",
     page("<a href=http://www.eins.de/>1</a><script>document.write(\"<a href=http://www.zwei.de/>\")</script>"
          "<!-- <a href=http://www.drei.de/> --><abbr>x</abbr>"),
     {"http://www.eins.de/"}, "www.zwei.de", 0},
    // The text of title, textarea, iframe, noembed and noframes holds no elements; noscript does
    // for a reader without scripts.
    {"LinksInTextElementsLeftOut",
     page("<title><a href=http://www.eins.de/></title><textarea><a href=http://www.zwei.de/></textarea>"
          "<iframe><a href=http://www.drei.de/></iframe><noembed><a href=http://www.vier.de/></noembed>"
          "<noframes><a href=http://www.fuenf.de/></noframes><noscript><a href=http://www.kunde.de/></noscript>"),
     {"http://www.kunde.de/"}, "www.kunde.de", 1},
    // In an attribute, a reference without ';' before '=' or a letter stays as it stands.
    {"ReferencesReadAsABrowserDoes",
     page("<a href=\"http://www.kunde.de/?a=1&copy=2&amp;b=3&copyx&lt&#x41;&#65\">"),
     {"http://www.kunde.de/?a=1&copy=2&b=3&copyx<AA"}, "www.kunde.de", 1},
    // The job's address is not on the engine's host: its relative links are results.
    {"JobOffTheEnginesHost",
     page("<a href=\"/seite2.html\">2</a><a href=\"?q=rasen\">r</a><a href=/url?q=http://www.kunde.de/>k</a>"),
     {"http://www.google.de/seite2.html", "http://www.google.de/search/web?q=rasen",
      "http://www.google.de/url?q=http://www.kunde.de/"},
     "www.kunde.de", 3, QStringLiteral("www.bing.de")},
    // On a subdomain of the engine every relative link is the engine's, but "//host/..." leaves it.
    {"JobOnASubdomainOfTheEngine",
     page("<a href=\"/seite2.html\">2</a><a href=\"//www.google.de/x\">g</a><a href=/url?q=http://www.kunde.de/>k</a>"
          "<a href=//cdn.kunde.de/y>c</a>"),
     {"http://www.kunde.de/", "http://cdn.kunde.de/y"}, "cdn.kunde.de", 2, QStringLiteral("google.de")},
    // A results page of the HTML-only kind: every result a redirect through the domain above
    // the engine's host, the title and the address line linking the same.
    {"RedirectsThroughTheParentDomain",
     page("<form action=\"/html/\"><a href=\"/html/?q=kunde&amp;s=30\">Weiter</a>"
          "<a class=\"result__a\" href=\"//example/l/?uddg=https%3A%2F%2Fwww.eins.de%2F&amp;rut=ab12\">Eins</a>"
          "<a class=\"result__url\" href=\"//example/l/?uddg=https%3A%2F%2Fwww.eins.de%2F&amp;rut=ab12\">www.eins.de</a>"
          "<a class=\"result__a\" href=\"//example/l/?uddg=http%3A%2F%2Fwww.kunde.de%2Fangebote%2F&amp;rut=cd34\">K</a>"
          "<a href=\"https://example/settings\">Einstellungen</a><a href=\"https://hilfe.example/\">Hilfe</a>"),
     {"https://www.eins.de/", "http://www.kunde.de/angebote/"}, "www.kunde.de", 2, QStringLiteral("html.example"),
     TermCharset::Utf8, QStringLiteral("http://html.example/html/?q=kunde")},
    {"ParentDomainOfASubdomain",
     page("<a href=\"http://www.anbieter.de/impressum\">I</a><a href=\"http://anbieter.de/r?u=http%3A%2F%2Fwww.kunde.de%2F\">"
          "<a href=\"http://www.kunde.de/x\">"),
     {"http://www.kunde.de/", "http://www.kunde.de/x"}, "www.kunde.de/x", 2, QStringLiteral("suche.anbieter.de")},
    // Above the engine's domain stands a public suffix: its other sites are results.
    {"PublicSuffixAboveTheEngineIsNoParent",
     page("<a href=\"http://www.kunde.co.uk/\"><a href=\"http://google.co.uk/x\"><a href=\"http://www.andere.uk/\">"),
     {"http://www.kunde.co.uk/", "http://www.andere.uk/"}, "www.kunde.co.uk", 1, QStringLiteral("www.google.co.uk")},
    {"EngineAtAnAddress",
     page("<a href=\"http://10.0.0.1/x\"><a href=\"http://1.0.0.1/\">"),
     {"http://1.0.0.1/"}, "1.0.0.1", 1, QStringLiteral("10.0.0.1:8080")},
};
// clang-format on

struct ResultLinksTable : ::testing::TestWithParam<LinksCase> {};

std::vector<QByteArray> asVector(const LinkList &links)
{
    const QList<QByteArray> list = links.toList();
    return std::vector<QByteArray>(list.begin(), list.end());
}

TEST_P(ResultLinksTable, GivesTheLinksInPageOrderAndThePlaceOfTheAddress)
{
    const LinksCase &c = GetParam();
    const LinkList links = ResultLinks::take(c.answer, c.jobUrl, c.engineHost, c.charset);
    EXPECT_EQ(asVector(links), c.links);
    EXPECT_EQ(links.firstContaining(c.address) + 1, c.place);
}

// Memory that runs out while a link is kept ends the reading with std::bad_alloc, after the
// parser has given back its own (a leak shows in the sanitizers' build); the next page reads
// as ever.
TEST(ResultLinks, MemoryRunningOutWhileALinkIsKeptEndsTheReading)
{
    const QByteArray answer = page("<a href=\"http://www.eins.de/\"><a href=\"http://www.zwei.de/\">");
    int kept = 0;
    {
        const LinkKeepWatch full([&kept](QByteArrayView) {
            if (++kept == 2)
                throw std::bad_alloc();
        });
        EXPECT_THROW(ResultLinks::take(answer, kJobUrl, kEngineHost, TermCharset::CodePageText), std::bad_alloc);
    }
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(ResultLinks::take(answer, kJobUrl, kEngineHost, TermCharset::CodePageText).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Pages, ResultLinksTable, ::testing::ValuesIn(kCases), RowName());

// Closing the window ends the reading of a page at its next element.
TEST(ResultLinks, ReadingEndsOnceStopped)
{
    const QByteArray answer = page(QByteArray("<a href=\"http://www.kunde.de/\">Kunde</a>").repeated(1000));
    int asked = 0;
    const auto running = [&asked] { return ++asked < 0; };
    EXPECT_EQ(ResultLinks::take(answer, kJobUrl, kEngineHost, TermCharset::CodePageText, running).size(), 1);
    EXPECT_GE(asked, 1000);
    const auto stopped = [] { return true; };
    EXPECT_TRUE(ResultLinks::take(answer, kJobUrl, kEngineHost, TermCharset::CodePageText, stopped).isEmpty());
}

// A page stopped part of the way keeps the links it had read up to there.
TEST(ResultLinks, ReadingStoppedHalfWayKeepsTheLinksSoFar)
{
    QByteArray body;
    for (int n = 0; n < 1000; ++n)
        body += "<a href=\"http://www.kunde.de/" + QByteArray::number(n) + "\">Kunde</a>";
    int asked = 0;
    const auto stopAtTheTenth = [&asked] { return ++asked >= 10; };
    const LinkList links = ResultLinks::take(page(body), kJobUrl, kEngineHost, TermCharset::CodePageText,
                                             stopAtTheTenth);
    ASSERT_GE(links.size(), 5);
    EXPECT_LE(links.size(), 9);
    for (qsizetype n = 0; n < links.size(); ++n)
        EXPECT_EQ(links.at(n), "http://www.kunde.de/" + QByteArray::number(n));
}

struct ResolveCase : NamedRow {
    const char *base;
    const char *ref;
    const char *expected;
};

struct Resolving : ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolving, ReadsTheReferenceAsABrowserWould)
{
    const ResolveCase &c = GetParam();
    EXPECT_EQ(ResultLinks::resolved(c.base, c.ref), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    References, Resolving,
    ::testing::Values(ResolveCase{"Absolute", "http://a.de/b/c?d", "https://x.de/y", "https://x.de/y"},
                      ResolveCase{"SchemeRelative", "https://a.de/b", "//x.de/y", "https://x.de/y"},
                      ResolveCase{"RootPath", "http://a.de/b/c?d#e", "/x?y", "http://a.de/x?y"},
                      ResolveCase{"QueryOnly", "http://a.de/b/c?d#e", "?x", "http://a.de/b/c?x"},
                      ResolveCase{"Fragment", "http://a.de/b/c?d#e", "#f", "http://a.de/b/c?d#f"},
                      ResolveCase{"SiblingPath", "http://a.de/b/c", "x/y", "http://a.de/b/x/y"},
                      ResolveCase{"DotsAboveTheRootStop", "http://a.de/b/c", "../../../x", "http://a.de/x"},
                      ResolveCase{"BaseWithoutPath", "http://a.de", "x", "http://a.de/x"},
                      ResolveCase{"BaseWithPortAndQuery", "http://a.de:8080?q=1", "x", "http://a.de:8080/x"},
                      ResolveCase{"TrailingDotDot", "http://a.de/b/c/d", "..", "http://a.de/b/"}),
    RowName());

} // namespace
