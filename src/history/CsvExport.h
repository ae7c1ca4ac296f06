#pragma once

#include "model/RunRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>

class QObject;

// Runs as CSV that German spreadsheet programs open as they are: UTF-8 with a byte order mark,
// semicolons between the fields, fields holding ; " CR or LF in quotes with their quotes doubled
// (RFC 4180), CR LF after every row. A header row, then one row per job:
// Zeit;Adresse;Suchbegriff;Suchmaschine;Seite;Ergebnis;Platz;Platz insgesamt;Link;Grund
namespace CsvExport {

// text as a spreadsheet program takes it: with a ' before it when it begins with what would
// make it a formula (= + - @) or with a tab or a carriage return, which some programs drop
// before reading a formula. An engine name from a shared file or a term like "-kinder" stays
// text, and no formula of someone else's runs with the user's addresses and terms.
QString notAFormula(const QString &text);

// One field as it stands in the file: notAFormula, then quoted where RFC 4180 needs it.
QString field(const QString &text);

// The file's bytes; the times in zone ("19.12.2026 02:03:04").
QByteArray csv(const QList<RunRecord> &runs, const QTimeZone &zone = QTimeZone::systemTimeZone());

// Writes bytes as the file at path, whole or not at all: into a new file beside it, created
// exclusively, then renamed over it. Whatever stands at path but a plain file of the user's own
// (a link, a FIFO, a folder, someone else's file) is left alone.
enum class Written { Yes, NotAFile, Failed };
Written write(const QString &path, const QByteArray &bytes);

// The same on a thread of its own; done gets the outcome on context's thread, unless context
// has gone by then.
void writeInBackground(QObject *context, const QString &path, const QByteArray &bytes,
                       std::function<void(Written)> done);

} // namespace CsvExport
