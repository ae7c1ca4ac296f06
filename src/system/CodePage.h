#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit ANSI code page (Windows-1252) in which text leaves the program:
// on the wire, in the options file and in saved pages.
namespace CodePage {

// One byte per character; characters the code page lacks become '?'.
QByteArray fromUnicode(const QString &text);

// One character per byte; the five bytes the code page leaves undefined map to
// the C1 control of the same value, so fromUnicode(toUnicode(b)) == b for every b.
QString toUnicode(const QByteArray &bytes);

// True when every character of text has a byte in the code page.
bool canEncode(const QString &text);

} // namespace CodePage
