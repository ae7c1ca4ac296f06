// The run without the window with competitors' addresses, inside the test's process: every
// request through a proxy that is the test's own server on 127.0.0.1.
#include "shell/HeadlessRun.h"
#include "support/HistoryFile.h"
#include "support/HttpTestServer.h"
#include "support/Seams.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

std::vector<std::string> rowTexts(HistoryFile &file, const QString &sql)
{
    std::vector<std::string> texts;
    for (const QVariantList &row : file.rows(sql)) {
        QStringList fields;
        for (const QVariant &value : row)
            fields << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        texts.push_back(fields.join(QLatin1Char('|')).toStdString());
    }
    return texts;
}

// What the run writes to standard output while it lives.
class StandardOutput
{
public:
    StandardOutput()
    {
        EXPECT_TRUE(file.open());
        std::fflush(stdout);
        saved = ::dup(1);
        ::dup2(file.handle(), 1);
    }
    QByteArray take()
    {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        file.seek(0);
        return file.readAll();
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

TEST(HeadlessRivals, EachAddressGetsItsLinesFromTheSamePagesAndARunInTheHistory)
{
    Seams seams;
    // Every engine's page holds the first competitor first and the own address second; Abacho's
    // holds neither.
    HttpTestServer server([](const QByteArray &request) -> HttpTestServer::Reply {
        const QByteArray links = request.contains("www.abacho.de")
                                     ? QByteArray("<a href=\"http://www.andere1.de/\">1</a>")
                                     : QByteArray("<a href=\"http://www.rivale-eins.de/\">1</a>"
                                                  "<a href=\"http://www.kunde.de/\">2</a>");
        return {HttpTestServer::okResponse("<html><body>" + links + "</body></html>")};
    });
    writeFile(seams.folder() + QStringLiteral("/optionen.ini"),
              "# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n2000000\r\n127.0.0.1\r\n"
                  + QByteArray::number(server.port()) + "\r\n");
    HeadlessRun::Arguments arguments;
    arguments.address = QStringLiteral("http://www.kunde.de/");
    arguments.term = QStringLiteral("gartenbau");
    arguments.pages = 1;
    arguments.rivals = {QStringLiteral("www.rivale-eins.de"), QStringLiteral("www.rivale-zwei.de")};
    StandardOutput out;
    const int exitCode = HeadlessRun::run(arguments);
    const QByteArray printed = out.take();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(server.requests().size(), 8u) << "one fetch for the three addresses";
    EXPECT_EQ(printed.toStdString(), "http://www.kunde.de/ – Altavista.de: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Google.de: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Fireball.de: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Infoseek.de: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Excite.de: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Lycos.de: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Hotbot deutsch: Platz 2 (Seite 1)\n"
                                     "http://www.kunde.de/ – Abacho: nicht gefunden\n"
                                     "www.rivale-eins.de – Altavista.de: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Google.de: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Fireball.de: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Infoseek.de: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Excite.de: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Lycos.de: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Hotbot deutsch: Platz 1 (Seite 1)\n"
                                     "www.rivale-eins.de – Abacho: nicht gefunden\n"
                                     "www.rivale-zwei.de – Altavista.de: nicht gefunden\n"
                                     "www.rivale-zwei.de – Google.de: nicht gefunden\n"
                                     "www.rivale-zwei.de – Fireball.de: nicht gefunden\n"
                                     "www.rivale-zwei.de – Infoseek.de: nicht gefunden\n"
                                     "www.rivale-zwei.de – Excite.de: nicht gefunden\n"
                                     "www.rivale-zwei.de – Lycos.de: nicht gefunden\n"
                                     "www.rivale-zwei.de – Hotbot deutsch: nicht gefunden\n"
                                     "www.rivale-zwei.de – Abacho: nicht gefunden\n");

    HistoryFile file(seams.folder() + QStringLiteral("/verlauf.sqlite"));
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT r.id, r.address, r.fetch_run, r.address_order,"
                                            " (SELECT count(*) FROM run_engines WHERE run_id = r.id AND best = 2),"
                                            " (SELECT count(*) FROM run_engines WHERE run_id = r.id AND best = 1)"
                                            " FROM runs AS r ORDER BY r.id")),
              (std::vector<std::string>{"1|http://www.kunde.de/|NULL|0|7|0", "2|www.rivale-eins.de|1|1|0|7",
                                        "3|www.rivale-zwei.de|1|2|0|0"}));
}

} // namespace
