#include "model/LinkList.h"

#include "system/ByteSearch.h"

#include <algorithm>

LinkList::LinkList(std::initializer_list<QByteArrayView> links)
{
    for (const QByteArrayView link : links)
        append(link);
}

LinkList::LinkList(const QList<QByteArray> &links)
{
    for (const QByteArray &link : links)
        append(link);
}

void LinkList::append(QByteArrayView link)
{
    starts.append(bytes.size());
    bytes.append(link);
    bytes.append('\0');
}

void LinkList::squeeze()
{
    bytes.squeeze();
    starts.squeeze();
}

QByteArrayView LinkList::at(qsizetype index) const
{
    const qsizetype start = starts.at(index);
    const qsizetype end = index + 1 < starts.size() ? starts.at(index + 1) : bytes.size();
    return QByteArrayView(bytes.constData() + start, end - 1 - start);
}

QList<QByteArray> LinkList::toList() const
{
    QList<QByteArray> links;
    links.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        links.append(at(i).toByteArray());
    return links;
}

int LinkList::firstContaining(QByteArrayView part) const
{
    if (isEmpty())
        return -1;
    // A part with a '\0' could stand across two links in the packed bytes, but in no link.
    if (part.contains('\0')) {
        for (qsizetype i = 0; i < size(); ++i) {
            if (ByteSearch::contains(at(i), part))
                return int(i);
        }
        return -1;
    }
    const qsizetype hit = ByteSearch::find(bytes, part);
    if (hit < 0)
        return -1;
    // The last link that begins at or before the hit holds it.
    return int(std::upper_bound(starts.cbegin(), starts.cend(), hit) - starts.cbegin() - 1);
}
