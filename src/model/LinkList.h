#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <initializer_list>

// The result links of one page, packed: every link followed by a '\0' in one block of bytes,
// and where each begins in another. A page of two million links is thus two blocks to keep,
// to move and to free, and the first link holding an address is found by one search over the
// bytes. A link never holds a '\0' (the reader takes a NUL in an attribute for U+FFFD).
class LinkList
{
public:
    LinkList() = default;
    LinkList(std::initializer_list<QByteArrayView> links);
    explicit LinkList(const QList<QByteArray> &links);

    void append(QByteArrayView link);
    // Gives back the room reserved for links to come.
    void squeeze();

    qsizetype size() const { return starts.size(); }
    bool isEmpty() const { return starts.isEmpty(); }
    // The link at index, without its '\0'; good while the list is unchanged.
    QByteArrayView at(qsizetype index) const;
    QByteArrayView last() const { return at(size() - 1); }
    QList<QByteArray> toList() const;

    // Index of the first link that contains part (exact, case-sensitive bytes), or -1.
    int firstContaining(QByteArrayView part) const;

    friend bool operator==(const LinkList &a, const LinkList &b) { return a.bytes == b.bytes && a.starts == b.starts; }
    friend bool operator!=(const LinkList &a, const LinkList &b) { return !(a == b); }

private:
    QByteArray bytes;
    QList<qsizetype> starts;
};
