// The reader against html5lib (Debian's python3-html5lib), the HTML5 parser the reader is
// measured by: token for token, and link for link with each link's ancestors, on the real result
// pages beside the project and on generated and mutated pages.
#include "ReaderText.h"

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
        const QString charset = entry.toObject().value(QStringLiteral("charset")).toString().toLower();
        QFile f(folder.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << qPrintable(file);
            continue;
        }
        const QByteArray bytes = f.readAll();
        if (charset == QLatin1String("utf-8")) {
            pages.push_back({file, asUtf8(bytes)});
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
            pages.push_back({file, utf8.toStdString()});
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
        pages.push_back({QStringLiteral("generated page %1").arg(i), asUtf8(QByteArray::fromStdString(page))});
    }
    return pages;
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

} // namespace
