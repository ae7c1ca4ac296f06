#include "model/RunState.h"
#include "run/GridPainter.h"
#include "run/LinkTaker.h"
#include "support/CellColors.h"
#include "support/RowName.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Engines 2 and 5 enabled in rows 1 and 2, three pages each.
class GridPainterTest : public ::testing::Test
{
protected:
    // A test changes this state directly and hands it to the painter with each paint. The painter
    // lives as long as the fixture, so a judgement it kept from an earlier paint would show up as
    // a wrong cell in the next one.
    RunState state;
    FlexGrid grid;
    GridPainter painter;

    void SetUp() override
    {
        // Seven columns: the engine's name in 0, pages 1 to 5 in the columns of the same number,
        // and a blank one in 6. Row 0 is the header, so the two added items become rows 1 and 2.
        grid.setFormatString(QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5| "));
        grid.addItem(QStringLiteral("Google.de"));
        grid.addItem(QStringLiteral("Excite.de"));
        state.EngineTable[2][1] = QStringLiteral("Google.de");
        state.EngineTable[5][1] = QStringLiteral("Excite.de");
        state.EngineEnabled[2] = 1;
        state.EngineEnabled[5] = 1;
        state.EngineRow[2] = 1;
        state.EngineRow[5] = 2;
        state.PagesPerEngine = 3;
        int j = 1;
        // The page loop is the outer one, so the engines alternate: jobs 1, 3 and 5 are engine 2's
        // pages 1 to 3 in row 1, and jobs 2, 4 and 6 are engine 5's in row 2. The tests below use
        // these job numbers as they stand, so a change of order here breaks them.
        for (int p = 1; p <= 3; ++p) {
            for (int e : {2, 5}) {
                state.JobEngine[j] = e;
                state.JobPage[j] = p;
                ++j;
            }
        }
        state.JobCount = 6;
    }

    // The window's column widths, in a grid large enough for six cells to be grabbed.
    void layOutAsTheWindowDoes()
    {
        grid.setColWidth(0, 3000);
        for (int col = 1; col <= 5; ++col)
            grid.setColWidth(col, 400);
        grid.resize(400, 120);
    }

    // Goes from the job to its engine's row and takes the page number as the column. The result is
    // empty for a cell that was never painted, which differs from a cell painted white.
    std::optional<std::uint32_t> colorAt(int job)
    {
        return grid.cellBackColor(state.EngineRow[state.JobEngine[job]], state.JobPage[job]);
    }
};

TEST_F(GridPainterTest, ColoursEachMarkerAndVerdict)
{
    // The address stands once in a header with a capital E and once in the body, so the cases can
    // tell apart whether case counts and whether the headers are searched.
    const QByteArray page = QByteArrayLiteral(
        "HTTP/1.0 200 OK\r\nLocation: http://www.Example.de/\r\n\r\n<a href=\"http://www.kunde.de/\">");
    struct Case {
        QByteArray result;
        QString address;
        std::uint32_t color;
    };
    // The marker rows use addresses that occur in the markers' own text, "s" and "TIMEOUT": a
    // marker has to be recognised before any search, or the cell would turn green. In the last row
    // a character missing from the code page must not become a question mark, because "?.de" does
    // occur in that answer.
    const Case cases[] = {
        {QByteArray(), QStringLiteral("www.kunde.de"), Drawn::White},
        {JobMarker::Waiting, QStringLiteral("s"), Drawn::Yellow},
        {JobMarker::Timeout, QStringLiteral("TIMEOUT"), Drawn::Red},
        {page, QStringLiteral("www.kunde.de"), Drawn::Green},
        {page, QStringLiteral("www.andere.de"), Drawn::Grey},
        {page, QString(), Drawn::Green},                                // the empty text occurs anywhere
        {page, QStringLiteral("http://"), Drawn::Green},                // the initial field text
        {page, QStringLiteral("www.example.de"), Drawn::Grey},          // case matters
        {page, QStringLiteral("http://www.Example.de/"), Drawn::Green}, // headers count too
        {QByteArrayLiteral("x m\xfcller.de y"), QStringLiteral("müller.de"), Drawn::Green}, // same code page
        {QByteArrayLiteral("x ?.de y"), QStringLiteral("\u4e2d.de"), Drawn::Grey},          // not in the code page
    };
    // Each case paints the same cell again, so a colour left over from the case before would be
    // caught.
    for (const Case &c : cases) {
        state.setJobResult(3, c.result);
        painter.PaintGrid(state, grid, c.address);
        EXPECT_EQ(colorAt(3), c.color) << c.result.left(20).constData() << " / " << c.address.toStdString();
    }
}

TEST_F(GridPainterTest, PaintsOnlyTheRunsJobsAndFollowsAddressEdits)
{
    const QByteArray page = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nwww.kunde.de");
    for (int j = 1; j <= 6; ++j)
        state.setJobResult(j, page);
    state.setJobResult(6, JobMarker::Waiting);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(colorAt(j), Drawn::Green);
    EXPECT_EQ(colorAt(6), Drawn::Yellow);
    // Pages above the page count, the name column, the place column and the header stay unpainted.
    for (int row = 0; row <= 2; ++row) {
        for (int col : {0, 4, 5, 6})
            EXPECT_FALSE(grid.cellBackColor(row, col).has_value());
    }
    // The place of the last row is the last cell painted.
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 6);

    // The verdict follows the address and a changed answer.
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de/x"));
    EXPECT_EQ(colorAt(1), Drawn::Grey);
    state.setJobResult(1, page + "/x");
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de/x"));
    EXPECT_EQ(colorAt(1), Drawn::Green);
    EXPECT_EQ(colorAt(2), Drawn::Grey);
}

// One job's state, the colour of its cell and what the cell says, word for word.
struct CellCase : NamedRow {
    QByteArray result;
    JobFailure failure = JobFailure::None; // only with the "##TIMEOUT##" marker
    // 100000 units make one second: the default of 6000000 reads as 60 seconds in the tool tip. It
    // matters for the rows whose words name the time limit.
    std::int32_t sockTimeOut = 6000000;
    // Written as a plain number with red in the lowest byte: 255 is red, 65535 is red and green
    // together and so yellow, 52224 is a green of 204.
    std::uint32_t color = 0;
    // Expected word for word both as the tool tip and as the accessible text.
    const char *tip = "";
};

// The proxy's error page quotes the requested URL, so the address occurs in the body. A search
// that ignored the status line would call this failed download a hit.
const QByteArray kSquid502 = QByteArrayLiteral(
    "HTTP/1.1 502 Bad Gateway\r\nServer: squid/5.7\r\nContent-Type: text/html\r\n\r\n"
    "<html><p>The following error was encountered while trying to retrieve the URL: "
    "<a href=\"http://www.kunde.de/\">http://www.kunde.de/</a></p></html>");

// The status code decides first: the 4xx and 5xx answers here are red with their status line as
// the words, whatever the body holds, while 200, 301 and 302 go on to the search for the address.
// An answer without a readable code is searched as well. A limit of 150000 becomes "1,5 Sekunden"
// with a decimal comma, and 100000 takes the singular "Sekunde". A timeout marker stored without a
// reason is worded like a timeout.
const CellCase kCellCases[] = {
    {"NotRequested", QByteArray(), JobFailure::None, 6000000, 16777215, "Google.de, Seite 2: noch nicht angefragt"},
    {"Waiting", "s", JobFailure::None, 6000000, 65535, "Google.de, Seite 2: wird geladen"},
    {"Found", "HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">", JobFailure::None, 6000000, 52224,
     "Google.de, Seite 2: Adresse gefunden"},
    {"NotFound", "HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.andere.de/\">", JobFailure::None, 6000000, 10066329,
     "Google.de, Seite 2: Adresse nicht gefunden"},
    // A redirect is no failure: its headers count like any other text.
    {"RedirectNamingTheAddress", "HTTP/1.0 301 Moved Permanently\r\nLocation: http://www.kunde.de/\r\n\r\nweg",
     JobFailure::None, 6000000, 52224, "Google.de, Seite 2: Adresse gefunden"},
    {"RedirectElsewhere", "HTTP/1.0 302 Found\r\nLocation: http://www.andere.de/\r\n\r\nweg", JobFailure::None, 6000000,
     10066329, "Google.de, Seite 2: Adresse nicht gefunden"},
    // Error answers are failed downloads, even where their words name the address.
    {"NotFoundPageNamingTheAddress", "HTTP/1.0 404 Not Found\r\n\r\nwww.kunde.de gibt es hier nicht", JobFailure::None,
     6000000, 255, "Google.de, Seite 2: HTTP 404 Not Found"},
    {"ProxyWantsALogin", "HTTP/1.0 407 Proxy Authentication Required\r\n\r\nwww.kunde.de", JobFailure::None, 6000000,
     255, "Google.de, Seite 2: HTTP 407 Proxy Authentication Required"},
    {"TooManyRequests", "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 60\r\n\r\n", JobFailure::None, 6000000, 255,
     "Google.de, Seite 2: HTTP 429 Too Many Requests"},
    {"ProxyBadGatewayNamingTheAddress", kSquid502, JobFailure::None, 6000000, 255,
     "Google.de, Seite 2: HTTP 502 Bad Gateway"},
    {"ProxyGatewayTimeout", "HTTP/1.0 504 Gateway Timeout\r\n\r\nhttp://www.kunde.de/", JobFailure::None, 6000000, 255,
     "Google.de, Seite 2: HTTP 504 Gateway Timeout"},
    {"ErrorWithoutText", "HTTP/1.0 503\r\n\r\nwww.kunde.de", JobFailure::None, 6000000, 255,
     "Google.de, Seite 2: HTTP 503"},
    // Without a status line nothing is known about success: the verdict stands.
    {"StatusLineWithoutCode", "HTTP/1.0 Bad Gateway\r\n\r\nwww.kunde.de", JobFailure::None, 6000000, 52224,
     "Google.de, Seite 2: Adresse gefunden"},
    {"NotHttpAtAll", "<html>502 Bad Gateway www.kunde.de</html>", JobFailure::None, 6000000, 52224,
     "Google.de, Seite 2: Adresse gefunden"},
    {"NotHttpAtAllWithoutTheAddress", "<html>502 Bad Gateway</html>", JobFailure::None, 6000000, 10066329,
     "Google.de, Seite 2: Adresse nicht gefunden"},
    // Why a failed download failed.
    {"TimedOutDefault", "##TIMEOUT##", JobFailure::TimedOut, 6000000, 255,
     "Google.de, Seite 2: keine Antwort innerhalb von 60 Sekunden"},
    {"TimedOutShortest", "##TIMEOUT##", JobFailure::TimedOut, 1000000, 255,
     "Google.de, Seite 2: keine Antwort innerhalb von 10 Sekunden"},
    {"TimedOutOneSecond", "##TIMEOUT##", JobFailure::TimedOut, 100000, 255,
     "Google.de, Seite 2: keine Antwort innerhalb von 1 Sekunde"},
    {"TimedOutHalfSeconds", "##TIMEOUT##", JobFailure::TimedOut, 150000, 255,
     "Google.de, Seite 2: keine Antwort innerhalb von 1,5 Sekunden"},
    {"MarkerWithoutReason", "##TIMEOUT##", JobFailure::None, 8000000, 255,
     "Google.de, Seite 2: keine Antwort innerhalb von 80 Sekunden"},
    {"NameNotFound", "##TIMEOUT##", JobFailure::NameNotFound, 6000000, 255, "Google.de, Seite 2: Name nicht gefunden"},
    {"ConnectRefused", "##TIMEOUT##", JobFailure::ConnectRefused, 6000000, 255,
     "Google.de, Seite 2: Verbindung abgelehnt"},
    {"ConnectFailed", "##TIMEOUT##", JobFailure::ConnectFailed, 6000000, 255,
     "Google.de, Seite 2: Verbindung nicht möglich"},
    {"SendFailed", "##TIMEOUT##", JobFailure::SendFailed, 6000000, 255,
     "Google.de, Seite 2: Anfrage konnte nicht gesendet werden"},
    {"ClosedWithoutAnswer", "##TIMEOUT##", JobFailure::ClosedWithoutAnswer, 6000000, 255,
     "Google.de, Seite 2: Verbindung ohne Antwort geschlossen"},
    {"ConnectionLost", "##TIMEOUT##", JobFailure::ConnectionLost, 6000000, 255,
     "Google.de, Seite 2: Verbindung abgebrochen"},
    {"AnswerTooLarge", "##TIMEOUT##", JobFailure::AnswerTooLarge, 6000000, 255, "Google.de, Seite 2: Antwort zu groß"},
    {"OutOfMemory", "##TIMEOUT##", JobFailure::OutOfMemory, 6000000, 255,
     "Google.de, Seite 2: zu wenig Arbeitsspeicher für die Antwort"},
    {"ProxyPortInvalid", "##TIMEOUT##", JobFailure::ProxyPortInvalid, 6000000, 255,
     "Google.de, Seite 2: Proxy-Port ungültig"},
};

// The parameter interface is added to the fixture, so SetUp builds a new state, grid and painter
// for each row and no result carries over between rows.
struct CellStateTest : GridPainterTest, ::testing::WithParamInterface<CellCase> {};

// Google.de's page 2 is job 3 in row 1, column 2.
TEST_P(CellStateTest, ColourAndWordsTellTheSameStory)
{
    const CellCase &c = GetParam();
    state.SockTimeOut = c.sockTimeOut;
    // A failure goes through failJob, which records the reason and stores the marker itself. The
    // row without a reason puts the bare marker in with setJobResult.
    if (c.failure != JobFailure::None)
        state.failJob(3, c.failure);
    else
        state.setJobResult(3, c.result);
    // Guards the rows themselves: for a failure it proves that failJob stored the marker the row
    // names, without which the checks below would test another state.
    ASSERT_EQ(state.JobResult(3), c.result);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));

    EXPECT_EQ(grid.cellBackColor(1, 2), c.color);
    const QModelIndex cell = grid.model()->index(1, 2);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.tip));
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), QString::fromUtf8(c.tip));
    // The markers and the saved page stay as they were.
    EXPECT_EQ(state.JobResult(3), c.result);
}

INSTANTIATE_TEST_SUITE_P(States, CellStateTest, ::testing::ValuesIn(kCellCases), RowName());

// Google.de's page 1 in one state or another, its page 2 with the address at its fourth result
// link: the place among the engine's pages is known only where page 1's links all are.
struct EarlierPageCase : NamedRow {
    QByteArray result;                     // page 1's answer or marker
    JobFailure failure = JobFailure::None; // only with the "##TIMEOUT##" marker
    // When false, answerStored is not called for page 1, so its links stay unknown even if an
    // answer is there.
    bool linksTaken = true;                // page 1's links read as the answer arrived
    // 0 stands for unknown: page 1's links could not be counted.
    int overall = 0;                       // what the job's record keeps as the overall place
    const char *tip = "";                  // page 2's words
};

// Builds a page with ten result links, of which the fourth points to the given address. The link
// to /preferences in front is relative and must not count as a result: with it the address would
// be at place 5 of 11 instead of place 4 of 10.
QByteArray tenResults(const QByteArray &fourth)
{
    QByteArray body = "<a href=\"/preferences\">Einstellungen</a>";
    for (int n = 1; n <= 10; ++n)
        body += "<a href=\"" + (n == 4 ? fourth : "http://www.treffer-" + QByteArray::number(n) + ".de/") + "\">";
    return "HTTP/1.0 200 OK\r\n\r\n" + body;
}

// The overall place is the number of result links on page 1 plus 4. Ten results give 10 + 4 = 14,
// and a good page without links gives 0 + 4 = 4. In the first four rows page 1 failed, is still
// loading or has unread links, so its count is unknown and the words leave out "insgesamt". The
// 503 answer contains a link, but an error page does not count as a page of results.
const EarlierPageCase kEarlierPages[] = {
    {"TimedOut", "##TIMEOUT##", JobFailure::TimedOut, true, 0,
     "Google.de, Seite 2: Adresse gefunden, Platz 4: http://www.kunde.de/angebote/\n10 Ergebnisse auf der Seite"},
    {"ServiceUnavailable", "HTTP/1.0 503 Service Unavailable\r\n\r\n<a href=\"http://www.eins.de/\">", JobFailure::None,
     true, 0,
     "Google.de, Seite 2: Adresse gefunden, Platz 4: http://www.kunde.de/angebote/\n10 Ergebnisse auf der Seite"},
    {"StillLoading", "s", JobFailure::None, false, 0,
     "Google.de, Seite 2: Adresse gefunden, Platz 4: http://www.kunde.de/angebote/\n10 Ergebnisse auf der Seite"},
    {"LinksNotReadYet", tenResults("http://www.vier.de/"), JobFailure::None, false, 0,
     "Google.de, Seite 2: Adresse gefunden, Platz 4: http://www.kunde.de/angebote/\n10 Ergebnisse auf der Seite"},
    // A page without result links counts none before the address.
    {"NoResultLinks", "HTTP/1.0 200 OK\r\n\r\n<p>Keine Treffer</p>", JobFailure::None, true, 4,
     "Google.de, Seite 2: Adresse gefunden, Platz 4 (insgesamt 4): http://www.kunde.de/angebote/\n"
     "10 Ergebnisse auf der Seite"},
    {"TenResults", tenResults("http://www.vier.de/"), JobFailure::None, true, 14,
     "Google.de, Seite 2: Adresse gefunden, Platz 4 (insgesamt 14): http://www.kunde.de/angebote/\n"
     "10 Ergebnisse auf der Seite"},
};

struct EarlierPage : GridPainterTest, ::testing::WithParamInterface<EarlierPageCase> {};

TEST_P(EarlierPage, MakesTheOverallPlaceKnownOrNot)
{
    const EarlierPageCase &c = GetParam();
    // The fixture sets neither the host nor the job URLs, because its other tests do not read
    // links. Here the LinkTaker works on this state, so they have to be in place before the first
    // answerStored.
    state.EngineHost[2] = QStringLiteral("www.google.de");
    state.JobUrl[1] = QStringLiteral("http://www.google.de/search?q=gartenbau");
    state.JobUrl[3] = QStringLiteral("http://www.google.de/search?q=gartenbau&start=10");
    LinkTaker taker(state, {});
    if (c.failure != JobFailure::None)
        state.failJob(1, c.failure);
    else
        state.setJobResult(1, c.result);
    ASSERT_EQ(state.JobResult(1), c.result);
    // Called after the result is stored, in the order in which answers arrive: page 1 first, then
    // page 2. The rows with a timeout or an error answer pass through here too and still must not
    // yield a count.
    if (c.linksTaken)
        taker.answerStored(1);
    state.setJobResult(3, tenResults("http://www.kunde.de/angebote/"));
    taker.answerStored(3);
    // Without page 2's own links no row could show a place, and all of them would fail for a
    // reason that has nothing to do with page 1.
    ASSERT_NE(state.jobLinks(3), nullptr);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));

    const QModelIndex cell = grid.model()->index(1, 2);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString().toStdString(), c.tip);
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString().toStdString(), c.tip);
    // The record has to agree with the words in the cell: the place on the page is 4 in each row,
    // and the overall place is 0 exactly where the tool tip leaves it out.
    const JobRecord record = painter.jobRecord(state, 3, QStringLiteral("www.kunde.de"));
    EXPECT_EQ(record.position, 4);
    EXPECT_EQ(record.overall, c.overall);
}

INSTANTIATE_TEST_SUITE_P(States, EarlierPage, ::testing::ValuesIn(kEarlierPages), RowName());

// Google.de's page 2 in the row's character set, its links read as the answer arrived: the
// colour and the place come from the page's bytes or, where those hide it, from a result link.
struct CharsetCase : NamedRow {
    TermCharset charset;
    QByteArray body;
    const char16_t *address;
    std::uint32_t color;
    const char16_t *tip;
};

const CharsetCase kCharsetCases[] = {
    {"Utf8PageOnAUtf8Row", TermCharset::Utf8, "<a href=\"http://www.m\xc3\xbcller.de/\">M\xc3\xbcller</a>",
     u"http://www.müller.de/", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.müller.de/\n1 Ergebnis auf der Seite"},
    {"LettersWindows1252LacksOnAUtf8Row", TermCharset::Utf8, "<a href=\"http://www.\xc5\x82\xc3\xb3\x64\xc5\xba.pl/\">",
     u"www.łódź.pl", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.łódź.pl/\n1 Ergebnis auf der Seite"},
    {"Utf8TextWithoutALinkOnAUtf8Row", TermCharset::Utf8, "<p>www.m\xc3\xbcller.de</p>", u"www.müller.de", 52224,
     u"Google.de, Seite 2: Adresse gefunden, aber in keinem Ergebnislink\n0 Ergebnisse auf der Seite"},
    {"Windows1252PageOnAWindows1252Row", TermCharset::Windows1252, "<a href=\"http://www.m\xfcller.de/\">",
     u"http://www.müller.de/", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.müller.de/\n1 Ergebnis auf der Seite"},
    {"Windows1252PageOnABuiltInRow", TermCharset::CodePageText, "<a href=\"http://www.m\xfcller.de/\">",
     u"http://www.müller.de/", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.müller.de/\n1 Ergebnis auf der Seite"},
    // A Windows-1252 row reads its page as Windows-1252, whatever the page holds.
    {"Utf8BytesOnAWindows1252Row", TermCharset::Windows1252, "<a href=\"http://www.m\xc3\xbcller.de/\">",
     u"http://www.müller.de/", 10066329, u"Google.de, Seite 2: Adresse nicht gefunden\n1 Ergebnis auf der Seite"},
    {"LetterWindows1252LacksOnAWindows1252Row", TermCharset::Windows1252, "<a href=\"http://www.&#322;odz.pl/\">",
     u"www.łodz.pl", 10066329, u"Google.de, Seite 2: Adresse nicht gefunden\n1 Ergebnis auf der Seite"},
    // Links the reader decodes, whose address the page's bytes do not hold as typed.
    {"RedirectTargetPercentEncoded", TermCharset::CodePageText,
     "<a href=\"/url?q=http%3A%2F%2Fwww.kunde.de%2Fangebote%2F&amp;sa=U\">", u"http://www.kunde.de/", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.kunde.de/angebote/\n1 Ergebnis auf der Seite"},
    {"LinkWithoutScheme", TermCharset::Utf8, "<a href=\"//www.andere.de/\"><a href=\"//www.kunde.de/\">",
     u"http://www.kunde.de/", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 2: http://www.kunde.de/\n2 Ergebnisse auf der Seite"},
    {"SlashesAsEntities", TermCharset::Windows1252, "<a href=\"http:&#x2F;&#x2F;www.kunde.de&#x2F;\">",
     u"http://www.kunde.de/", 52224,
     u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.kunde.de/\n1 Ergebnis auf der Seite"},
    {"HrefBrokenOverLines", TermCharset::CodePageText, "<a href=\"http://www.kun\r\nde.de/\">", u"http://www.kunde.de/",
     52224, u"Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.kunde.de/\n1 Ergebnis auf der Seite"},
    {"RedirectToAnotherAddress", TermCharset::CodePageText, "<a href=\"/url?q=http%3A%2F%2Fwww.andere.de%2F\">",
     u"http://www.kunde.de/", 10066329, u"Google.de, Seite 2: Adresse nicht gefunden\n1 Ergebnis auf der Seite"},
};

struct CharsetVerdict : GridPainterTest, ::testing::WithParamInterface<CharsetCase> {};

TEST_P(CharsetVerdict, ComparesTheAddressAsTheRowReadsItsPage)
{
    const CharsetCase &c = GetParam();
    state.EngineCharset[2] = c.charset;
    state.EngineHost[2] = QStringLiteral("www.google.de");
    state.JobUrl[3] = QStringLiteral("http://www.google.de/search?q=m%C3%BCller&start=10");
    LinkTaker taker(state, {});
    state.setJobResult(3, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + c.body);
    taker.answerStored(3);
    ASSERT_NE(state.jobLinks(3), nullptr);
    const QString address = QString::fromUtf16(c.address);
    painter.PaintGrid(state, grid, address);

    EXPECT_EQ(grid.cellBackColor(1, 2), c.color);
    const QString tip = QString::fromUtf16(c.tip);
    const QModelIndex cell = grid.model()->index(1, 2);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), tip);
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), tip);
    const JobRecord record = painter.jobRecord(state, 3, address);
    EXPECT_EQ(record.outcome, c.color == 52224 ? JobOutcome::Found : JobOutcome::NotFound);
}

INSTANTIATE_TEST_SUITE_P(Pages, CharsetVerdict, ::testing::ValuesIn(kCharsetCases), RowName());

// A page whose bytes lack the address is grey until its links are read, and green from then on.
TEST_F(GridPainterTest, ALinkThatHoldsTheAddressTurnsTheCellGreenOnceRead)
{
    state.EngineHost[2] = QStringLiteral("www.google.de");
    state.JobUrl[3] = QStringLiteral("http://www.google.de/search?q=kunde&start=10");
    state.setJobResult(3, "HTTP/1.0 200 OK\r\n\r\n<a href=\"/url?q=http%3A%2F%2Fwww.kunde.de%2F\">");
    const QString address = QStringLiteral("http://www.kunde.de/");
    painter.PaintGrid(state, grid, address);
    EXPECT_EQ(colorAt(3), Drawn::Grey);
    EXPECT_EQ(grid.cellTip(1, 2), QStringLiteral("Google.de, Seite 2: Adresse nicht gefunden"));

    LinkTaker taker(state, {});
    taker.answerStored(3);
    painter.PaintGrid(state, grid, address);
    EXPECT_EQ(colorAt(3), Drawn::Green);
    EXPECT_EQ(grid.cellTip(1, 2), QStringLiteral("Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.kunde.de/\n"
                                                 "1 Ergebnis auf der Seite"));
    EXPECT_EQ(painter.tally().found, 1);
    // An address edit tests the kept links again.
    painter.PaintGrid(state, grid, QStringLiteral("http://www.kunde.de/impressum"));
    EXPECT_EQ(colorAt(3), Drawn::Grey);
    painter.PaintGrid(state, grid, address);
    EXPECT_EQ(colorAt(3), Drawn::Green);
}

// After the run a job still waiting loads no more: the cell stays yellow and says so, in its
// tool tip and to a screen reader; the next run's waiting jobs load again.
TEST_F(GridPainterTest, AWaitingJobOfAnEndedRunSaysItDidNotFinish)
{
    // Taken once and read after each paint, so the test counts on PaintGrid leaving the model's
    // rows and columns in place.
    const QModelIndex cell = grid.model()->index(1, 2);
    const QString address = QStringLiteral("www.kunde.de");
    state.setJobResult(3, "s");
    // The third round goes back to false: the words must follow the flag at each paint and not
    // stick once a run has ended.
    for (const bool ended : {false, true, false}) {
        SCOPED_TRACE(ended);
        state.RunEnded = ended;
        painter.PaintGrid(state, grid, address);
        const QString tip = ended ? QStringLiteral("Google.de, Seite 2: nicht beendet (Abfrage angehalten)")
                                  : QStringLiteral("Google.de, Seite 2: wird geladen");
        EXPECT_EQ(grid.cellBackColor(1, 2), Drawn::Yellow);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), tip);
        EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), tip);
    }
    // Only the waiting cells change their words.
    state.setJobResult(1, "HTTP/1.0 200 OK\r\n\r\nwww.kunde.de");
    // The loop left the flag false, so it is set again before the cells in other states are
    // checked.
    state.RunEnded = true;
    painter.PaintGrid(state, grid, address);
    EXPECT_EQ(grid.model()->index(1, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Google.de, Seite 1: Adresse gefunden"));
    // A job with an empty result was never sent, which is not the same as waiting, so the end of
    // the run leaves its words alone.
    EXPECT_EQ(grid.model()->index(2, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Excite.de, Seite 1: noch nicht angefragt"));
}

// Leads one job from a hit to an error and back to a hit. The address is the same in the first two
// paints and again in the last two, so only the changed answer can bring about the new verdict; a
// painter that compared just the address would keep the old colour.
TEST_F(GridPainterTest, AnAnswerThatTurnsIntoAnErrorIsJudgedAgain)
{
    state.setJobResult(1, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nwww.kunde.de"));
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    EXPECT_EQ(colorAt(1), 52224u);
    state.setJobResult(1, QByteArrayLiteral("HTTP/1.0 503 Service Unavailable\r\n\r\nwww.kunde.de"));
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    EXPECT_EQ(colorAt(1), 255u);
    // An address edit changes no error into a verdict.
    painter.PaintGrid(state, grid, QStringLiteral("www.andere.de"));
    EXPECT_EQ(colorAt(1), 255u);
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: HTTP 503 Service Unavailable"));
    state.setJobResult(1, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nwww.andere.de"));
    painter.PaintGrid(state, grid, QStringLiteral("www.andere.de"));
    EXPECT_EQ(colorAt(1), 52224u);
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: Adresse gefunden"));
}

TEST_F(GridPainterTest, TheWordsFollowTheTimeLimitAndTheReason)
{
    state.failJob(1, JobFailure::TimedOut);
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: keine Antwort innerhalb von 60 Sekunden"));
    // The settings dialog changed the limit between two paints.
    state.SockTimeOut = 1000000;
    // Neither the job's marker nor its reason has changed here, only the limit, so the words
    // cannot be reused on the strength of an unchanged result: 1000000 / 100000 gives 10 seconds.
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: keine Antwort innerhalb von 10 Sekunden"));
    // The same marker for another reason.
    state.failJob(1, JobFailure::NameNotFound);
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: Name nicht gefunden"));
    // A new reason rewords the cell but leaves it red, as both kinds are failed downloads.
    EXPECT_EQ(colorAt(1), 255u);
}

TEST_F(GridPainterTest, PagesTheRunDidNotAskForSayNothing)
{
    for (int j = 1; j <= 6; ++j)
        state.setJobResult(j, QByteArrayLiteral("HTTP/1.0 404 Not Found\r\n\r\n"));
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    for (int row = 0; row <= 2; ++row) {
        for (int col : {0, 4, 5}) {
            EXPECT_EQ(grid.cellTip(row, col), QString()) << row << "/" << col;
            EXPECT_FALSE(grid.model()->index(row, col).data(Qt::AccessibleTextRole).isValid()) << row << "/" << col;
        }
    }
    EXPECT_EQ(grid.cellTip(2, 3), QStringLiteral("Excite.de, Seite 3: HTTP 404 Not Found"));
    // Every page failed: the place column says so, on the grid's own background.
    EXPECT_EQ(grid.textAt(2, 6).toStdString(), "✕");
    EXPECT_EQ(grid.cellTip(2, 6).toStdString(), "keine Antwort");
    EXPECT_FALSE(grid.cellBackColor(2, 6).has_value());
}

// Google.de's three pages (jobs 1, 3 and 5) and what its place column says of them.
struct PlaceCase : NamedRow {
    // Per page: 'f' found as the fourth of ten links, 'n' not found (ten links), 'x' failed,
    // 'w' on its way, 'u' answered with the address but its links not read yet.
    const char *pages;
    const char *shown;
    const char *spoken;
};

class PlaceColumn : public GridPainterTest, public ::testing::WithParamInterface<PlaceCase>
{};

TEST_P(PlaceColumn, SaysTheBestPlaceOverAllPagesOnceItIsKnown)
{
    const QByteArray found = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">x</a>");
    const QByteArray other = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.andere.de/\">x</a>");
    const auto links = [](bool holding) {
        QList<QByteArray> all;
        for (int i = 1; i <= 10; ++i)
            all << (holding && i == 4 ? QByteArray("http://www.kunde.de/")
                                      : "http://www.andere" + QByteArray::number(i) + ".de/");
        return LinkList(all);
    };
    for (int p = 0; p < 3; ++p) {
        const int job = 2 * p + 1;
        switch (GetParam().pages[p]) {
        case 'f':
        case 'n':
            state.setJobResult(job, GetParam().pages[p] == 'f' ? found : other);
            state.setJobLinks(job, state.jobResultVersion(job), links(GetParam().pages[p] == 'f'));
            break;
        case 'u':
            state.setJobResult(job, found);
            break;
        case 'x':
            state.failJob(job, JobFailure::ConnectRefused);
            break;
        default:
            state.setJobResult(job, JobMarker::Waiting);
        }
    }
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    EXPECT_EQ(grid.textAt(1, 6).toStdString(), GetParam().shown);
    EXPECT_EQ(grid.cellTip(1, 6).toStdString(), GetParam().spoken);
    EXPECT_EQ(grid.model()->index(1, 6).data(Qt::AccessibleTextRole).toString().toStdString(), GetParam().spoken);
    EXPECT_FALSE(grid.cellBackColor(1, 6).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PlaceColumn,
    ::testing::Values(PlaceCase{{"OnTheSecondPage"}, "nfn", "14", "Platz 14"},
                      PlaceCase{{"BestOfTwo"}, "ffn", "4", "Platz 4"},
                      PlaceCase{{"KnownWhileALaterPageLoads"}, "fww", "4", "Platz 4"},
                      PlaceCase{{"NowhereWhileAPageLoads"}, "nnw", "?", "Platz noch nicht bekannt"},
                      PlaceCase{{"LinksNotReadYet"}, "nun", "?", "Platz noch nicht bekannt"},
                      PlaceCase{{"AfterAFailedPage"}, "xfn", "?", "Platz noch nicht bekannt"},
                      PlaceCase{{"NotFoundAndAFailedPage"}, "nxn", "?", "Platz noch nicht bekannt"},
                      PlaceCase{{"Nowhere"}, "nnn", "–", "nicht gefunden"},
                      PlaceCase{{"EveryPageFailed"}, "xxx", "✕", "keine Antwort"}),
    RowName());

// What the user sees: the pixels inside each cell.
TEST_F(GridPainterTest, TheRenderedCellsShowTheColours)
{
    layOutAsTheWindowDoes();
    state.setJobResult(1, QByteArrayLiteral("HTTP/1.1 502 Bad Gateway\r\n\r\nwww.kunde.de"));
    state.setJobResult(2, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nwww.kunde.de"));
    state.setJobResult(3, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nnichts"));
    state.setJobResult(4, JobMarker::Waiting);
    state.failJob(5, JobFailure::ConnectRefused);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));

    const QImage image = grid.grab().toImage();
    // Samples the centre of the job's cell, which shows the plain background because the marks sit
    // in the right half. The cell's rectangle is used directly as image coordinates, so this
    // relies on one image pixel per layout unit.
    auto pixel = [&](int job) {
        const QRect cell = grid.visualRect(
            grid.model()->index(state.EngineRow[state.JobEngine[job]], state.JobPage[job]));
        const QColor c = image.pixelColor(cell.center());
        return std::array<int, 3>{c.red(), c.green(), c.blue()};
    };
    EXPECT_EQ(pixel(1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(2), (std::array<int, 3>{0, 204, 0}));
    EXPECT_EQ(pixel(3), (std::array<int, 3>{153, 153, 153}));
    EXPECT_EQ(pixel(4), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(pixel(5), (std::array<int, 3>{255, 0, 0}));
    // Job 6 has no result and is painted white; it is still a job of the run.
    EXPECT_EQ(pixel(6), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(GridPainterTest, PaintsNoCellWithoutAJobOfAnEngineInTheRun)
{
    // All six jobs have a result that would paint red, so a cell without colour can only come from
    // the job count or the engine's flag.
    for (int j = 1; j <= 6; ++j)
        state.setJobResult(j, JobMarker::Timeout);
    // No jobs at all: the rows stay as they are.
    state.JobCount = 0;
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    // This check needs a grid nobody has painted yet, so it has to run before the paint with six
    // jobs.
    for (int row = 0; row <= 2; ++row) {
        for (int col = 0; col <= 6; ++col)
            EXPECT_FALSE(grid.cellBackColor(row, col).has_value()) << "row " << row << " col " << col;
    }
    // Engine 5 is not in the run: its jobs are skipped, engine 2's are painted.
    state.JobCount = 6;
    // Only the flag is cleared. Engine 5 keeps its row and its jobs 2, 4 and 6 stay in the tables,
    // so the painter has to look at the flag for each job and may not stop at the first one it
    // skips.
    state.EngineEnabled[5] = 0;
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(grid.cellBackColor(1, col), Drawn::Red) << "col " << col;
        EXPECT_FALSE(grid.cellBackColor(2, col).has_value()) << "col " << col;
    }
}

} // namespace

namespace {

// Every job of the fixture's run fails as its row says, through a proxy or not; job 3 is
// Google.de's page 2.
struct ProxyCase : NamedRow {
    const char *proxy; // empty: no proxy
    JobFailure failure;
    // Replaces job 6 after all six have failed alike, so a single exception is enough to take the
    // proxy's name out of the words.
    QByteArray lastJob; // job 6's result instead of failure, when not empty
    const char *tip;    // of job 3
};

// The proxy is named when a proxy is set and all six jobs failed for the same reason, as that
// points to the proxy and not to the engines. One other failure, one waiting job or one answer
// brings back the plain reason. An invalid proxy port is excepted, since naming the proxy would
// say the same thing twice.
const ProxyCase kProxyCases[] = {
    {"AllRefusedThroughTheProxy", "127.0.0.1", JobFailure::ConnectRefused, QByteArray(),
     "Google.de, Seite 2: Proxy 127.0.0.1:3128: Verbindung abgelehnt"},
    {"AllTimedOutThroughTheProxy", "127.0.0.1", JobFailure::TimedOut, QByteArray(),
     "Google.de, Seite 2: Proxy 127.0.0.1:3128: keine Antwort innerhalb von 60 Sekunden"},
    {"AllUnresolvedThroughTheProxy", "proxy.example", JobFailure::NameNotFound, QByteArray(),
     "Google.de, Seite 2: Proxy proxy.example:3128: Name nicht gefunden"},
    {"OneFailsOtherwise", "127.0.0.1", JobFailure::ConnectRefused, QByteArrayLiteral("##TIMEOUT##"),
     "Google.de, Seite 2: Verbindung abgelehnt"},
    {"OneStillOnItsWay", "127.0.0.1", JobFailure::ConnectRefused, QByteArrayLiteral("s"),
     "Google.de, Seite 2: Verbindung abgelehnt"},
    {"OneAnswered", "127.0.0.1", JobFailure::ConnectRefused, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nx"),
     "Google.de, Seite 2: Verbindung abgelehnt"},
    {"AllRefusedWithoutAProxy", "", JobFailure::ConnectRefused, QByteArray(),
     "Google.de, Seite 2: Verbindung abgelehnt"},
    // The reason names the proxy's port already.
    {"ProxyPortNoNumber", "127.0.0.1", JobFailure::ProxyPortInvalid, QByteArray(),
     "Google.de, Seite 2: Proxy-Port ungültig"},
};

struct ProxyReason : GridPainterTest, ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyReason, NamesTheProxyOnlyWhenEveryJobFailedAlikeThroughIt)
{
    const ProxyCase &c = GetParam();
    state.ProxyServer = QString::fromLatin1(c.proxy);
    state.ProxyPort = QStringLiteral("3128");
    for (int j = 1; j <= 6; ++j)
        state.failJob(j, c.failure);
    // The timeout marker in a row stands for "failed for another reason". It goes through failJob,
    // since setJobResult would store the marker without the differing reason that this case needs.
    if (c.lastJob == JobMarker::Timeout)
        state.failJob(6, JobFailure::NameNotFound);
    else if (!c.lastJob.isEmpty())
        state.setJobResult(6, c.lastJob);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    // Job 3 is read although job 6 is the one that differs: the wording of a cell depends on the
    // whole run, not just on its own job.
    EXPECT_EQ(grid.cellTip(1, 2), QString::fromUtf8(c.tip));
    EXPECT_EQ(grid.model()->index(1, 2).data(Qt::AccessibleTextRole).toString(), QString::fromUtf8(c.tip));
}

INSTANTIATE_TEST_SUITE_P(Runs, ProxyReason, ::testing::ValuesIn(kProxyCases), RowName());

// The cells painted while the run still had a chance say so again once its last job failed.
TEST_F(GridPainterTest, TheLastFailureThroughTheProxyRewordsTheCellsPaintedBefore)
{
    state.ProxyServer = QStringLiteral("127.0.0.1");
    state.ProxyPort = QStringLiteral("3128");
    // Painting after each failure gives the cells their plain words first. Job 6 has no result
    // yet, so the condition that all jobs failed alike is not met.
    for (int j = 1; j <= 5; ++j) {
        state.failJob(j, JobFailure::ConnectRefused);
        painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    }
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: Verbindung abgelehnt"));
    state.failJob(6, JobFailure::ConnectRefused);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    // Job 1 itself has not changed since its first paint, so a painter that skipped unchanged jobs
    // would leave the old words here.
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: Proxy 127.0.0.1:3128: Verbindung abgelehnt"));
    EXPECT_EQ(grid.cellTip(2, 3), QStringLiteral("Excite.de, Seite 3: Proxy 127.0.0.1:3128: Verbindung abgelehnt"));
    // A job that is sent again takes the proxy's name off every cell.
    state.setJobResult(6, JobMarker::Waiting);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Google.de, Seite 1: Verbindung abgelehnt"));
}

// The pixels of a cell's right half that are drawn in ink rather than in the cell's colour.
struct Mark {
    // The colour at the cell's centre, against which ink is told apart.
    QColor ground;
    // Being relative, the points of marks in different cells can be compared directly.
    std::vector<QPoint> ink; // relative to the cell's top left
    double contrast = 1;     // of the darkest ink against the ground
};

// Runs from 0 for black to 1 for white. The channels are first turned from sRGB into linear light,
// because the weights for red, green and blue hold only there.
double luminance(const QColor &c)
{
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The order of the arguments does not matter, as the lighter colour goes on top. Equal colours
// give 1; black on white gives 1.05 / 0.05 = 21. The added 0.05 also keeps the divisor above zero
// for black.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Deuteranopia as Machado, Oliveira and Fernandes (2009) simulate it, at full severity.
QImage asDeuteranope(const QImage &image)
{
    // Works on a copy in a direct colour format, so setPixelColor can write any colour and the
    // grabbed image stays as it is for the normal measurements.
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = out.pixelColor(x, y);
            const double r = c.redF(), g = c.greenF(), b = c.blueF();
            const auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
            // The factors of each row add up to about 1, so greys, black and white come out
            // unchanged. Saturated colours can leave the range: pure blue gives -0.228 for red and
            // yellow gives 1.228, which is why each sum is clamped before fromRgbF takes it.
            out.setPixelColor(x, y,
                              QColor::fromRgbF(float(clamp(0.367322 * r + 0.860646 * g - 0.227968 * b)),
                                               float(clamp(0.280085 * r + 0.672501 * g + 0.047413 * b)),
                                               float(clamp(-0.011820 * r + 0.042940 * g + 0.968881 * b))));
        }
    }
    return out;
}

// Collects the ink in the right half of a cell, row by row from the top, so two equal marks give
// equal lists. Without any ink the darkest colour stays the ground itself and the contrast is 1.
Mark markIn(const QImage &image, const QRect &cell)
{
    Mark mark;
    mark.ground = image.pixelColor(cell.center());
    QColor darkest = mark.ground;
    // Leaves out the outermost pixels so that grid lines do not count as ink. QRect's bottom is
    // the last row inside: a cell with top 10 and height 20 has bottom 29, and rows 11 to 28 are
    // scanned.
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.center().x() + 1; x < cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint pixels, such as the smoothed edges of a glyph, stay below 2 and are left out.
            if (contrast(c, mark.ground) < 2)
                continue;
            mark.ink.push_back(QPoint(x, y) - cell.topLeft());
            if (contrast(c, mark.ground) > contrast(darkest, mark.ground))
                darkest = c;
        }
    }
    mark.contrast = contrast(darkest, mark.ground);
    return mark;
}

// Job 1 found, 2 not found, 3 failed, 4 on its way, 5 not requested.
TEST_F(GridPainterTest, EachStateButNotRequestedCarriesItsOwnReadableMark)
{
    layOutAsTheWindowDoes();
    state.setJobResult(1, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nwww.kunde.de"));
    state.setJobResult(2, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nnichts"));
    state.failJob(3, JobFailure::ConnectRefused);
    state.setJobResult(4, JobMarker::Waiting);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));

    const QImage seen = grid.grab().toImage();
    const QImage deuteranope = asDeuteranope(seen);
    const auto cellOf = [&](int job) {
        return grid.visualRect(grid.model()->index(state.EngineRow[state.JobEngine[job]], state.JobPage[job]));
    };
    // Indexed by job number, like marks below; entry 0 is unused.
    const char *names[] = {"", "found", "not found", "failed", "waiting", "not requested"};
    std::vector<Mark> marks(6);
    for (int job = 1; job <= 5; ++job) {
        marks[size_t(job)] = markIn(seen, cellOf(job));
        // The cell of a job not yet requested stays blank, so the lower limits for ink and
        // contrast do not apply to it.
        if (job == 5) {
            EXPECT_TRUE(marks[5].ink.empty()) << names[job];
            continue;
        }
        EXPECT_GE(marks[size_t(job)].ink.size(), 3u) << names[job];
        // On red, with a luminance of 0.2126, black ink reaches 0.2626 / 0.05 = 5.25 while white
        // ink gets just 1.05 / 0.2626 = 4.0, so the choice of ink decides whether a mark passes.
        EXPECT_GE(marks[size_t(job)].contrast, 4.5) << names[job];
    }
    // A deuteranope sees green and red alike; the marks still stand out and differ.
    const Mark foundSeen = markIn(deuteranope, cellOf(1));
    const Mark failedSeen = markIn(deuteranope, cellOf(3));
    EXPECT_GE(foundSeen.ink.size(), 3u);
    EXPECT_GE(failedSeen.ink.size(), 3u);
    EXPECT_NE(foundSeen.ink, failedSeen.ink);
    // Compares the shapes of all six pairs among the four marks, without their colours, so the
    // states can be told apart by shape alone. This relies on cells of equal size, since a shifted
    // mark would count as different.
    for (int a = 1; a <= 4; ++a) {
        for (int b = a + 1; b <= 4; ++b)
            EXPECT_NE(marks[size_t(a)].ink, marks[size_t(b)].ink) << names[a] << " and " << names[b] << " look alike";
    }
    // The symbols follow the fixture's job order: cell 1, 1 is job 1, cell 2, 1 is job 2, cell 1,
    // 2 is job 3, cell 2, 2 is job 4 and cell 1, 3 is job 5, which has none.
    EXPECT_EQ(grid.cellSymbol(1, 1), QStringLiteral("✓"));
    EXPECT_EQ(grid.cellSymbol(2, 1), QStringLiteral("–"));
    EXPECT_EQ(grid.cellSymbol(1, 2), QStringLiteral("✕"));
    EXPECT_EQ(grid.cellSymbol(2, 2), QStringLiteral("…"));
    EXPECT_EQ(grid.cellSymbol(1, 3), QString());
}

// A page read with a result rule, painted again and again as the address, its scope and the
// page's verdict change: each paint compares the kept results anew, never the page's bytes alone.
TEST_F(GridPainterTest, ARuledPageIsComparedAnewAtEachChangeOfAddressScopeAndVerdict)
{
    struct Step {
        const char *name;
        AddressScope scope;
        const char *address;
        PageVerdict verdict;
        std::uint32_t color;
        const char *words;
    };
    const Step steps[] = {
        {"a subdomain's result", AddressScope::DomainWithSubdomains, "kunde.de", PageVerdict::Results, Drawn::Green,
         "Google.de, Seite 1: Adresse gefunden, Platz 2 (insgesamt 2): https://shop.kunde.de/angebote\n"
         "2 Ergebnisse auf der Seite"},
        {"only the domain: its link outside the results", AddressScope::DomainOnly, "kunde.de", PageVerdict::Results,
         Drawn::Grey,
         "Google.de, Seite 1: nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)\n2 Ergebnisse auf der Seite"},
        {"an exact address the page does not hold", AddressScope::ExactAddress, "kunde.de/preise", PageVerdict::Results,
         Drawn::Grey, "Google.de, Seite 1: Adresse nicht gefunden\n2 Ergebnisse auf der Seite"},
        {"an address only the page's text names", AddressScope::DomainWithSubdomains, "www.werbung.de",
         PageVerdict::Results, Drawn::Grey,
         "Google.de, Seite 1: nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)\n2 Ergebnisse auf der Seite"},
        {"a captcha", AddressScope::DomainWithSubdomains, "kunde.de", PageVerdict::Blocked, Drawn::Red,
         "Google.de, Seite 1: Suchmaschine zeigt eine Prüfseite statt Ergebnissen (Captcha oder Zustimmung)"},
        {"a page without results", AddressScope::DomainWithSubdomains, "www.werbung.de", PageVerdict::NoResults,
         Drawn::Grey, "Google.de, Seite 1: keine Ergebnisse für den Suchbegriff"},
        {"an unknown layout", AddressScope::DomainWithSubdomains, "www.werbung.de", PageVerdict::UnknownLayout,
         Drawn::Grey, "Google.de, Seite 1: keine Ergebnisse erkannt – Seitenaufbau unbekannt?"},
    };
    std::optional<PageVerdict> read;
    for (const Step &step : steps) {
        // A new answer of the same bytes for each verdict, as the next run would bring; the
        // steps between keep the answer and its reading.
        if (read != step.verdict) {
            state.setJobResult(1, "HTTP/1.0 200 OK\r\n\r\n<p>Anzeige: www.werbung.de</p>");
            const std::uint64_t version = state.jobResultVersion(1);
            state.setJobRuled(1, version);
            state.setJobReading(1, version, LinkList{"https://www.eins.de/", "https://shop.kunde.de/angebote"},
                                step.verdict, LinkList{"https://www.kunde.de/impressum"});
            read = step.verdict;
        }
        state.MatchScope = step.scope;
        painter.PaintGrid(state, grid, QString::fromUtf8(step.address));
        EXPECT_EQ(colorAt(1), step.color) << step.name;
        EXPECT_EQ(grid.cellTip(1, 1).toStdString(), step.words) << step.name;
        EXPECT_EQ(painter.tally().failed, step.verdict == PageVerdict::Blocked ? 1 : 0) << step.name;
    }
}

} // namespace
