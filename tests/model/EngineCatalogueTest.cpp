#include "model/EngineCatalogue.h"
#include "model/RunState.h"

#include <gtest/gtest.h>

namespace {

// One expected address, keyed by engine 1 to 8 and page 1 to 5. The rows are written out in full
// because the pages of an engine don't follow one formula: engine 6 has pn=57552 on pages 2 and 3
// but pn=55271 on pages 4 and 5, and engine 8 lengthens its offset by four digits a page, from
// 0023 to 00230018.
struct TemplateRow {
    int engine;
    // Column 1 of EngineTable holds the name, so page p sits in column p + 1: page 1 in column 2,
    // page 5 in column 6.
    int page;
    const char *path;
};

// clang-format off
const TemplateRow kTemplates[] = {
    {1, 1, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de"},
    {1, 2, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=10"},
    {1, 3, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=20"},
    {1, 4, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=30"},
    {1, 5, "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=40"},
    {2, 1, "/search?q=##query##&hl=de&csr="},
    {2, 2, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=10&sa=N"},
    {2, 3, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=20&sa=N"},
    {2, 4, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=30&sa=N"},
    {2, 5, "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=40&sa=N"},
    {3, 1, "/fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=##query##&submit2=suchen&what=german_web"},
    {3, 2, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=11&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {3, 3, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=21&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {3, 4, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=31&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {3, 5, "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=41&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"},
    {4, 1, "/seek/s.cgi?qt=##query##&sv=IS&col=all"},
    {4, 2, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=11&rf=0&fs="},
    {4, 3, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=21&rf=0&fs="},
    {4, 4, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=31&rf=0&fs="},
    {4, 5, "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=41&rf=0&fs="},
    {5, 1, "/search.gw?lang=de&look=excite_de&search=##query##&c=web.de"},
    {5, 2, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=10"},
    {5, 3, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=20"},
    {5, 4, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=30"},
    {5, 5, "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=40"},
    {6, 1, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr"},
    {6, 2, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=57552&d1=0&pag=1&maxhits=10&cn=0"},
    {6, 3, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=57552&d1=0&pag=2&maxhits=10&cn=0"},
    {6, 4, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=55271&d1=0&pag=3&maxhits=10&cn=0"},
    {6, 5, "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=55271&d1=0&pag=4&maxhits=10&cn=0"},
    {7, 1, "/result.html?query=##query##&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s"},
    {7, 2, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=10"},
    {7, 3, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=20"},
    {7, 4, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=30"},
    {7, 5, "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=40"},
    {8, 1, "/index.cfm?q=##query##&country=de"},
    {8, 2, "/index.cfm?country=de&lang=de&q=##query##&offset=0023"},
    {8, 3, "/index.cfm?country=de&lang=de&q=##query##&offset=00230018"},
    {8, 4, "/index.cfm?country=de&lang=de&q=##query##&offset=002300180014"},
    {8, 5, "/index.cfm?country=de&lang=de&q=##query##&offset=0023001800140016"},
};
// clang-format on

const char *const kHosts[] = {nullptr,           "www.altavista.de", "www.google.de",
                              "www.fireball.de", "www.infoseek.de",  "www.excite.de",
                              "www.lycos.de",    "www.hotbot.de",    "www.abacho.de"};
// Runs parallel to kHosts. The nullptr at index 0 lets the engine number serve as the index, so
// loops over either table must start at 1.
const char *const kNames[] = {nullptr,     "Altavista.de", "Google.de",      "Fireball.de", "Infoseek.de",
                              "Excite.de", "Lycos.de",     "Hotbot deutsch", "Abacho"};

TEST(EngineCatalogue, HoldsEveryNameAndTemplateExactly)
{
    RunState state;
    // Planted in a row past the eight engines, so that the emptiness check at the end fails if the
    // fill leaves old content there.
    state.EngineTable[9][3] = QStringLiteral("stale");
    FillEngineCatalogue(state);
    for (const TemplateRow &row : kTemplates) {
        EXPECT_EQ(state.EngineTable[row.engine][row.page + 1],
                  QStringLiteral("http://") + QString::fromLatin1(kHosts[row.engine]) + QString::fromLatin1(row.path))
            << "engine " << row.engine << " page " << row.page;
    }
    for (int e = 1; e <= 8; ++e) {
        EXPECT_EQ(state.EngineTable[e][1], QString::fromLatin1(kNames[e]));
        EXPECT_EQ(state.EngineHost[e], QString::fromLatin1(kHosts[e]));
        // The check boxes show the same names.
        EXPECT_EQ(builtInEngineName(e), QString::fromLatin1(kNames[e]));
    }
    // Rows 9 to 12 have no built-in engine and must come out empty in every column from 0 to 6,
    // the planted text in row 9 included.
    for (int e = 9; e <= 12; ++e) {
        for (int r = 0; r <= 6; ++r)
            EXPECT_TRUE(state.EngineTable[e][r].isEmpty());
    }
}

TEST(EngineCatalogue, BuiltInRowsAreTheCatalogueOfEveryStartWithoutAFile)
{
    RunState filled;
    FillEngineCatalogue(filled);
    const EngineDefinitions builtIn = builtInEngines();
    for (int e = 1; e <= 8; ++e) {
        // Engine 1 is element 0 here but row 1 in the state.
        const EngineDefinition &engine = builtIn[size_t(e - 1)];
        EXPECT_EQ(engine.name, QString::fromLatin1(kNames[e]));
        // As the term always went: its letters left for the code page at the socket.
        EXPECT_EQ(engine.charset, TermCharset::CodePageText);
        EXPECT_EQ(filled.EngineCharset[e], TermCharset::CodePageText);
        for (int p = 1; p <= 5; ++p)
            EXPECT_EQ(engine.pages[size_t(p - 1)], filled.EngineTable[e][p + 1]);
    }
}

TEST(EngineCatalogue, TakesGivenRowsAndGivesThemBack)
{
    EngineDefinitions rows = builtInEngines();
    rows[2].name = QStringLiteral(u"Dritte Suche für Gärten");
    rows[2].charset = TermCharset::Utf8;
    for (int p = 1; p <= 5; ++p)
        rows[2].pages[size_t(p - 1)] = QStringLiteral("https://drei.example:8443/s?q=##query##&p=%1").arg(p);
    rows[7].charset = TermCharset::Windows1252;
    rows[4].pages[0] = QStringLiteral("https://fuenf.example:8443?q=##query##");

    RunState state;
    state.EngineTable[10][1] = QStringLiteral("stale");
    FillEngineCatalogue(state, rows);
    EXPECT_EQ(state.EngineTable[3][1], QStringLiteral(u"Dritte Suche für Gärten"));
    EXPECT_EQ(state.EngineTable[3][2], QStringLiteral("https://drei.example:8443/s?q=##query##&p=1"));
    EXPECT_EQ(state.EngineTable[3][6], QStringLiteral("https://drei.example:8443/s?q=##query##&p=5"));
    EXPECT_EQ(state.EngineHost[3], QStringLiteral("drei.example:8443"));
    EXPECT_EQ(state.EngineCharset[3], TermCharset::Utf8);
    EXPECT_EQ(state.EngineCharset[8], TermCharset::Windows1252);
    EXPECT_EQ(state.EngineHost[2], QStringLiteral("www.google.de"));
    // The host ends where the query begins, as where the path begins.
    EXPECT_EQ(state.EngineHost[5], QStringLiteral("fuenf.example:8443"));
    EXPECT_TRUE(state.EngineTable[10][1].isEmpty());

    const EngineDefinitions back = catalogueEngines(state);
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(back[size_t(e)].name, rows[size_t(e)].name);
        EXPECT_EQ(back[size_t(e)].charset, rows[size_t(e)].charset);
        EXPECT_EQ(back[size_t(e)].pages, rows[size_t(e)].pages);
    }
}

// The dialog and the file show a built-in row as Windows-1252; given back unchanged so, it is
// the built-in row again, and only then.
TEST(EngineCatalogue, ARowGivenBackAsBuiltInUnderWindows1252IsTheBuiltInRow)
{
    EngineDefinitions rows = builtInEngines();
    for (EngineDefinition &row : rows)
        row.charset = TermCharset::Windows1252;
    rows[1].name = QStringLiteral("Google");     // renamed
    rows[2].pages[4] += QStringLiteral("&x=1");  // one address changed
    rows[3].charset = TermCharset::Utf8;         // another character set
    rows[4].pages[0] = rows[5].pages[0];         // another row's address
    rows[6].charset = TermCharset::CodePageText; // already the built-in way
    const EngineDefinitions kept = withBuiltInWayKept(rows);
    const TermCharset expected[] = {TermCharset::CodePageText, TermCharset::Windows1252, TermCharset::Windows1252,
                                    TermCharset::Utf8,         TermCharset::Windows1252, TermCharset::CodePageText,
                                    TermCharset::CodePageText, TermCharset::CodePageText};
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(kept[size_t(e)].charset, expected[e]) << e + 1;
        EXPECT_EQ(kept[size_t(e)].name, rows[size_t(e)].name);
        EXPECT_EQ(kept[size_t(e)].pages, rows[size_t(e)].pages);
    }
}

} // namespace
