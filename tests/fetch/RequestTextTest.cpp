/*
 * Checks, without a window or a server, the text functions between a search URL and the bytes
 * sent: splitting off host and path, building the request head, reading the proxy's port and host
 * settings, and packing two bytes into a word. The tests share no state and can run in any order.
 * UrlPath yields a path without its leading slash, and RequestText takes it in that form and puts
 * the slash back.
 */
#include "fetch/Fetcher.h"
#include "fetch/RequestText.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeWord, JoinsLowAndHighByteKeepingTheBits)
{
    struct Case {
        std::uint8_t low, high;
        std::int16_t word;
    };
    // The word is low + 256 * high, read as signed: 2 + 512 = 514, while a high byte of 128 sets
    // the sign bit and gives -32768.
    const Case cases[] = {{2, 2, 514}, {0, 1, 256}, {255, 0, 255}, {0, 128, -32768}, {255, 255, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(Sockets::MAKEWORD(c.low, c.high), c.word) << int(c.low) << "," << int(c.high);
}

struct UrlCase {
    const char *url;
    const char *host;
    const char *path;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UrlCase;
// without it a failing row is shown as raw bytes.
void PrintTo(const UrlCase &c, std::ostream *os)
{
    *os << c.url;
}

struct UrlSplit : ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlSplit, HostBeforeFirstSlashPathAfterIt)
{
    const UrlCase &c = GetParam();
    EXPECT_EQ(UrlHost(QString::fromUtf8(c.url)), QString::fromUtf8(c.host));
    EXPECT_EQ(UrlPath(QString::fromUtf8(c.url)), QString::fromUtf8(c.path));
}

const UrlCase kUrlCases[] = {
    {"http://www.google.de/search?q=abc&hl=de", "www.google.de", "search?q=abc&hl=de"},
    {"http://h/", "h", ""},
    // Every "http://" goes, also inside the term, so a path keeps no "//".
    {"http://h/search?q=http://x.de/a", "h", "search?q=x.de/a"},
    {"http://h/a/b/c", "h", "a/b/c"},
    // Case-sensitive: only the exact lower-case scheme is removed.
    {"HTTP://h/p", "HTTP:", "/h/p"},
    {"http://h/q=\xc3\xa4", "h", "q=\xc3\xa4"},
};

INSTANTIATE_TEST_SUITE_P(Urls, UrlSplit, ::testing::ValuesIn(kUrlCases));

TEST(RequestText, DirectConnectionIsExactlyFiveLines)
{
    const QByteArray expected = "GET /search?q=abc HTTP/1.0\r\n"
                                "Host: h\r\n"
                                "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n"
                                "Proxy-Connection: Keep-Alive\r\n"
                                "\r\n";
    // The empty third argument, the proxy, selects the direct form.
    EXPECT_EQ(RequestText(QStringLiteral("h"), QStringLiteral("search?q=abc"), QString()), expected);
}

TEST(RequestText, ThroughProxyCarriesAbsoluteUrlAndNamesTheSearchHost)
{
    const QByteArray expected = "GET http://h/search?q=abc HTTP/1.0\r\n"
                                "Host: h\r\n"
                                "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n"
                                "\r\n";
    EXPECT_EQ(RequestText(QStringLiteral("h"), QStringLiteral("search?q=abc"), QStringLiteral("p")), expected);
}

TEST(RequestText, UpdateFileAndUmlautsOneBytePerCharacter)
{
    const QByteArray update = RequestText(QStringLiteral("m"), QStringLiteral("dadazozevuv.udi"), QString());
    EXPECT_TRUE(update.startsWith("GET /dadazozevuv.udi HTTP/1.0\r\n"));

    // The bytes are those of Windows-1252: the umlaut is 0xFC and the euro sign 0x80, where UTF-8
    // would take two and three bytes.
    const QByteArray umlaut = RequestText(QStringLiteral("h"), QStringLiteral("q=M\u00fcller\u20ac"), QString());
    EXPECT_TRUE(umlaut.startsWith("GET /q=M\xfcller\x80 HTTP/1.0\r\n"));
}

TEST(ProxyPort, OnlyWholeNumbersFrom1To65535)
{
    struct Case {
        const char *text;
        int port; // 0 = not a port
    };
    // Both limits are tried from either side: 1 and 65535 pass, 0 and 65536 do not. "080" is read
    // as decimal 80; signs, blanks and trailing letters rule a text out.
    const Case cases[] = {{"8080", 8080}, {"1", 1},     {"65535", 65535}, {"080", 80},    {"", 0},    {"0", 0},
                          {"65536", 0},   {"99999", 0}, {"-1", 0},        {"+80", 0},     {"80x", 0}, {" 80", 0},
                          {"8 0", 0},     {"abc", 0},   {"123456", 0},    {"\xd9\xa1", 0}};
    for (const Case &c : cases) {
        const auto port = ProxyPortNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(port.value_or(0), c.port) << c.text;
    }
}

TEST(ProxyHost, BracketsAroundAnAddressAreDroppedAndNothingElseChanges)
{
    struct Case {
        const char *setting;
        const char *lookedUp;
    };
    // Brackets go only as a pair with something between them: "[]" and a bracket on one side stay
    // as they are.
    const Case cases[] = {
        {"[::1]", "::1"},           {"::1", "::1"}, {"[fe80::1]", "fe80::1"}, {"proxy.test", "proxy.test"},
        {"127.0.0.1", "127.0.0.1"}, {"[]", "[]"},   {"[::1", "[::1"},         {"::1]", "::1]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proxyHostName(QString::fromLatin1(c.setting)), QString::fromLatin1(c.lookedUp)) << c.setting;
}

} // namespace
