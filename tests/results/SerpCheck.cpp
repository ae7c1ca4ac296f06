// zlv-serp-check: reads the result pages of a folder of them through the built-in result
// rules, as a row of the page's host reads them in a run, and tells per engine how far its places, counts and verdicts
// agree with the expected results of the folder's manifest.json.
//
//   zlv-serp-check <folder> [-v | --verbose ENGINE]
//
// -v names every page that disagrees; --verbose ENGINE lists, for that engine's pages that
// disagree, our results beside the expected ones.
//
//   zlv-serp-check --links <page>
//
// Every link of one page with its ancestors, to see the markup a rule has to tell apart.
//
// Places: for each sampled address of a page, the place of the first organic result whose host
// is that address against the expected place. Counts: the page's organic count against the
// expected one. Verdicts: a page flagged "peer found no results" must be read as having no
// results or as a block, every other page as having results.
#include "results/PageLinks.h"
#include "results/ResultRules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

struct Tally {
    int pages = 0;
    int places = 0;
    int placesRight = 0;
    int countsRight = 0;
    int verdictsRight = 0;
};

const char *verdictName(ResultPage::Verdict v)
{
    switch (v) {
    case ResultPage::Verdict::Results:
        return "results";
    case ResultPage::Verdict::NoResults:
        return "no results";
    case ResultPage::Verdict::Blocked:
        return "blocked";
    case ResultPage::Verdict::UnknownLayout:
        return "unknown layout";
    }
    return "?";
}

double share(int right, int all)
{
    return all == 0 ? 100.0 : 100.0 * right / all;
}

int printLinks(const char *fileName)
{
    QFile file(QString::fromLocal8Bit(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", fileName);
        return 2;
    }
    const QByteArray page = file.readAll();
    PageLinks reader;
    const PageLinks::FoundLink found = [](const ElementStack::Element &link,
                                          const std::vector<const ElementStack::Element *> &ancestors) {
        std::string_view href;
        if (!link.href(href))
            return;
        std::string chain;
        for (const ElementStack::Element *e : ancestors) {
            chain += ' ';
            chain += e->tag;
            if (e->hasId)
                chain += '#' + e->id;
            if (e->hasClass)
                chain += '.' + e->classes;
        }
        std::printf("%.*s\n   a.%s <-%s\n", int(href.size()), href.data(), link.classes.c_str(), chain.c_str());
    };
    reader.read(std::string_view(page.constData(), std::size_t(page.size())), found);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--links")
        return printLinks(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zlv-serp-check <folder of result pages> [-v | --verbose ENGINE]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
    const std::string verboseEngine = argc > 3 && std::string(argv[2]) == "--verbose" ? argv[3] : "";
    QFile manifestFile(folder + QStringLiteral("/manifest.json"));
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(manifestFile.fileName()));
        return 2;
    }
    const QJsonArray pages = QJsonDocument::fromJson(manifestFile.readAll()).array();
    std::map<std::string, Tally> tallies;
    for (const QJsonValue &v : pages) {
        const QJsonObject page = v.toObject();
        const std::string engine = page.value(QStringLiteral("engine")).toString().toStdString();
        const QString fileName = page.value(QStringLiteral("file")).toString();
        QFile file(folder + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        const QByteArray raw = file.readAll();
        QByteArray utf8 = raw;
        const QString charset = page.value(QStringLiteral("charset")).toString();
        if (charset.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0) {
            QStringDecoder decode(charset.toLatin1().constData());
            if (!decode.isValid()) {
                std::fprintf(stderr, "unknown charset %s\n", qPrintable(charset));
                return 2;
            }
            utf8 = QString(decode(raw)).toUtf8();
        }
        const std::string jobUrl = page.value(QStringLiteral("job_url")).toString().toStdString();
        const std::string host = page.value(QStringLiteral("engine_host")).toString().toStdString();
        // The rule a row of that host is read with in a run.
        const std::optional<ResultRule> rule = rowRule(host, "", "", "");
        Tally &t = tallies[engine];
        ++t.pages;
        ResultPage read;
        if (rule)
            read = readResults(std::string_view(utf8.constData(), std::size_t(utf8.size())), jobUrl, *rule);
        else
            read.verdict = ResultPage::Verdict::UnknownLayout;

        const bool noneExpected =
            page.value(QStringLiteral("flags")).toArray().contains(QStringLiteral("peer found no results"));
        const bool verdictRight = noneExpected ? (read.verdict == ResultPage::Verdict::NoResults
                                                  || read.verdict == ResultPage::Verdict::Blocked)
                                               : read.verdict == ResultPage::Verdict::Results;
        t.verdictsRight += verdictRight ? 1 : 0;
        const int expectedCount = page.value(QStringLiteral("peer_organic_count")).toInt();
        const bool countRight = int(read.targets.size()) == expectedCount;
        t.countsRight += countRight ? 1 : 0;
        int pagePlaces = 0;
        int pagePlacesRight = 0;
        for (const QJsonValue &s : page.value(QStringLiteral("sampled_addresses")).toArray()) {
            const std::string address = s.toObject().value(QStringLiteral("address")).toString().toStdString();
            const int expected = s.toObject().value(QStringLiteral("peer_place")).toInt();
            int place = 0;
            for (std::size_t i = 0; i < read.targets.size(); ++i)
                if (Unwrap::hostOf(read.targets[i]) == address) {
                    place = int(i) + 1;
                    break;
                }
            ++pagePlaces;
            pagePlacesRight += place == expected ? 1 : 0;
        }
        t.places += pagePlaces;
        t.placesRight += pagePlacesRight;
        if (verbose && (!verdictRight || !countRight || pagePlaces != pagePlacesRight)) {
            std::printf("  %s: %s, %zu of %d results, places %d/%d\n", qPrintable(fileName), verdictName(read.verdict),
                        read.targets.size(), expectedCount, pagePlacesRight, pagePlaces);
        }
        if (engine == verboseEngine && (!verdictRight || !countRight || pagePlaces != pagePlacesRight)) {
            std::printf("%s: %s, %zu of %d results, places %d/%d%s\n", qPrintable(fileName), verdictName(read.verdict),
                        read.targets.size(), expectedCount, pagePlacesRight, pagePlaces,
                        noneExpected ? " (expected: none)" : "");
            const QJsonArray expected = page.value(QStringLiteral("peer_organic")).toArray();
            const std::size_t rows = std::max(read.targets.size(), std::size_t(expected.size()));
            for (std::size_t i = 0; i < rows; ++i) {
                const std::string ours = i < read.targets.size() ? std::string(read.targets[i]) : "-";
                const std::string theirs =
                    i < std::size_t(expected.size())
                        ? expected[qsizetype(i)].toObject().value(QStringLiteral("target")).toString().toStdString()
                        : "-";
                std::printf("  %2zu %s %-70.70s | %.70s\n", i + 1, ours == theirs ? " " : "*", ours.c_str(),
                            theirs.c_str());
            }
        }
    }
    Tally all;
    std::printf("%-12s %5s %16s %16s %16s\n", "engine", "pages", "places", "counts", "verdicts");
    const auto line = [](const char *name, const Tally &t) {
        std::printf("%-12s %5d %7d/%-3d %3.0f%% %7d/%-3d %3.0f%% %7d/%-3d %3.0f%%\n", name, t.pages, t.placesRight,
                    t.places, share(t.placesRight, t.places), t.countsRight, t.pages, share(t.countsRight, t.pages),
                    t.verdictsRight, t.pages, share(t.verdictsRight, t.pages));
    };
    for (const auto &[engine, t] : tallies) {
        line(engine.c_str(), t);
        all.pages += t.pages;
        all.places += t.places;
        all.placesRight += t.placesRight;
        all.countsRight += t.countsRight;
        all.verdictsRight += t.verdictsRight;
    }
    line("total", all);
    return 0;
}
