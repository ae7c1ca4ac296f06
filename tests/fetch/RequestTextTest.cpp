#include "fetch/Fetcher.h"
#include "fetch/RequestText.h"
#include "support/RowName.h"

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

TEST_P(UrlSplit, HostPartEndsAtTheFirstSlashQuestionMarkOrHash)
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
    // Without a path the query keeps its "?", and a "/" in it stays the query's.
    {"http://h?q=a/b", "h", "?q=a/b"},
    {"http://h:8080?q=a/b", "h:8080", "?q=a/b"},
    {"http://h#x/y", "h", "#x/y"},
    {"http://h", "h", ""},
};

INSTANTIATE_TEST_SUITE_P(Urls, UrlSplit, ::testing::ValuesIn(kUrlCases));

// Where a job address goes and the first line of what is sent: the GET straight to the host,
// and through a proxy the GET with the absolute URL, or for https:// the CONNECT.
struct TargetCase : NamedRow {
    const char *url;
    bool secure;
    const char *host;
    const char *lookedUp; // the name the lookup asks for
    std::uint16_t port;   // 0: the direct port
    QByteArray get;       // request line and Host line
    QByteArray viaProxy;  // the first line to the proxy
};

struct JobTargets : ::testing::TestWithParam<TargetCase> {};

TEST_P(JobTargets, SplitAsRfc3986AndSentSo)
{
    const TargetCase &c = GetParam();
    const JobTarget target = splitJobUrl(QString::fromLatin1(c.url));
    EXPECT_EQ(target.secure, c.secure);
    EXPECT_EQ(target.host, QString::fromLatin1(c.host));
    EXPECT_EQ(hostToLookUp(target.host), QString::fromLatin1(c.lookedUp));
    EXPECT_EQ(target.port, c.port);
    const QByteArray direct = RequestText(hostLine(target), target.path, QString());
    EXPECT_EQ(direct.left(direct.indexOf("\r\nUser-Agent: ") + 2), c.get);
    const QByteArray proxied = target.secure ? ConnectText(target.host, target.port)
                                             : RequestText(hostLine(target), target.path, QStringLiteral("p"));
    EXPECT_EQ(proxied.left(proxied.indexOf("\r\n") + 2), c.viaProxy);
}

// clang-format off
const TargetCase kTargetCases[] = {
    {"BuiltInRow", "http://www.google.de/search?q=te+st&hl=de", false, "www.google.de", "www.google.de", 0,
     "GET /search?q=te+st&hl=de HTTP/1.0\r\nHost: www.google.de\r\n",
     "GET http://www.google.de/search?q=te+st&hl=de HTTP/1.0\r\n"},
    {"HttpWithoutPath", "http://h.example?q=te+st", false, "h.example", "h.example", 0,
     "GET /?q=te+st HTTP/1.0\r\nHost: h.example\r\n", "GET http://h.example/?q=te+st HTTP/1.0\r\n"},
    {"HttpPortWithoutPath", "http://h.example:8080?q=a/b", false, "h.example", "h.example", 8080,
     "GET /?q=a/b HTTP/1.0\r\nHost: h.example:8080\r\n", "GET http://h.example:8080/?q=a/b HTTP/1.0\r\n"},
    {"HttpPort80IsTheDirectPort", "http://h.example:80/s?q=x", false, "h.example", "h.example", 0,
     "GET /s?q=x HTTP/1.0\r\nHost: h.example\r\n", "GET http://h.example/s?q=x HTTP/1.0\r\n"},
    {"HttpsWithoutPath", "https://h.example?q=te+st", true, "h.example", "h.example", 443,
     "GET /?q=te+st HTTP/1.0\r\nHost: h.example\r\n", "CONNECT h.example:443 HTTP/1.0\r\n"},
    {"HttpsPortWithoutPath", "https://h.example:8443?q=te+st", true, "h.example", "h.example", 8443,
     "GET /?q=te+st HTTP/1.0\r\nHost: h.example:8443\r\n", "CONNECT h.example:8443 HTTP/1.0\r\n"},
    {"HttpsPortAndPath", "https://h.example:8443/s?q=x", true, "h.example", "h.example", 8443,
     "GET /s?q=x HTTP/1.0\r\nHost: h.example:8443\r\n", "CONNECT h.example:8443 HTTP/1.0\r\n"},
    {"HttpsPort443", "https://h.example:443/s", true, "h.example", "h.example", 443,
     "GET /s HTTP/1.0\r\nHost: h.example\r\n", "CONNECT h.example:443 HTTP/1.0\r\n"},
    {"Ipv6WithoutPort", "https://[::1]/s?q=x", true, "[::1]", "::1", 443,
     "GET /s?q=x HTTP/1.0\r\nHost: [::1]\r\n", "CONNECT [::1]:443 HTTP/1.0\r\n"},
    {"Ipv6WithPortWithoutPath", "https://[fe80::1:2]:8443?q=x", true, "[fe80::1:2]", "fe80::1:2", 8443,
     "GET /?q=x HTTP/1.0\r\nHost: [fe80::1:2]:8443\r\n", "CONNECT [fe80::1:2]:8443 HTTP/1.0\r\n"},
    {"HttpIpv6WithPort", "http://[::1]:8080/s", false, "[::1]", "::1", 8080,
     "GET /s HTTP/1.0\r\nHost: [::1]:8080\r\n", "GET http://[::1]:8080/s HTTP/1.0\r\n"},
    // A term's "/", "#" and ":" after the host part are the query's.
    {"TermAfterTheHostPartStaysInTheQuery", "https://h.example?q=a/b#c:d", true, "h.example", "h.example", 443,
     "GET /?q=a/b#c:d HTTP/1.0\r\nHost: h.example\r\n", "CONNECT h.example:443 HTTP/1.0\r\n"},
    {"HttpsKeepsAnHttpFurtherOn", "https://h.example/?u=http://x", true, "h.example", "h.example", 443,
     "GET /?u=http://x HTTP/1.0\r\nHost: h.example\r\n", "CONNECT h.example:443 HTTP/1.0\r\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, JobTargets, ::testing::ValuesIn(kTargetCases), RowName());

// What the engines' check refuses leaves no host to ask: nothing of it reaches a request.
TEST(JobTargets, AFaultyHostPartLeavesNoHost)
{
    struct Case {
        const char *hostPart;
        HostFault fault;
    };
    const Case cases[] = {
        {"h.example:0", HostFault::BadPort},
        {"h.example:99999", HostFault::BadPort},
        {"h.example:abc", HostFault::BadPort},
        {"h.example:-1", HostFault::BadPort},
        {"h.example:", HostFault::BadPort},
        {"h.example:+80", HostFault::BadPort},
        {"user:pw@h.example", HostFault::UserInfo},
        {"@h.example", HostFault::UserInfo},
        {"[::1", HostFault::Bracket},
        {"[::1:8443", HostFault::Bracket},
        {"[::1]x", HostFault::Bracket},
        {"[::1]:80]", HostFault::Bracket},
        {"[]", HostFault::Bracket},
        {"::1", HostFault::Bracket},
        {"h[1]", HostFault::Bracket},
        {"[[::1]]", HostFault::Bracket},
        {"", HostFault::Empty},
        {":8443", HostFault::Empty},
    };
    for (const Case &c : cases) {
        const QString hostPart = QString::fromLatin1(c.hostPart);
        EXPECT_EQ(splitHostPart(hostPart).fault, c.fault) << c.hostPart;
        for (const char *scheme : {"http://", "https://"}) {
            const JobTarget target = splitJobUrl(QString::fromLatin1(scheme) + hostPart + QStringLiteral("/s?q=x"));
            EXPECT_TRUE(target.host.isEmpty()) << scheme << c.hostPart;
            EXPECT_EQ(target.path, QStringLiteral("s?q=x")) << scheme << c.hostPart;
        }
    }
    EXPECT_EQ(splitHostPart(QStringLiteral("h.example:080")).port, std::optional<std::uint16_t>(80));
    EXPECT_EQ(splitHostPart(QStringLiteral("[::1]:65535")).port, std::optional<std::uint16_t>(65535));
}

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
