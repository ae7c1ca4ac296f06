#include "model/EngineCatalogue.h"

#include "model/RunState.h"

namespace {

// One constant row, kept as pointers to string literals; QStrings are made only when a caller
// asks. Its position in kEngines is the engine number less one, so reordering rows renumbers the
// engines.
struct EngineEntry {
    const char *name;
    const char *host;
    // Path and query of result pages 1..5, each starting with "/" because the host is put directly
    // before it. A shorter list would leave null pointers, which become empty strings, so that
    // page's address would be the bare host.
    std::array<const char *, kMaxPages> paths;
};

// clang-format off
const std::array<EngineEntry, kEngineCount> kEngines = {{
    {"Altavista.de", "www.altavista.de",
     {"/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de",
      "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=10",
      "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=20",
      "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=30",
      "/cgi-bin/query?aveenc=1&pg=q&sc=on&q=##query##&kl=XX&what=de&stq=40"}},
    {"Google.de", "www.google.de",
     {"/search?q=##query##&hl=de&csr=",
      "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=10&sa=N",
      "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=20&sa=N",
      "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=30&sa=N",
      "/search?q=##query##&hl=de&lr=&csr=&safe=off&start=40&sa=N"}},
    {"Fireball.de", "www.fireball.de",
     {"/fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=##query##&submit2=suchen&what=german_web",
      "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=11&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle",
      "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=21&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle",
      "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=31&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle",
      "/fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=##query##&stq=41&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle"}},
    {"Infoseek.de", "www.infoseek.de",
     {"/seek/s.cgi?qt=##query##&sv=IS&col=all",
      "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=11&rf=0&fs=",
      "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=21&rf=0&fs=",
      "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=31&rf=0&fs=",
      "/seek/s.cgi?sv=IS&col=all&qt=##query##&nh=10&st=41&rf=0&fs="}},
    {"Excite.de", "www.excite.de",
     {"/search.gw?lang=de&look=excite_de&search=##query##&c=web.de",
      "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=10",
      "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=20",
      "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=30",
      "/search.gw?lang=de&look=excite%5Fde&search=##query##&c=web.de&start=40"}},
    {"Lycos.de", "www.lycos.de",
     {"/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr",
      "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=57552&d1=0&pag=1&maxhits=10&cn=0",
      "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=57552&d1=0&pag=2&maxhits=10&cn=0",
      "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=55271&d1=0&pag=3&maxhits=10&cn=0",
      "/cgi-bin/pursuit?matchmode=and&mtemp=main&etemp=error&query=##query##&cat=de_spkr&npl1=pq&sn=0&seed=0&s1=0&c1=3&p1=10&pn=55271&d1=0&pag=4&maxhits=10&cn=0"}},
    {"Hotbot deutsch", "www.hotbot.de",
     {"/result.html?query=##query##&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s",
      "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=10",
      "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=20",
      "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=30",
      "/result.html?query=##query##&numresults=10&fields=url%2C%20title%2C%20score%2C%20abstract%2C%20size%2C%20date&pure_query=##query##&languagefield_2=any&language_save=any&bool=all&z=1111121111111111211&languagefield=any&numresult_field=10&description_field=full&uk=ww&hs=s&firstresult=40"}},
    {"Abacho", "www.abacho.de",
     {"/index.cfm?q=##query##&country=de",
      "/index.cfm?country=de&lang=de&q=##query##&offset=0023",
      "/index.cfm?country=de&lang=de&q=##query##&offset=00230018",
      "/index.cfm?country=de&lang=de&q=##query##&offset=002300180014",
      "/index.cfm?country=de&lang=de&q=##query##&offset=0023001800140016"}},
}};
// clang-format on

// The text between the scheme and the first "/", "?" or "#" after it, where an address's
// host and port end.
QString hostOf(const QString &address)
{
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = start;
    while (end < address.size() && address[end] != QLatin1Char('/') && address[end] != QLatin1Char('?')
           && address[end] != QLatin1Char('#'))
        ++end;
    return address.mid(start, end - start);
}

} // namespace

// Builds a fresh set on each call, so a caller may change its copy without touching the built-in
// table.
EngineDefinitions builtInEngines()
{
    EngineDefinitions engines;
    for (int e = 1; e <= kEngineCount; ++e) {
        const EngineEntry &entry = kEngines[size_t(e - 1)];
        EngineDefinition &engine = engines[size_t(e - 1)];
        engine.name = QString::fromLatin1(entry.name);
        // Every built-in engine gets the same charset; the table has no column for it.
        engine.charset = TermCharset::CodePageText;
        // Each page gets the full address, with "##query##" still in it. Engine 2, page 3 reads
        // kEngines[1].paths[2], the one with start=20.
        for (int p = 1; p <= kMaxPages; ++p)
            engine.pages[size_t(p - 1)] = QStringLiteral("http://") + QString::fromLatin1(entry.host)
                                          + QString::fromLatin1(entry.paths[size_t(p - 1)]);
    }
    return engines;
}

EngineDefinitions withBuiltInWayKept(EngineDefinitions engines)
{
    const EngineDefinitions builtIn = builtInEngines();
    for (std::size_t e = 0; e < engines.size(); ++e) {
        EngineDefinition &engine = engines[e];
        if (engine.charset == TermCharset::Windows1252 && engine.name == builtIn[e].name
            && engine.pages == builtIn[e].pages)
            engine.charset = builtIn[e].charset;
    }
    return engines;
}

// The number is not checked: e must be 1..8, since 0 would wrap to a huge index.
QString builtInEngineName(int e)
{
    return QString::fromLatin1(kEngines[size_t(e - 1)].name);
}

namespace {

void fill(RunState &state, const EngineDefinitions &engines, bool ruled)
{
    for (int e = 1; e <= kEngineCount; ++e) {
        const EngineDefinition &engine = engines[size_t(e - 1)];
        auto &row = state.EngineTable[e];
        row[1] = engine.name;
        for (int p = 1; p <= kMaxPages; ++p)
            row[p + 1] = engine.pages[size_t(p - 1)];
        state.EngineHost[e] = hostOf(engine.pages[0]);
        state.EngineCharset[e] = engine.charset;
        state.EngineRuled[e] = ruled && !engine.pages[0].isEmpty();
        state.EngineRule[e] = engine.rule;
    }
    for (int e = 9; e <= 12; ++e) {
        for (int r = 1; r <= 6; ++r)
            state.EngineTable[e][r].clear();
        state.EngineRuled[e] = false;
        state.EngineRule[e] = EngineRuleText();
    }
}

} // namespace

void FillEngineCatalogue(RunState &state)
{
    fill(state, builtInEngines(), false);
}

void FillEngineCatalogue(RunState &state, const EngineDefinitions &engines)
{
    fill(state, engines, true);
}

EngineDefinitions catalogueEngines(const RunState &state)
{
    EngineDefinitions engines;
    for (int e = 1; e <= kEngineCount; ++e) {
        EngineDefinition &engine = engines[size_t(e - 1)];
        engine.name = state.EngineTable[e][1];
        engine.charset = state.EngineCharset[e];
        for (int p = 1; p <= kMaxPages; ++p)
            engine.pages[size_t(p - 1)] = state.EngineTable[e][p + 1];
        engine.rule = state.EngineRule[e];
    }
    return engines;
}
