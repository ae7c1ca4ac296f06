#pragma once

#include "model/TermCharset.h"

#include <QString>
#include <QStringList>

// Percent-encodes the eight characters that would change the meaning of a query
// string (+ - & * . = ? @) and every control character; everything else is kept.
QString EncodeQuery(const QString &term);

// The term as it goes into the URL templates: EncodeQuery, then every space as "+".
QString encodedQueryFor(const QString &term);

// The encoded query as a row of that character set takes it: the same eight characters,
// controls and spaces, and every character beyond ASCII as its bytes in the character set,
// each written %XX (a character Windows-1252 lacks as "?", %3F). CodePageText keeps those
// characters for the code page at the socket, as the built-in rows always had them.
QString queryInCharset(const QString &encodedQuery, TermCharset charset);

// encodedQueryFor, then queryInCharset.
QString encodedQueryFor(const QString &term, TermCharset charset);

// The letters of text that charset lacks, each once in the order they first stand: the letters
// that leave as "?". None for UTF-8; a letter beyond U+FFFF is one letter, not two.
QStringList unsentLetters(const QString &text, TermCharset charset);
