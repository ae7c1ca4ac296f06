#pragma once

#include "model/RunRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

// A history file read as any program would read it: a connection of the test's own and plain
// SQL, nothing of the store's code. Opened read-only, so reading changes nothing.
class HistoryFile
{
public:
    explicit HistoryFile(const QString &path, bool readOnly = true);
    ~HistoryFile();
    HistoryFile(const HistoryFile &) = delete;
    HistoryFile &operator=(const HistoryFile &) = delete;

    bool isOpen() const { return db.isOpen(); }
    // Every row of a query, each a list of its columns; fails the test when it cannot run.
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    // The first column of the first row as a number; -1 when there is none.
    qint64 number(const char *sql);
    // Runs a statement that returns nothing; false (and a failed test) when it fails.
    bool exec(const QString &sql);

    QSqlDatabase db;

private:
    QString name;
};

// A run of forty jobs (eight engines, five pages) as a typical run leaves it: answers with ten
// result links, the address found on a few pages, not found on most, some failed. seed makes
// the runs of a series differ.
RunRecord sampleRun(int seed, const QString &term = QStringLiteral("gartenmöbel kaufen"));

// A file of version 1 as a program of that version left it: two runs of www.kunde.de with
// "gartenbau", one with a place, one without (ids 7 and 8).
void writeFirstVersion(const QString &path);
