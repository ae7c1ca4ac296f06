#pragma once

#include "model/RunRecord.h"
#include "model/RunState.h"
#include "results/AddressMatch.h"
#include "run/CellTally.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class GridCells;

// An engine's best place over all its pages in a run.
struct EnginePlace {
    enum class Kind : std::uint8_t {
        Unknown,  // a page is on its way, its links are unread, or an earlier page failed
        NotFound, // every page answered, none held the address
        Failed,   // every page failed
        Known,    // place holds the best overall place
    };
    Kind kind = Kind::Unknown;
    int place = 0; // for Known
    int page = 0;  // the first page that held the address; 0 when none did
};

namespace CellColor {
constexpr std::uint32_t White = 16777215;
constexpr std::uint32_t Yellow = 65535;
constexpr std::uint32_t Red = 255;
constexpr std::uint32_t Green = 52224;
constexpr std::uint32_t Grey = 10066329;
} // namespace CellColor

// Colours every job's cell from its marker or from whether its answer contains the
// page address, marks it with a symbol, and has each cell say in words what it shows. An answer whose status
// says the server or proxy failed is a failed download: red, with that status as the
// reason; the status is the final answer's, after any interim 1xx answers. A chunked body is
// also searched without its size lines. The address is compared in the engine's character set:
// UTF-8 for a UTF-8 row, Windows-1252 for every other. Keeps each answer's status and verdict until the answer or the
// address changes, so repainting during a run does not rescan every page. Once an answer's result links have been read,
// its cell also says which link holds the address, at which place, and how many links the page has; an address edit
// tests the kept links again without reading the page. An answer whose bytes lack the address is found all the same
// where one of its result links holds it (the reader decodes entities and redirect targets the bytes hide).
// A row read with a result rule is green only where an organic result is the address (compared as
// AddressMatch does, in the run's scope), red where the page is a captcha or consent page instead of
// results, and grey otherwise, saying why: no results for the term, a layout the rule does not
// know, or the address standing only outside the results (in an ad, a further link, the page's text).
class GridPainter
{
public:
    // The grid's column that shows each engine's best place: the one after the pages.
    static constexpr int kPlaceColumn = kMaxPages + 1;

    void PaintGrid(const RunState &state, GridCells &grid, const QString &address);
    // Engine's best place among its pages, as the last PaintGrid saw them.
    EnginePlace enginePlace(const RunState &state, int engine);
    // The cells of the last PaintGrid, counted by what they showed.
    const CellTally &tally() const { return lastTally; }

    // What job's cell tells about its result, for keeping and exporting the run. A job without
    // its result (still waiting, or never asked) is unfinished.
    JobRecord jobRecord(const RunState &state, int job, const QString &address);
    // The run's inputs, ticked engines and every job's record; the caller sets id, time and ending.
    RunRecord runRecord(const RunState &state, const QString &address, const QString &term);
    // The address a run is kept under, its pair's key: as it is matched where a ticked engine's
    // rows are read with a result rule, so that "http://www.x.de/" and "x.de" are one pair; as
    // typed where only built-in rows run, which look for it as it stands.
    static QString pairAddress(const RunState &state, const QString &address);

    // A competitor's address read from the pages of a run: its record and each engine's best.
    struct RivalRun {
        QString given; // as the list holds it
        RunRecord record;
        std::array<EnginePlace, kEngineCount + 1> places{};
    };
    // The records of the competitors' addresses from the run's pages, without reading them again:
    // each judged as an address edit judges it, row by row with its rule and the run's way of
    // comparing addresses, kept under its pair's address and numbered 1.. in the list's order.
    // Empty entries, repeats and the own address are left out, and those past the first five.
    static QList<RivalRun> rivalRuns(const RunState &state, const QString &own, const QStringList &rivals,
                                     const QString &term);

private:
    // What job's cell shows; its colour and its words both follow from it.
    enum class Shown : std::uint8_t { NotRequested, Loading, Unfinished, Failed, Found, NotFound };
    Shown shownFor(const RunState &state, int job, const QString &address);
    static std::uint32_t colorOf(Shown shown);
    static const QString &symbolOf(Shown shown);
    void count(Shown shown);
    // What the cell says about job, after "<engine>, Seite <page>: ".
    QString whatFor(const RunState &state, int job, Shown shown) const;
    // "127.0.0.1:3128" when every job failed for one reason through the proxy, else empty.
    static QString proxyAtFault(const RunState &state);

    struct Verdict {
        std::uint64_t version = 0;
        bool statusKnown = false;
        QString errorText;          // "HTTP 502 Bad Gateway" for an error answer, else empty
        qsizetype chunkedBody = -1; // where a chunked body begins, else -1
        bool foundKnown = false;
        bool found = false; // the answer's bytes hold the address
        // The first result link that holds the address, once the links are known: -1 for none.
        bool matchKnown = false;
        int match = -1;
        // On a row with a result rule: the address stands outside the results, in another link
        // or in the page's bytes.
        bool outsideKnown = false;
        bool outside = false;
    };
    // Whether the bytes of job's answer hold the address.
    bool bytesHold(const RunState &state, int job);
    bool outsideFor(const RunState &state, int job);
    // The address in the bytes of job's page and of its links: UTF-8 for a UTF-8 row, else
    // Windows-1252; nullptr where that lacks one of its letters.
    const QByteArray *addressFor(const RunState &state, int job) const;
    // The first of job's result links that holds the address; -1 for none or while they are not known.
    int matchFor(const RunState &state, int job);

    // What the cell says of its page's result links; known only once they have been read.
    struct LinkView {
        bool known = false;
        bool unread = false; // memory ran out while they were read
        int count = 0;
        int match = -1;
        int overall = 0; // the match's place among the engine's pages so far, 0 when not known
        // Read with a result rule: count and match are the organic results'.
        bool ruled = false;
        PageVerdict verdict = PageVerdict::Results;
        bool outside = false;
    };
    LinkView linkViewFor(const RunState &state, int job, Shown shown);
    // The result links of the engine's pages before job's in the run; -1 when one is not known
    // or failed.
    int linksBefore(const RunState &state, int job);

    // A cell's words are rebuilt only when something they depend on changed.
    struct Tip {
        bool valid = false;
        std::uint64_t version = 0;
        JobFailure failure = JobFailure::None;
        std::int32_t sockTimeOut = 0;
        Shown shown = Shown::NotRequested;
        LinkView links;
        int page = 0;
        QString engine;
        QString proxy;
        QStringList unsent;
        QString text;
    };
    const QString &tipFor(const RunState &state, int job, Shown shown);
    QString faultyProxy; // proxyAtFault() of the PaintGrid under way
    CellTally lastTally;
    static QString wordsFor(const RunState &state, int job, Shown shown, const QString &what, const LinkView &links);
    // wordsFor without the line on the letters the row could not send.
    static QString pageWordsFor(const RunState &state, int job, Shown shown, const QString &what,
                                const LinkView &links);
    // Why a grey cell of a row with a result rule is grey; empty where its page simply lacks the address.
    static QString ruledReason(const LinkView &links);
    // The result link at index of job's page, in the page's character set.
    static QString linkText(const RunState &state, int job, int index);

    void useAddress(const QString &address, AddressScope scope);
    // The place column's words of engine's row: shown and spoken.
    static QString placeShown(const EnginePlace &place);
    static QString placeSpoken(const EnginePlace &place);

    QString lastAddress;
    QByteArray addressBytes; // in Windows-1252
    bool addressEncodable = true;
    QByteArray addressUtf8;
    AddressMatch::Wanted wanted; // the address as the rows with a result rule compare it
    bool addressKnown = false;
    std::array<Verdict, kJobSlots> verdicts{};
    std::array<Tip, kJobSlots> tips{};
};
