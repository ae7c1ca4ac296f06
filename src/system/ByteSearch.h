#pragma once

#include <QByteArrayView>

#include <cstddef>

// The one exact, case-sensitive byte search of the verdict: whether a page holds the address,
// and where. A general search (memmem) costs about twice a plain pass over the page; this one
// keeps close to it by testing two of the part's rarest bytes over 16 or 32 places at once, and
// comparing the whole part only where both stand.
namespace ByteSearch {

// Whether text holds part; an empty part is in every text, a part longer than text in none.
bool contains(const char *text, std::size_t size, const char *part, std::size_t length);

inline bool contains(QByteArrayView text, QByteArrayView part)
{
    return contains(text.data(), std::size_t(text.size()), part.data(), std::size_t(part.size()));
}

// Where part first stands in text, or -1; an empty part stands at 0.
std::ptrdiff_t find(const char *text, std::size_t size, const char *part, std::size_t length);

inline qsizetype find(QByteArrayView text, QByteArrayView part)
{
    return qsizetype(find(text.data(), std::size_t(text.size()), part.data(), std::size_t(part.size())));
}

} // namespace ByteSearch
