#include "support/CellColors.h"
#include "support/HttpTestServer.h"
#include "support/RowName.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// An answer of exactly size bytes, headers included, that contains the address.
QByteArray answerOf(qsizetype size)
{
    const QByteArray head = HttpTestServer::okResponse("meine-seite.de ");
    return head + QByteArray(size - head.size(), 'x');
}

struct MemoryCase : NamedRow {
    qsizetype answerBytes;
    int engines;
    int headroomMiB;  // address space the child may take beyond what its window takes
    int mayRunShort;  // answers that may fail for want of memory (0: none may)
    int mustRunShort; // answers that must
};

struct ShortOfMemory : ::testing::TestWithParam<MemoryCase> {};

// The real window in a child process under setrlimit(RLIMIT_AS): the child reports each cell and
// must end by itself with status 0, whatever memory it could not get.
TEST_P(ShortOfMemory, OnlyTheAnswersWithoutMemoryFailAndTheProgramRunsOn)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here allows";
    const MemoryCase &c = GetParam();
    const QByteArray answer = answerOf(c.answerBytes);
    // Served from this process: the child's limit covers only the program's own work.
    HttpTestServer server([answer](const QByteArray &) { return HttpTestServer::Reply{answer}; });

    QProcess child;
    child.setProgram(QStringLiteral(ZLV_SHORT_OF_MEMORY_CHILD));
    child.setArguments({QString::number(server.port()), QString::number(c.headroomMiB), QString::number(c.engines)});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ASSERT_TRUE(child.waitForStarted(10000));
    // The child ends itself after a minute at the latest.
    const bool ended = child.waitForFinished(90000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the child's run did not end";
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "the child crashed";
    ASSERT_EQ(child.exitCode(), 0);

    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), c.engines + 1) << lines.join(QLatin1Char('|')).toStdString();
    int whole = 0;
    int starved = 0;
    for (int j = 1; j <= c.engines; ++j) {
        const QString &line = lines[j - 1];
        SCOPED_TRACE(line.toStdString());
        const QStringList fields = line.split(QLatin1Char(' '));
        ASSERT_GE(fields.size(), 5);
        EXPECT_EQ(fields[0], QStringLiteral("job"));
        const QString tip = line.section(QLatin1Char(' '), 4);
        const QString engine = tip.section(QLatin1Char(','), 0, 0);
        if (fields[2] == QString::number(c.answerBytes) && fields[3] == QString::number(Drawn::Green)) {
            // No room is left to read its links beside the answers.
            EXPECT_EQ(tip,
                      engine
                          + QStringLiteral(
                              ", Seite 1: Adresse gefunden | Ergebnislinks nicht gelesen: zu wenig Arbeitsspeicher"));
            ++whole;
        } else {
            EXPECT_EQ(fields[2], QStringLiteral("11")); // "##TIMEOUT##"
            EXPECT_EQ(fields[3], QString::number(Drawn::Red));
            EXPECT_EQ(tip, engine + QStringLiteral(", Seite 1: zu wenig Arbeitsspeicher für die Antwort"));
            ++starved;
        }
    }
    EXPECT_EQ(whole + starved, c.engines);
    EXPECT_GE(starved, c.mustRunShort);
    EXPECT_LE(starved, c.mayRunShort);
    EXPECT_GE(whole, 1);
    EXPECT_EQ(lines.last(), QStringLiteral("open 0 0"));
}

INSTANTIATE_TEST_SUITE_P(Limits, ShortOfMemory,
                         ::testing::Values(
                             // Three answers of 60 MB cannot all have their 64 MiB at once: one or two go without.
                             MemoryCase{"ThreeAnswersOfSixtyMegabytes", 60000000, 3, 160, 2, 1},
                             // One answer at the limit of one answer needs 64 MiB and not a byte of address space more.
                             MemoryCase{"OneAnswerAtTheLimit", 67108864, 1, 100, 0, 0}),
                         RowName());

} // namespace
