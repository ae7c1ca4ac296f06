// The reader against html5lib (Debian's python3-html5lib), the HTML5 parser the reader is
// measured by: token for token, and link for link with each link's ancestors, on the real result
// pages beside the project and on generated and mutated pages.
#include "ReaderText.h"
#include "run/ResultLinks.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace {

struct Page {
    QString name;
    std::string bytes; // UTF-8
    // As served, for the result links: the page's own bytes, its character set and address.
    QByteArray served;
    TermCharset charset = TermCharset::Utf8;
    QString jobUrl;
};

// The page as UTF-8, as the reader's caller hands it over: invalid sequences as U+FFFD, no BOM.
std::string asUtf8(const QByteArray &bytes)
{
    QByteArray utf8 = QString::fromUtf8(bytes).toUtf8();
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    return utf8.toStdString();
}

// Every page of the manifest; a missing folder is a failure, since CI has it.
std::vector<Page> serpPages()
{
    const QDir folder(QStringLiteral(ZLV_SERP_PAGES));
    QFile manifest(folder.filePath(QStringLiteral("manifest.json")));
    if (!manifest.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no result pages at " << qPrintable(folder.path());
        return {};
    }
    std::vector<Page> pages;
    const QJsonArray entries = QJsonDocument::fromJson(manifest.readAll()).array();
    for (const QJsonValue &entry : entries) {
        const QString file = entry.toObject().value(QStringLiteral("file")).toString();
        const QString jobUrl = entry.toObject().value(QStringLiteral("job_url")).toString();
        const QString charset = entry.toObject().value(QStringLiteral("charset")).toString().toLower();
        QFile f(folder.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << qPrintable(file);
            continue;
        }
        const QByteArray bytes = f.readAll();
        if (charset == QLatin1String("utf-8")) {
            pages.push_back({file, asUtf8(bytes), bytes, TermCharset::Utf8, jobUrl});
        } else if (charset == QLatin1String("windows-1252") || charset == QLatin1String("iso-8859-1")) {
            QByteArray utf8;
            for (const char c : bytes) {
                static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
                const auto b = static_cast<unsigned char>(c);
                utf8 += QString(QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b))).toUtf8();
            }
            pages.push_back({file, utf8.toStdString(), bytes, TermCharset::CodePageText, jobUrl});
        } else {
            ADD_FAILURE() << qPrintable(file) << ": no decoder for " << qPrintable(charset);
        }
    }
    return pages;
}

// Pieces that result pages and broken pages are made of, the tokenizer's corners among them.
const char *const kPieces[] = {
    "<!DOCTYPE html>",
    "<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<html lang=de>",
    "<head>",
    "<title>Gartenbau &amp; mehr</title>",
    "<meta charset=utf-8>",
    "<style>a>b{color:red}</style>",
    "<script>if (a < b && c > d) { x = '</scr' + 'ipt>'; }</script>",
    "<script><!-- <script> </script> --></script>",
    "<script>document.write('<a href=\"x\">')</script>",
    "</head>",
    "<body class=\"srp  dark\">",
    "<div id=\"search\">",
    "<div class=g>",
    "<h3 class=\"LC20lb\">",
    "<a href=\"https://www.kunde.de/?a=1&amp;b=2\">",
    "<a href='/url?q=https://www.beispiel.de/&sa=U&ved=2'>",
    "<a href=/search?q=gartenbau&start=10&copy=1>",
    "<a class=\"fl\" href=\"/search?q=cache:x&notin=1&not=2\">",
    "Ergebnis &auml;&ouml;&uuml; &notin; &noti; &#8364;",
    "&#x80;&#0;&#xD800;&#1114112;&#65",
    "</a>",
    "</h3>",
    "</div>",
    "<p>",
    "</p>",
    "<li>",
    "<ul>",
    "</ul>",
    "<ol>",
    "<dl><dt>a<dd>b",
    "<table>",
    "<tr>",
    "<td>",
    "<th>",
    "</td>",
    "</tr>",
    "</table>",
    "<tbody>",
    "<caption>",
    "<select><option>a<option>b</select>",
    "<b>",
    "</b>",
    "<i>",
    "</i>",
    "<font size=-1>",
    "</font>",
    "<span>",
    "</span>",
    "<br>",
    "<br/>",
    "<img src=x alt=\"a > b\">",
    "<input type=hidden value=1>",
    "<form>",
    "</form>",
    "<svg viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24H0z\"/><title>t</title></svg>",
    "<math><mi>x</mi></math>",
    "<!-- Kommentar -->",
    "<!-->",
    "<!--->",
    "<!-- a -- b --!>",
    "<?php echo 1; ?>",
    "</ >",
    "<!>",
    "<![CDATA[x]]>",
    "<textarea>a</textarea>",
    "<textarea><b>&amp;</b></textarea>",
    "<xmp><b></xmp>",
    "<noscript><a href=n>n</a></noscript>",
    "<iframe src=x><a></iframe>",
    "<plaintext>",
    "<a href=\"x\" href=\"y\" HREF=z>",
    "<A HREF=\"Q\" ID=Up CLASS=\"X y\">",
    "<div id=a id=b class=c class=d>",
    "<p class=\"a\nb\tc\">",
    "text ",
    " ",
    "\n",
    "\r\n",
    "\r",
    "\t",
    "ä",
    "€",
    "<button>",
    "</button>",
    "<nobr>",
    "<center>",
    "<h1>",
    "</h1>",
    "<frameset>",
    "</body>",
    "</html>",
    "<body id=zwei>",
    "<a href=x/>",
    "<a href = \"sp aced\" >",
    "<a href=un&quot;quoted>",
    "<a href=\"&amp;&lt;&gt;&quot;&#39;\">",
    "<em><div>x</em></div>",
    "<a href=1><div><a href=2>",
    "<table><a href=t>t</a><tr><td>c</td></tr></table>",
};

const char *const kInjections[] = {"<",  ">",        "\"",   "'",   "&",         "=",        "/",    "\0",
                                   "\r", "\r\n",     "<!--", "-->", "</script>", "<script>", "&amp", "&#",
                                   "</", "<a href=", "--!>", " ",   "]]>",       "<svg>",    "</p>"};

std::vector<Page> generatedPages(int count, unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
    std::vector<Page> pages;
    for (int i = 0; i < count; ++i) {
        std::string page;
        const std::size_t pieces = 5 + pick(120);
        for (std::size_t p = 0; p < pieces; ++p)
            page += kPieces[pick(std::size(kPieces))];
        // Mutations: cut, duplicate, delete, and inject the bytes the states turn on.
        const std::size_t mutations = pick(12);
        for (std::size_t m = 0; m < mutations && !page.empty(); ++m) {
            const std::size_t at = pick(page.size());
            switch (pick(4)) {
            case 0:
                page.resize(at);
                break;
            case 1:
                page.insert(at, page.substr(at, pick(40)));
                break;
            case 2:
                page.erase(at, pick(20));
                break;
            default: {
                const char *what = kInjections[pick(std::size(kInjections))];
                page.insert(at, *what ? std::string(what) : std::string(1, '\0'));
            }
            }
        }
        const std::string utf8 = asUtf8(QByteArray::fromStdString(page));
        pages.push_back({QStringLiteral("generated page %1").arg(i), utf8, QByteArray::fromStdString(utf8),
                         TermCharset::Utf8, QStringLiteral("http://www.beispiel.de/suche/web?q=x")});
    }
    return pages;
}

// The same pages in Windows-1252, as a code page engine serves them ('?' where it lacks a
// character).
std::vector<Page> inWindows1252(const std::vector<Page> &pages)
{
    std::vector<Page> out;
    for (const Page &p : pages) {
        const QByteArray codePage = CodePage::fromUnicode(QString::fromStdString(p.bytes));
        out.push_back({p.name + QStringLiteral(" in Windows-1252"), CodePage::toUnicode(codePage).toStdString(),
                       codePage, TermCharset::CodePageText, p.jobUrl});
    }
    return out;
}

// Where two answers part, for the failure message.
std::string firstDifference(const std::string &ours, const std::string &theirs)
{
    std::size_t line = 0;
    std::size_t a = 0;
    std::size_t b = 0;
    for (;;) {
        const std::size_t ea = ours.find('\n', a);
        const std::size_t eb = theirs.find('\n', b);
        const std::string la = a < ours.size() ? ours.substr(a, ea - a) : "(end)";
        const std::string lb = b < theirs.size() ? theirs.substr(b, eb - b) : "(end)";
        if (la != lb) {
            return "line " + std::to_string(line + 1) + "\n    ours:     " + la.substr(0, 400)
                   + "\n    html5lib: " + lb.substr(0, 400);
        }
        if (ea == std::string::npos || eb == std::string::npos)
            return "same";
        a = ea + 1;
        b = eb + 1;
        ++line;
    }
}

// How many pages the reader reads as html5lib does; the first few that differ are reported.
int agreeing(const char *mode, const std::vector<Page> &pages, std::string (*ours)(std::string_view), int reported = 5)
{
    std::vector<std::string> bytes;
    for (const Page &p : pages)
        bytes.push_back(p.bytes);
    QString failure;
    const std::vector<std::string> theirs = ReaderText::html5lib(mode, bytes, failure);
    if (!failure.isEmpty() || theirs.size() != pages.size()) {
        ADD_FAILURE() << qPrintable(failure);
        return -1;
    }
    int same = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string mine = ours(pages[i].bytes);
        if (mine == theirs[i]) {
            ++same;
        } else if (reported > 0) {
            --reported;
            std::printf("%s: %s differs at %s\n", qPrintable(pages[i].name), mode,
                        firstDifference(mine, theirs[i]).c_str());
        }
    }
    std::printf("%s: %d of %zu pages agree with html5lib\n", mode, same, pages.size());
    return same;
}

TEST(HtmlTokenizerDifferential, ResultPagesGiveHtml5libsTokens)
{
    const std::vector<Page> pages = serpPages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(agreeing("tokens", pages, &ReaderText::tokens), int(pages.size()));
}

TEST(HtmlTokenizerDifferential, GeneratedPagesGiveHtml5libsTokens)
{
    const std::vector<Page> pages = generatedPages(400, 20240611);
    EXPECT_EQ(agreeing("tokens", pages, &ReaderText::tokens), int(pages.size()));
}

TEST(PageLinksDifferential, ResultPagesGiveHtml5libsLinksAndAncestors)
{
    const std::vector<Page> pages = serpPages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(agreeing("links", pages, &ReaderText::links, 10), int(pages.size()));
    EXPECT_EQ(agreeing("read-links", pages, &ReaderText::links, 10), int(pages.size()));
}

// On broken pages the tree builder moves elements it has placed (a block out of a misnested <b>,
// content in front of a table) and gives <body> the attributes of a later <body>; a reader that
// keeps no tree reports the ancestors a link was read with. So each link must have the ancestors
// html5lib gave it when it placed it, and most the ancestors of html5lib's final tree.
TEST(PageLinksDifferential, GeneratedPagesGiveHtml5libsLinksAndAncestors)
{
    const std::vector<Page> pages = generatedPages(400, 77);
    EXPECT_EQ(agreeing("read-links", pages, &ReaderText::links, 10), int(pages.size()));
    // 292 of the 400 when this was written: these pages are far more broken than any served.
    EXPECT_GE(agreeing("links", pages, &ReaderText::links, 0), 280);
}

// html5lib's text of an href (html5lib_tokens.py's esc) as it was.
QByteArray unescaped(std::string_view text)
{
    QByteArray out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'x' && i + 2 < text.size()) {
            out += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The result links that html5lib's <a href> give, in the order html5lib placed them, taken as
// the built-in reading takes an href without an engine to leave out: in the page's own bytes,
// the blanks around it and the line breaks and tabs in it dropped, resolved against the job's
// address, web addresses only, a link that repeats the one before once.
std::vector<QByteArray> html5libResultLinks(const std::string &links, const Page &page)
{
    const bool utf8 = page.charset == TermCharset::Utf8;
    const QByteArray base = utf8 ? page.jobUrl.toUtf8() : CodePage::fromUnicode(page.jobUrl);
    std::vector<QByteArray> out;
    std::size_t at = 0;
    while (at < links.size()) {
        std::size_t end = links.find('\n', at);
        if (end == std::string::npos)
            end = links.size();
        const std::string_view line = std::string_view(links).substr(at, end - at);
        at = end + 1;
        const std::string_view escaped = line.substr(2, line.find('\t', 2) - 2);
        const QByteArray href = unescaped(escaped);
        QByteArray ref = utf8 ? href : CodePage::fromUnicode(QString::fromUtf8(href));
        ref = ref.trimmed();
        ref.removeIf([](char c) { return c == '\n' || c == '\r' || c == '\t'; });
        if (ref.isEmpty() || ref.startsWith('#'))
            continue;
        const QByteArray link = ResultLinks::resolved(base, ref);
        const QByteArray scheme = link.left(8).toLower();
        if (!scheme.startsWith("http://") && !scheme.startsWith("https://"))
            continue;
        if (out.empty() || out.back() != link)
            out.push_back(link);
    }
    return out;
}

// How many pages give the built-in reading's result links as html5lib reads them; the first
// few that differ are reported.
int resultLinksAgreeing(const std::vector<Page> &pages, int reported = 5)
{
    std::vector<std::string> bytes;
    for (const Page &p : pages)
        bytes.push_back(p.bytes);
    QString failure;
    const std::vector<std::string> theirs = ReaderText::html5lib("read-links", bytes, failure);
    if (!failure.isEmpty() || theirs.size() != pages.size()) {
        ADD_FAILURE() << qPrintable(failure);
        return -1;
    }
    int same = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const LinkList taken = ResultLinks::take("HTTP/1.0 200 OK\r\n\r\n" + pages[i].served, pages[i].jobUrl,
                                                 QString(), pages[i].charset);
        const QList<QByteArray> list = taken.toList();
        const std::vector<QByteArray> mine(list.begin(), list.end());
        const std::vector<QByteArray> expected = html5libResultLinks(theirs[i], pages[i]);
        if (mine == expected) {
            ++same;
            continue;
        }
        if (reported-- <= 0)
            continue;
        std::size_t n = 0;
        while (n < mine.size() && n < expected.size() && mine[n] == expected[n])
            ++n;
        std::printf("%s: result link %zu differs\n    ours:     %s\n    html5lib: %s\n", qPrintable(pages[i].name),
                    n + 1, n < mine.size() ? mine[n].left(400).constData() : "(end)",
                    n < expected.size() ? expected[n].left(400).constData() : "(end)");
    }
    std::printf("result links: %d of %zu pages agree with html5lib\n", same, pages.size());
    return same;
}

// The reading of every row without a result rule, on real pages in their own character sets and
// on generated pages in UTF-8 and in Windows-1252, where references, NULs and bytes beyond ASCII
// meet in one href.
TEST(ResultLinksDifferential, PagesGiveTheResultLinksOfHtml5libsLinks)
{
    const std::vector<Page> real = serpPages();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(resultLinksAgreeing(real), int(real.size()));
    const std::vector<Page> generated = generatedPages(200, 4711);
    EXPECT_EQ(resultLinksAgreeing(generated), int(generated.size()));
    const std::vector<Page> codePage = inWindows1252(generated);
    EXPECT_EQ(resultLinksAgreeing(codePage), int(codePage.size()));
}

} // namespace
