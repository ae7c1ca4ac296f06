#pragma once

#include <QByteArray>

// Hands take each line of bytes from start on, without its LF or CR LF, until take returns
// false; a last line without a line end counts too. take gets the line and its number from 1.
template <typename Take>
void forEachLine(const QByteArray &bytes, qsizetype start, Take take)
{
    int number = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const qsizetype next = end + 1;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        if (!take(bytes.mid(start, end - start), ++number))
            return;
        start = next;
    }
}
