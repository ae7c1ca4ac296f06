/*
 * Checks how kept runs become semicolon-separated text and how that text reaches the disk. The
 * text tests build a run with sampleRun, mark single jobs with setFound or setFailed and hand it
 * to CsvExport::csv with a fixed time zone; the bytes are then read back through parseCsv or
 * compared as they stand. The disk tests call CsvExport::write on targets in a temporary folder
 * and tell three results apart: Yes, NotAFile for a target that has to stay untouched, and Failed.
 */
#include "history/CsvExport.h"
#include "support/HistoryRows.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// An RFC 4180 reader of the test's own: fields apart by ';', rows by CR LF, quoted fields with
// doubled quotes and any character inside. A bare LF or CR outside quotes is a fault of the file.
Rows parseCsv(const std::string &text, std::string &fault)
{
    // One pass over the text, with quoted deciding whether a separator or line break is data. A
    // fault does not end the pass and a later one overwrites an earlier one, so a caller checks
    // that fault is still empty before using the rows.
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one: in "a""b" the quote after
            // a is followed by another, so one quote is kept, both are passed over and the field
            // stays open, which gives a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            if (!field.empty() || wasQuoted)
                fault = "quote inside an unquoted field at " + std::to_string(i);
            quoted = wasQuoted = true;
        } else if (c == ';') {
            row.push_back(field);
            field.clear();
            // Only the pair ends a row. It is taken here, LF included, so a CR or LF that reaches
            // the next branch stands alone and is a fault.
            wasQuoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == '\r' || c == '\n') {
            fault = "line break outside quotes at " + std::to_string(i);
        } else {
            field += c;
        }
    }
    if (quoted)
        fault = "quote left open";
    // CR LF empties both field and row, so whatever is left here belongs to a row that was not
    // ended. It is reported but not added to rows.
    if (!field.empty() || !row.empty())
        fault = "last row without CR LF";
    return rows;
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder,
// which goes away with the object.
class CsvExportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CsvExportTest, TermsWithSemicolonsQuotesLineBreaksAndUmlautsComeBackWhole)
{
    // Puts the separator, quotes, a CR LF and a lone LF into one field, beside letters outside
    // ASCII.
    const QString term = QStringLiteral("gartenmöbel; \"günstig\"\r\nÄpfel\nÖl");
    const QString address = QStringLiteral("www.küche-&-bad.de/a;b");
    RunRecord run = sampleRun(
        address, term, QStringLiteral("2026-12-01T10:00:00.000Z"),
        {{2, QStringLiteral("Google.de"), QString()}, {5, QStringLiteral("Ex;cite \"de\""), QString()}}, 2);
    // Engine 2, page 2: place 4 on that page, 14 overall.
    setFound(run, 2, 2, 4, 14, QStringLiteral("http://www.küche-&-bad.de/a;b?x=\"1\""));
    setFailed(run, 5, 1, QStringLiteral("HTTP 502 Bad Gateway"));

    // The zone is passed in, so the expected times do not depend on the machine: 10:00 UTC in
    // December is 11:00 in Berlin.
    const QByteArray bytes = CsvExport::csv({run}, QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte order mark";
    std::string fault;
    const Rows rows = parseCsv(bytes.mid(3).toStdString(), fault);
    ASSERT_EQ(fault, "");
    // Two engines with two pages each make four job rows, and the header is the fifth. An ASSERT,
    // because the rows are indexed below.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Zeit", "Adresse", "Suchbegriff", "Suchmaschine", "Seite", "Ergebnis",
                                                 "Platz", "Platz insgesamt", "Link", "Grund"}));
    // Engine 2 page 1, engine 5 page 1, engine 2 page 2, engine 5 page 2: the order of the jobs.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"01.12.2026 11:00:00", address.toStdString(), term.toStdString(),
                                                 "Google.de", "1", "nicht gefunden", "", "", "", ""}));
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{"01.12.2026 11:00:00", address.toStdString(), term.toStdString(),
                                        "Ex;cite \"de\"", "1", "fehlgeschlagen", "", "", "", "HTTP 502 Bad Gateway"}));
    EXPECT_EQ(rows[3],
              (std::vector<std::string>{"01.12.2026 11:00:00", address.toStdString(), term.toStdString(), "Google.de",
                                        "2", "gefunden", "4", "14", "http://www.küche-&-bad.de/a;b?x=\"1\"", ""}));
    EXPECT_EQ(rows[4][5], "nicht gefunden");
}

TEST_F(CsvExportTest, FieldsAreQuotedOnlyWhereTheyMustBe)
{
    // The separator is the semicolon, so a comma alone needs no quotes.
    EXPECT_EQ(CsvExport::field(QStringLiteral("plain, with comma")), QStringLiteral("plain, with comma"));
    EXPECT_EQ(CsvExport::field(QStringLiteral("a;b")), QStringLiteral("\"a;b\""));
    EXPECT_EQ(CsvExport::field(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(CsvExport::field(QStringLiteral("line\rend")), QStringLiteral("\"line\rend\""));
    EXPECT_EQ(CsvExport::field(QStringLiteral("line\nend")), QStringLiteral("\"line\nend\""));
}

TEST_F(CsvExportTest, TheFileOnDiskHoldsTheBytesWithTheOrderMarkAndCrLf)
{
    // Berlin has summer time in July, so 10:00 UTC has to come out as 12:00, two hours on instead
    // of the one hour of December.
    RunRecord run = sampleRun(QStringLiteral("www.kunde.de"), QStringLiteral("möbel"),
                              QStringLiteral("2026-07-01T10:00:00.000Z"),
                              {{1, QStringLiteral("Altavista.de"), QString()}}, 1);
    const QString target = path("ergebnisse.csv");
    ASSERT_EQ(CsvExport::write(target, CsvExport::csv({run}, QTimeZone(QByteArrayLiteral("Europe/Berlin")))),
              CsvExport::Written::Yes);
    // The literal is broken after \xB6 because a hex escape takes in as many hex digits as follow,
    // and the b and e of "bel" are such digits.
    EXPECT_EQ(readFile(target), QByteArray("\xEF\xBB\xBF"
                                           "Zeit;Adresse;Suchbegriff;Suchmaschine;Seite;Ergebnis;Platz;Platz insgesamt;"
                                           "Link;Grund\r\n"
                                           "01.07.2026 12:00:00;www.kunde.de;m\xC3\xB6"
                                           "bel;Altavista.de;1;nicht gefunden;;;;\r\n"));
    // Only the file itself: no temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(kEveryEntry), QStringList{QStringLiteral("ergebnisse.csv")});
}

TEST_F(CsvExportTest, AnOldFileIsReplacedWhole)
{
    const QString target = path("alt.csv");
    // Far longer than the new content, so that a write over the old bytes without shortening the
    // file would leave a tail of x behind.
    writeFile(target, QByteArray(5000, 'x'));
    ASSERT_EQ(CsvExport::write(target, "neu"), CsvExport::Written::Yes);
    EXPECT_EQ(readFile(target), QByteArray("neu"));
}

TEST_F(CsvExportTest, ALinkAFifoOrAFolderAtTheTargetIsLeftAlone)
{
    const QString victim = path("fremd.txt");
    writeFile(victim, "keep me");
    const QString link = path("link.csv");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    const QString dangling = path("dangling.csv");
    // Points at a name that does not exist; a write through this link would create it.
    ASSERT_EQ(::symlink(QFile::encodeName(path("nirgends")).constData(), QFile::encodeName(dangling).constData()), 0);
    const QString fifo = path("fifo.csv");
    // Nobody reads from this FIFO, so a plain blocking open for writing would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path("ordner.csv");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Taken once all four targets exist, so that any difference afterwards comes from the calls to
    // write.
    const auto before = snapshot(dir.path());

    for (const QString &target : {link, dangling, fifo, folder})
        EXPECT_EQ(CsvExport::write(target, "data"), CsvExport::Written::NotAFile) << target.toStdString();
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(CsvExportTest, AFileOfAnotherOwnerIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    // Root may write to this file whatever its permissions say, so the refusal has to come from a
    // look at the owner, not from a failed open.
    const QString target = path("anderer.csv");
    writeFile(target, "theirs");
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    EXPECT_EQ(CsvExport::write(target, "data"), CsvExport::Written::NotAFile);
    EXPECT_EQ(readFile(target), QByteArray("theirs"));
}

TEST_F(CsvExportTest, AFolderThatTakesNoFileFails)
{
    // The folder fehlt is not created, so there is nothing at the target to refuse and the result
    // is Failed, not NotAFile.
    EXPECT_EQ(CsvExport::write(path("fehlt/ergebnisse.csv"), "data"), CsvExport::Written::Failed);
}

} // namespace
