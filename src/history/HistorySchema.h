#pragma once

#include <QString>
#include <QStringList>

// The tables of "verlauf.sqlite". The file carries its version in PRAGMA user_version; a
// file of an older version is upgraded when it is opened for writing, one of a newer version
// is left alone.
namespace HistorySchema {

// The version this program writes.
constexpr int Version = 2;

// The statements that create the current tables in an empty file, in order.
QStringList createStatements();

} // namespace HistorySchema
