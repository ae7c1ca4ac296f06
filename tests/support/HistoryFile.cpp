/*
 * Gives tests their own SQL connection to a history file, and data to compare or fill one with.
 * The constructor opens a separately named connection and the destructor takes it down; rows,
 * number and exec run on it, and report a failing statement as a test failure while still
 * returning a value, so the test goes on. sampleRun computes a whole run from its arguments,
 * without random numbers, and writeFirstVersion uses a writable HistoryFile to build an old file
 * statement by statement.
 */
#include "support/HistoryFile.h"

#include "history/HistoryStore.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

HistoryFile::HistoryFile(const QString &path, bool readOnly)
{
    // Qt keeps connections by name and replaces one whose name is added again, so each object
    // takes a new number and several can be open at once.
    static std::atomic<int> files{0};
    name = QStringLiteral("test-reader-%1").arg(++files);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

HistoryFile::~HistoryFile()
{
    db.close();
    // removeDatabase expects that no QSqlDatabase object still refers to the connection, so the
    // member is emptied first. A copy of db kept by a test would still hold it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

std::vector<QVariantList> HistoryFile::rows(const QString &sql, const QVariantList &values)
{
    std::vector<QVariantList> result;
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        // An empty result stands for a failed query as well as for one without rows; only the
        // recorded failure tells them apart.
        return result;
    }
    // Values are bound by position: the first goes to the first placeholder in sql.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return result;
    }
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        result.push_back(row);
    }
    return result;
}

qint64 HistoryFile::number(const char *sql)
{
    const std::vector<QVariantList> found = rows(QString::fromUtf8(sql));
    // A NULL in the first column becomes 0, not -1: MAX over an empty table still returns one row.
    return found.empty() || found[0].isEmpty() ? -1 : found[0][0].toLongLong();
}

bool HistoryFile::exec(const QString &sql)
{
    QSqlQuery query(db);
    const bool done = query.exec(sql);
    EXPECT_TRUE(done) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return done;
}

RunRecord sampleRun(int seed, const QString &term)
{
    static const char *const names[] = {"Altavista.de", "Google.de", "Fireball.de", "Infoseek.de",
                                        "Excite.de",    "Lycos.de",  "Hotbot.de",   "Abacho.de"};
    RunRecord run;
    // Each seed starts one hour after the one before: seed 0 at 08:00 UTC on 1 December, seed 24
    // at the same time a day later.
    run.startUtc = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(seed) * 3600);
    run.address = QStringLiteral("www.gartenmoebel-beispiel.de");
    run.term = term;
    run.pagesPerEngine = 5;
    run.ending = RunEnding::Done;
    for (int e = 1; e <= 8; ++e) {
        const QString name = QString::fromLatin1(names[e - 1]);
        run.engines.append(
            EngineRecord{e, name, QStringLiteral("http://www.%1/search?q=##query##").arg(name.toLower())});
        for (int p = 1; p <= 5; ++p) {
            JobRecord job;
            job.engine = e;
            job.page = p;
            job.httpStatus = 200;
            // Sizes lie between 60000 and 89003 and depend on seed, engine and page: seed 0,
            // engine 8, page 3 gives 60000 + 97 * 43 = 64171.
            job.answerSize = 60000 + 97 * ((seed + e * 5 + p) % 300);
            job.linkCount = 10;
            // The kind moves on by one with each page, engine or seed. For seed 0 the four jobs
            // with e + p = 10 fail, from engine 5 page 5 to engine 8 page 2.
            const int kind = (seed + e + p) % 10;
            if (kind == 0) {
                job.outcome = JobOutcome::Failed;
                job.reason = QStringLiteral("keine Antwort innerhalb von 60 Sekunden");
                job.httpStatus = 0;
                job.answerSize = 0;
                job.linkCount = -1;
            } else if (kind == 1 && p <= 3) {
                // Kind 1 counts as found on the first three pages only; on pages 4 and 5 it falls
                // through to a plain NotFound. With seed 0 the only hit is engine 8, page 3:
                // position 1 + 8 = 9, overall 2 * 10 + 9 = 29.
                job.outcome = JobOutcome::Found;
                job.position = 1 + (seed + e) % 10;
                job.overall = (p - 1) * 10 + job.position;
                job.link = QStringLiteral("http://www.gartenmoebel-beispiel.de/angebote/gartenstuehle-%1.html")
                               .arg(seed % 100);
            } else if (kind == 2) {
                job.outcome = JobOutcome::NotFound;
                job.reason = QStringLiteral("keine Ergebnislinks erkannt – vielleicht keine Ergebnisseite (Sperre "
                                            "oder Zustimmungsseite?)");
                job.linkCount = 0;
            } else {
                job.outcome = JobOutcome::NotFound;
            }
            run.jobs.append(job);
        }
    }
    return run;
}

void writeFirstVersion(const QString &path)
{
    // Not read-only, because SQLite has to create the file and its tables here.
    HistoryFile old(path, false);
    for (const QString &statement : HistoryStore::firstVersionStatements())
        old.exec(statement);
    // These inserts name no columns, so the values must follow the column order of the first
    // version's tables. Runs come before their engines, and engines before their jobs. In run 7,
    // engine 2 is found on page 1 without a place (0, 0), then at position 7 of page 2, overall
    // 17, and position 2 of page 3, overall 22.
    const char *const rows[] = {
        "INSERT INTO runs VALUES (7, '2026-11-30T09:15:00.000Z', 'www.kunde.de', 'gartenbau', 3, 1)",
        "INSERT INTO runs VALUES (8, '2026-12-01T09:15:00.000Z', 'www.kunde.de', 'gartenbau', 1, 2)",
        "INSERT INTO run_engines VALUES (7, 2, 'Google.de', 'http://www.google.de/search?q=##query##')",
        "INSERT INTO run_engines VALUES (7, 3, 'Fireball.de', 'http://www.fireball.de/?q=##query##')",
        "INSERT INTO run_engines VALUES (8, 2, 'Google.de', 'http://www.google.de/search?q=##query##')",
        "INSERT INTO jobs VALUES (7, 2, 1, 1, 'Adresse gefunden, aber in keinem Ergebnislink', 200, 0, 0, '', 900)",
        "INSERT INTO jobs VALUES (7, 2, 2, 1, '', 200, 7, 17, 'http://www.kunde.de/b/', 901)",
        "INSERT INTO jobs VALUES (7, 2, 3, 1, '', 200, 2, 22, 'http://www.kunde.de/c/', 902)",
        "INSERT INTO jobs VALUES (7, 3, 1, 2, '', 200, 0, 0, '', 903)",
        "INSERT INTO jobs VALUES (7, 3, 2, 3, 'Verbindung abgelehnt', 0, 0, 0, '', 0)",
        "INSERT INTO jobs VALUES (7, 3, 3, 2, '', 200, 0, 0, '', 904)",
        "INSERT INTO jobs VALUES (8, 2, 1, 4, 'nicht beendet (Abfrage angehalten)', 0, 0, 0, '', 0)",
    };
    for (const char *row : rows)
        old.exec(QString::fromUtf8(row));
}
