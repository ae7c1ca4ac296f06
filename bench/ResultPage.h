#pragma once

#include <QByteArray>

// An engine's result page as the benchmark serves it: HTML of exactly size bytes, entry after
// entry of links, host names and snippets, the way result pages look. With the address, its
// link is the last entry, so a scan for it reads the whole page.
QByteArray resultPage(qsizetype size, const QByteArray &address = QByteArray());
