#include "run/GridPainter.h"

#include "fetch/HttpBody.h"
#include "fetch/HttpStatus.h"
#include "results/AddressMatch.h"
#include "results/ResultsText.h"
#include "run/CellText.h"
#include "run/RowRules.h"
#include "system/ByteSearch.h"
#include "system/CodePage.h"
#include "system/GridCells.h"

void GridPainter::useAddress(const QString &address, AddressScope scope)
{
    if (addressKnown && address == lastAddress && scope == wanted.scope)
        return;
    lastAddress = address;
    addressKnown = true;
    wanted = AddressMatch::wanted(address.toUtf8().toStdString(), scope);
    // Answers are held as the received bytes, and their links in the same character set: the
    // address is compared in the bytes of each engine's own.
    addressEncodable = CodePage::canEncode(address);
    addressBytes = CodePage::fromUnicode(address);
    addressUtf8 = address.toUtf8();
    for (Verdict &verdict : verdicts) {
        verdict.foundKnown = false;
        verdict.matchKnown = false;
        verdict.outsideKnown = false;
    }
}

const QByteArray *GridPainter::addressFor(const RunState &state, int job) const
{
    if (state.EngineCharset[size_t(state.JobEngine[job])] == TermCharset::Utf8)
        return &addressUtf8;
    return addressEncodable ? &addressBytes : nullptr;
}

namespace {

// The index of the first of links that is the wanted address; -1 for none.
int firstMatching(const LinkList &links, const AddressMatch::Wanted &wanted)
{
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QByteArrayView link = links.at(i);
        if (AddressMatch::matches(wanted, std::string_view(link.data(), size_t(link.size()))))
            return int(i);
    }
    return -1;
}

} // namespace

int GridPainter::matchFor(const RunState &state, int job)
{
    Verdict &verdict = verdicts[job];
    if (!verdict.matchKnown) {
        const LinkList *links = state.jobLinks(job);
        if (links == nullptr)
            return -1;
        if (state.jobRuled(job)) {
            verdict.match = firstMatching(*links, wanted);
        } else {
            const QByteArray *address = addressFor(state, job);
            verdict.match = address != nullptr ? links->firstContaining(*address) : -1;
        }
        verdict.matchKnown = true;
    }
    return verdict.match;
}

bool GridPainter::bytesHold(const RunState &state, int job)
{
    Verdict &verdict = verdicts[job];
    if (!verdict.foundKnown) {
        // A chunk's size line may stand inside the address, so a chunked body is searched
        // without them too.
        const QByteArray &result = state.JobResult(job);
        const QByteArray *wantedBytes = addressFor(state, job);
        verdict.found =
            wantedBytes != nullptr
            && (ByteSearch::contains(result, *wantedBytes)
                || (verdict.chunkedBody >= 0
                    && HttpBody::dechunkedContains(QByteArrayView(result).sliced(verdict.chunkedBody), *wantedBytes)));
        verdict.foundKnown = true;
    }
    return verdict.found;
}

bool GridPainter::outsideFor(const RunState &state, int job)
{
    Verdict &verdict = verdicts[job];
    if (!verdict.outsideKnown) {
        const LinkList *others = state.jobOtherLinks(job);
        verdict.outside = (others != nullptr && firstMatching(*others, wanted) >= 0) || bytesHold(state, job);
        verdict.outsideKnown = true;
    }
    return verdict.outside;
}

GridPainter::Shown GridPainter::shownFor(const RunState &state, int job, const QString &address)
{
    useAddress(address, state.MatchScope);
    const QByteArray &result = state.JobResult(job);
    if (result.isEmpty())
        return Shown::NotRequested;
    if (result == JobMarker::Waiting)
        return state.RunEnded ? Shown::Unfinished : Shown::Loading;
    if (result == JobMarker::Timeout)
        return Shown::Failed;
    // The proxy's page for a refused tunnel is kept for the user, but it is no result page.
    if (state.jobFailure(job) == JobFailure::TunnelRefused)
        return Shown::Failed;

    Verdict &verdict = verdicts[job];
    const std::uint64_t version = state.jobResultVersion(job);
    if (!verdict.statusKnown || verdict.version != version) {
        verdict = Verdict{};
        verdict.version = version;
        verdict.statusKnown = true;
        // "100 Continue" and its kind only say that the answer is on its way.
        const std::optional<HttpStatus::StatusLine> status = HttpStatus::finalStatus(result);
        if (status && HttpStatus::isError(status->code))
            verdict.errorText = CellText::httpError(status->code, CodePage::toUnicode(status->text));
        verdict.chunkedBody = HttpBody::chunkedBodyStart(result);
    }
    // The page of a failed server or proxy is no result page, whatever it names.
    if (!verdict.errorText.isEmpty())
        return Shown::Failed;
    if (state.jobRuled(job)) {
        // Only the rule's results count: the address in the page's bytes may be an ad's.
        if (state.jobLinks(job) == nullptr)
            return Shown::NotFound;
        if (state.jobVerdict(job) == PageVerdict::Blocked)
            return Shown::Failed;
        return matchFor(state, job) >= 0 ? Shown::Found : Shown::NotFound;
    }
    if (bytesHold(state, job))
        return Shown::Found;
    // A result link may hold the address where the page's bytes do not: the reader has
    // decoded its entities and its redirect's target, and resolved a link without a scheme.
    return matchFor(state, job) >= 0 ? Shown::Found : Shown::NotFound;
}

std::uint32_t GridPainter::colorOf(Shown shown)
{
    switch (shown) {
    case Shown::NotRequested:
        return CellColor::White;
    case Shown::Loading:
    case Shown::Unfinished:
        return CellColor::Yellow;
    case Shown::Failed:
        return CellColor::Red;
    case Shown::Found:
        return CellColor::Green;
    case Shown::NotFound:
        return CellColor::Grey;
    }
    return CellColor::White;
}

// Returns a reference, so the empty mark has to be a static that outlives the call.
const QString &GridPainter::symbolOf(Shown shown)
{
    static const QString none;
    switch (shown) {
    case Shown::NotRequested:
        break;
    case Shown::Loading:
    case Shown::Unfinished:
        return CellText::LoadingMark;
    case Shown::Failed:
        return CellText::FailedMark;
    case Shown::Found:
        return CellText::FoundMark;
    case Shown::NotFound:
        return CellText::NotFoundMark;
    }
    return none;
}

// Gives "server:port" when every job failed with the timeout marker and for the same reason as job
// 1, otherwise an empty string. One job that is still waiting, was answered or failed differently
// is enough to clear the proxy: with 19 of 20 jobs refused and one loading, the result is empty.
QString GridPainter::proxyAtFault(const RunState &state)
{
    if (state.ProxyServer.isEmpty() || state.JobCount < 1)
        return QString();
    const JobFailure first = state.jobFailure(1);
    // A port that is no port names the proxy's port already; a certificate is the engine's.
    if (first == JobFailure::ProxyPortInvalid || first == JobFailure::TlsFailed)
        return QString();
    for (int j = 1; j <= state.JobCount; ++j) {
        if (state.JobResult(j) != JobMarker::Timeout || state.jobFailure(j) != first)
            return QString();
    }
    return state.ProxyServer + QLatin1Char(':') + state.ProxyPort;
}

QString GridPainter::whatFor(const RunState &state, int job, Shown shown) const
{
    switch (shown) {
    case Shown::NotRequested:
        return CellText::NotRequested;
    case Shown::Loading:
        return CellText::Loading;
    case Shown::Unfinished:
        return CellText::Unfinished;
    case Shown::Found:
        return CellText::Found;
    case Shown::NotFound:
        return CellText::NotFound;
    case Shown::Failed:
        break;
    }
    // The engine's certificate and its tunnel's refusal say where they come from themselves.
    if (state.jobFailure(job) == JobFailure::TlsFailed)
        return CellText::tls(state.jobTlsFailure(job));
    if (state.jobFailure(job) == JobFailure::TunnelRefused) {
        const auto status = HttpStatus::finalStatus(state.JobResult(job));
        return CellText::tunnelRefused(status ? CellText::httpError(status->code, CodePage::toUnicode(status->text))
                                              : QString());
    }
    if (state.JobResult(job) == JobMarker::Timeout) {
        const QString reason = CellText::failure(state.jobFailure(job), state.SockTimeOut);
        return faultyProxy.isEmpty() ? reason : CellText::throughProxy(state.ProxyServer, state.ProxyPort, reason);
    }
    if (verdicts[job].errorText.isEmpty() && state.jobRuled(job))
        return CellText::Blocked;
    return verdicts[job].errorText;
}

// Adds up the links on the same engine's lower pages, or gives -1 as soon as one of those pages
// has no link list or is red. With no lower page the sum is 0, so the overall place equals the
// place on the page. Calling shownFor() with lastAddress leaves the current address and its cached
// verdicts in force.
int GridPainter::linksBefore(const RunState &state, int job)
{
    int before = 0;
    for (int j = 1; j <= state.JobCount; ++j) {
        if (state.JobEngine[j] != state.JobEngine[job] || state.JobPage[j] >= state.JobPage[job])
            continue;
        // A red page (no answer, or an error answer) may have held results that were never
        // seen: the place among the engine's pages is then not known.
        const LinkList *links = state.jobLinks(j);
        if (links == nullptr || shownFor(state, j, lastAddress) == Shown::Failed)
            return -1;
        before += int(links->size());
    }
    return before;
}

GridPainter::LinkView GridPainter::linkViewFor(const RunState &state, int job, Shown shown)
{
    LinkView view;
    const LinkList *links = state.jobLinks(job);
    if (shown != Shown::Found && shown != Shown::NotFound)
        return view;
    if (links == nullptr) {
        view.unread = state.jobLinksUnread(job);
        return view;
    }
    view.known = true;
    view.count = int(links->size());
    if (state.jobRuled(job)) {
        view.ruled = true;
        view.verdict = state.jobVerdict(job);
        view.outside = shown == Shown::NotFound && view.verdict == PageVerdict::Results && outsideFor(state, job);
    }
    if (shown == Shown::Found) {
        view.match = matchFor(state, job);
        const int before = view.match >= 0 ? linksBefore(state, job) : -1;
        view.overall = before >= 0 ? before + view.match + 1 : 0;
    }
    return view;
}

QString GridPainter::ruledReason(const LinkView &links)
{
    switch (links.verdict) {
    case PageVerdict::NoResults:
        return CellText::NoResultsForTerm;
    case PageVerdict::UnknownLayout:
        return QString::fromStdString(ResultsText::UnknownLayout);
    case PageVerdict::Results:
        return links.outside ? CellText::OnlyOutsideResults : QString();
    case PageVerdict::Blocked:
        break;
    }
    return QString();
}

QString GridPainter::linkText(const RunState &state, int job, int index)
{
    // The link in the page's own character set, as it stands there.
    const QByteArrayView link = state.jobLinks(job)->at(index);
    // The results a rule read are UTF-8 whatever the page's character set.
    const bool utf8 = state.jobRuled(job) || state.EngineCharset[size_t(state.JobEngine[job])] == TermCharset::Utf8;
    return utf8 ? QString::fromUtf8(link) : CodePage::toUnicode(link.toByteArray());
}

QString GridPainter::wordsFor(const RunState &state, int job, Shown shown, const QString &what, const LinkView &links)
{
    QString words = pageWordsFor(state, job, shown, what, links);
    // Every cell of the run's row: each of its requests carried the term with those letters lost.
    const QStringList &unsent = state.EngineUnsent[size_t(state.JobEngine[job])];
    if (shown != Shown::NotRequested && !unsent.isEmpty())
        words += QLatin1Char('\n') + CellText::unsentLetters(unsent);
    return words;
}

QString GridPainter::pageWordsFor(const RunState &state, int job, Shown shown, const QString &what,
                                  const LinkView &links)
{
    const QString &engine = state.EngineTable[size_t(state.JobEngine[job])][1];
    const int page = state.JobPage[job];
    if (links.unread)
        return CellText::cell(engine, page, what, CellText::LinksUnread);
    if (!links.known)
        return CellText::cell(engine, page, what);
    if (links.ruled && shown == Shown::NotFound) {
        const QString why = ruledReason(links);
        if (links.outside)
            return CellText::cell(engine, page, why, CellText::linksOnPage(links.count));
        if (!why.isEmpty())
            return CellText::cell(engine, page, why);
    }
    if (links.count == 0 && shown == Shown::NotFound)
        return CellText::cell(engine, page, what, CellText::NoResultLinks);
    QString said = what;
    if (shown == Shown::Found) {
        if (links.match < 0) {
            said = CellText::FoundOutsideLinks;
        } else {
            said = CellText::foundAt(links.match + 1, links.overall, linkText(state, job, links.match));
        }
    }
    return CellText::cell(engine, page, said, CellText::linksOnPage(links.count));
}

const QString &GridPainter::tipFor(const RunState &state, int job, Shown shown)
{
    Tip &tip = tips[job];
    const QString &engine = state.EngineTable[size_t(state.JobEngine[job])][1];
    const int page = state.JobPage[job];
    const LinkView links = linkViewFor(state, job, shown);
    const QStringList &unsent = state.EngineUnsent[size_t(state.JobEngine[job])];
    if (!tip.valid || tip.version != state.jobResultVersion(job) || tip.failure != state.jobFailure(job)
        || tip.sockTimeOut != state.SockTimeOut || tip.shown != shown || tip.page != page || tip.engine != engine
        || tip.proxy != faultyProxy || tip.links.known != links.known || tip.links.unread != links.unread
        || tip.links.count != links.count || tip.links.match != links.match || tip.links.overall != links.overall
        || tip.links.ruled != links.ruled || tip.links.verdict != links.verdict || tip.links.outside != links.outside
        || tip.unsent != unsent) {
        tip.valid = true;
        tip.version = state.jobResultVersion(job);
        tip.failure = state.jobFailure(job);
        tip.sockTimeOut = state.SockTimeOut;
        tip.shown = shown;
        tip.links = links;
        tip.page = page;
        tip.engine = engine;
        tip.proxy = faultyProxy;
        tip.unsent = unsent;
        tip.text = wordsFor(state, job, shown, whatFor(state, job, shown), links);
    }
    return tip.text;
}

void GridPainter::PaintGrid(const RunState &state, GridCells &grid, const QString &address)
{
    faultyProxy = proxyAtFault(state);
    lastTally = CellTally{};
    for (int j = 1; j <= state.JobCount; ++j) {
        const int engine = state.JobEngine[j];
        if (!state.EngineEnabled[engine])
            continue;
        grid.setCol(state.JobPage[j]);
        grid.setRow(state.EngineRow[engine]);
        const Shown shown = shownFor(state, j, address);
        count(shown);
        // A green cell with a known place on its page shows it beside the mark, room allowing.
        const LinkView links = shown == Shown::Found ? linkViewFor(state, j, shown) : LinkView{};
        grid.setCell(colorOf(shown), symbolOf(shown), tipFor(state, j, shown),
                     links.match >= 0 ? QString::number(links.match + 1) : QString());
    }
    for (int e = 1; e <= kEngineCount; ++e) {
        if (!state.EngineEnabled[size_t(e)])
            continue;
        const EnginePlace place = enginePlace(state, e);
        grid.setCol(kPlaceColumn);
        grid.setRow(state.EngineRow[size_t(e)]);
        grid.setCellText(placeShown(place), placeSpoken(place));
    }
}

EnginePlace GridPainter::enginePlace(const RunState &state, int engine)
{
    EnginePlace place;
    int pages = 0;
    int failed = 0;
    bool pending = false;
    for (int j = 1; j <= state.JobCount; ++j) {
        if (state.JobEngine[j] != engine)
            continue;
        ++pages;
        const Shown shown = shownFor(state, j, lastAddress);
        switch (shown) {
        case Shown::NotRequested:
        case Shown::Loading:
        case Shown::Unfinished:
            pending = true;
            break;
        case Shown::Failed:
            ++failed;
            break;
        case Shown::NotFound:
            if (state.jobLinks(j) == nullptr)
                pending = true;
            break;
        case Shown::Found: {
            if (place.page == 0 || state.JobPage[j] < place.page)
                place.page = state.JobPage[j];
            // Places grow from page to page: the smallest overall place known is the best, even
            // while later pages are still on their way.
            const LinkView links = linkViewFor(state, j, shown);
            if (links.overall > 0 && (place.place == 0 || links.overall < place.place))
                place.place = links.overall;
            if (links.overall == 0)
                pending = true;
            break;
        }
        }
    }
    if (place.place > 0)
        place.kind = EnginePlace::Kind::Known;
    else if (pages > 0 && failed == pages)
        place.kind = EnginePlace::Kind::Failed;
    else if (pages > 0 && !pending && failed == 0 && place.page == 0)
        place.kind = EnginePlace::Kind::NotFound;
    return place;
}

QString GridPainter::placeShown(const EnginePlace &place)
{
    switch (place.kind) {
    case EnginePlace::Kind::Known:
        return QString::number(place.place);
    case EnginePlace::Kind::NotFound:
        return CellText::PlaceNotFoundMark;
    case EnginePlace::Kind::Failed:
        return CellText::PlaceFailedMark;
    case EnginePlace::Kind::Unknown:
        break;
    }
    return CellText::PlaceUnknownMark;
}

QString GridPainter::placeSpoken(const EnginePlace &place)
{
    switch (place.kind) {
    case EnginePlace::Kind::Known:
        return CellText::placeSpoken(place.place);
    case EnginePlace::Kind::NotFound:
        return CellText::PlaceNotFound;
    case EnginePlace::Kind::Failed:
        return CellText::PlaceFailed;
    case EnginePlace::Kind::Unknown:
        break;
    }
    return CellText::PlaceUnknown;
}

JobRecord GridPainter::jobRecord(const RunState &state, int job, const QString &address)
{
    JobRecord record;
    record.engine = state.JobEngine[job];
    record.page = state.JobPage[job];
    faultyProxy = proxyAtFault(state);
    const Shown shown = shownFor(state, job, address);
    const QByteArray &result = state.JobResult(job);
    const bool answered = !result.isEmpty() && result != JobMarker::Waiting && result != JobMarker::Timeout;
    if (answered) {
        record.answerSize = result.size();
        if (const auto status = HttpStatus::finalStatus(result))
            record.httpStatus = status->code;
    }
    switch (shown) {
    case Shown::NotRequested:
    case Shown::Loading:
    case Shown::Unfinished:
        record.outcome = JobOutcome::Unfinished;
        record.reason = CellText::Unfinished;
        return record;
    case Shown::Failed:
        record.outcome = JobOutcome::Failed;
        record.reason = whatFor(state, job, shown);
        return record;
    case Shown::Found:
        record.outcome = JobOutcome::Found;
        break;
    case Shown::NotFound:
        record.outcome = JobOutcome::NotFound;
        break;
    }
    const LinkView links = linkViewFor(state, job, shown);
    if (!links.known)
        return record;
    record.linkCount = links.count;
    if (shown == Shown::NotFound) {
        if (links.ruled)
            record.reason = ruledReason(links);
        else if (links.count == 0)
            record.reason = CellText::NoResultLinks;
        return record;
    }
    if (links.match < 0) {
        record.reason = CellText::FoundOutsideLinks;
        return record;
    }
    record.position = links.match + 1;
    record.overall = links.overall;
    record.link = linkText(state, job, links.match);
    return record;
}

QString GridPainter::pairAddress(const RunState &state, const QString &address)
{
    // Only a row that is read with a rule compares the address as matched; the others keep the
    // byte rule, for which the typed spelling is what counts.
    RowRules rules;
    for (int e = 1; e <= kEngineCount; ++e) {
        if (state.EngineEnabled[size_t(e)] && rules.ruleFor(state, e)) {
            const QByteArray typed = address.toUtf8();
            return QString::fromStdString(
                AddressMatch::asMatched(std::string_view(typed.constData(), size_t(typed.size())), state.MatchScope));
        }
    }
    return address;
}

// Engines that are disabled or have no name are left out of the engine list. The jobs are all
// recorded, without the test for a disabled engine that PaintGrid() makes.
RunRecord GridPainter::runRecord(const RunState &state, const QString &address, const QString &term)
{
    RunRecord record;
    record.address = address;
    record.term = term;
    record.pagesPerEngine = state.PagesPerEngine;
    for (int e = 1; e <= kEngineCount; ++e) {
        if (!state.EngineEnabled[size_t(e)] || state.EngineTable[size_t(e)][1].isEmpty())
            continue;
        record.engines.append(EngineRecord{e, state.EngineTable[size_t(e)][1], state.EngineTable[size_t(e)][2]});
    }
    for (int j = 1; j <= state.JobCount; ++j)
        record.jobs.append(jobRecord(state, j, address));
    return record;
}

// Unfinished is tallied as loading, so CellTally::done() leaves out jobs that were stopped before
// their answer.
void GridPainter::count(Shown shown)
{
    switch (shown) {
    case Shown::NotRequested:
        ++lastTally.notRequested;
        break;
    case Shown::Loading:
    case Shown::Unfinished:
        ++lastTally.loading;
        break;
    case Shown::Failed:
        ++lastTally.failed;
        break;
    case Shown::Found:
        ++lastTally.found;
        break;
    case Shown::NotFound:
        ++lastTally.notFound;
        break;
    }
}

QList<GridPainter::RivalRun> GridPainter::rivalRuns(const RunState &state, const QString &own,
                                                    const QStringList &rivals, const QString &term)
{
    QList<RivalRun> found;
    QStringList kept{pairAddress(state, own)};
    for (const QString &given : rivals) {
        if (found.size() >= kMaxRivals)
            break;
        const QString address = given.trimmed();
        const QString pair = pairAddress(state, address);
        if (address.isEmpty() || kept.contains(pair))
            continue;
        kept.append(pair);
        // A painter of its own: the grid's keeps the verdicts of the own address.
        GridPainter judge;
        RivalRun rival;
        rival.given = address;
        rival.record = judge.runRecord(state, address, term);
        rival.record.address = pair;
        rival.record.addressOrder = int(found.size()) + 1;
        for (const EngineRecord &engine : rival.record.engines)
            rival.places[size_t(engine.engine)] = judge.enginePlace(state, engine.engine);
        found.append(rival);
    }
    return found;
}
