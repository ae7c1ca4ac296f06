#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

// The tables of "verlauf.sqlite". The file carries its version in PRAGMA user_version; a
// file of an older version is upgraded when it is opened for writing, one of a newer version
// is left alone.
namespace HistorySchema {

// The version this program writes.
constexpr int Version = 3;

// The statements that create the current tables in an empty file, in order.
QStringList createStatements();

// What a file holds, read in one statement, so one snapshot: another instance may write the
// tables meanwhile, and a version read before its transaction beside tables read after it
// would look like a stranger's file.
struct Contents {
    int version = 0;
    int tables = 0;    // tables of any name
    bool ours = false; // runs, run_engines and jobs are there
    // No tables and no version: a file that was created but never given its tables.
    bool empty() const { return version == 0 && tables == 0; }
};
// False, with the database's error, when the file could not be read.
bool inspect(QSqlDatabase &db, Contents &contents, QSqlError &error);

// Opens db on the file at path with options (QSQLITE_* words, ';' between them), never creating
// it: a file that went away since it was looked at stays away.
bool openExisting(QSqlDatabase &db, const QString &path, const QString &options);
// The file a connection opened through openExisting, or any other, is on.
QString pathOf(const QSqlDatabase &db);

} // namespace HistorySchema
