#include "model/LinkList.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

namespace {

// Links, a part, and the first link that holds it; the packed bytes between two links hold a
// '\0' that no link has.
struct FirstCase : NamedRow {
    QList<QByteArray> links;
    QByteArray part;
    int first;
};

const FirstCase kFirstCases[] = {
    {"InTheFirst", {"http://www.kunde.de/", "http://www.andere.de/"}, "kunde", 0},
    {"InTheLast", {"http://www.eins.de/", "http://www.zwei.de/", "http://www.kunde.de/"}, "kunde", 2},
    {"TheFirstOfSeveral", {"http://a.de/", "http://www.kunde.de/x", "http://www.kunde.de/y"}, "www.kunde.de", 1},
    {"TheWholeLink", {"http://a.de/", "http://b.de/"}, "http://b.de/", 1},
    {"AtTheEndOfALink", {"http://a.de/kunde", "http://b.de/"}, "de/kunde", 0},
    {"AtTheStartOfALink", {"http://a.de/", "kunde.de/x"}, "kunde", 1},
    {"InNone", {"http://a.de/", "http://b.de/"}, "kunde", -1},
    {"CaseMatters", {"http://www.Kunde.de/", "http://www.kunde.de/"}, "kunde", 1},
    // The end of one link and the start of the next do not make a link.
    {"NotAcrossTwoLinks", {"http://a.de/ku", "nde.de/"}, "kunde", -1},
    {"WithANulAcrossTwoLinks", {"http://a.de/ku", "nde.de/"}, QByteArray("ku\0nde", 6), -1},
    {"WithANulInNone", {"http://a.de/"}, QByteArray("a\0", 2), -1},
    {"LongerThanEveryLink", {"http://a.de/", "http://b.de/"}, "http://a.de/http://b.de/", -1},
    {"EmptyPartInTheFirst", {"http://a.de/", "http://b.de/"}, "", 0},
    {"EmptyList", {}, "kunde", -1},
    {"EmptyListEmptyPart", {}, "", -1},
    {"BeyondAscii", {"http://www.m\xc3\xbcller.de/", "http://www.m\xfcller.de/"}, "m\xfcller", 1},
};

struct LinkListFirst : ::testing::TestWithParam<FirstCase> {};

TEST_P(LinkListFirst, FindsTheFirstLinkThatHoldsThePart)
{
    const FirstCase &c = GetParam();
    const LinkList links(c.links);
    EXPECT_EQ(links.firstContaining(c.part), c.first);
}

INSTANTIATE_TEST_SUITE_P(Parts, LinkListFirst, ::testing::ValuesIn(kFirstCases), RowName());

TEST(LinkList, KeepsEachLinkAsItWasAppended)
{
    LinkList links;
    EXPECT_TRUE(links.isEmpty());
    links.append("http://www.eins.de/");
    links.append(QByteArrayView("http://www.zwei.de/x?a=1&b=2"));
    links.append("h");
    links.squeeze();
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links.at(0), "http://www.eins.de/");
    EXPECT_EQ(links.at(1), "http://www.zwei.de/x?a=1&b=2");
    EXPECT_EQ(links.last(), "h");
    EXPECT_EQ(links.toList(), (QList<QByteArray>{"http://www.eins.de/", "http://www.zwei.de/x?a=1&b=2", "h"}));
    EXPECT_EQ(links, (LinkList{"http://www.eins.de/", "http://www.zwei.de/x?a=1&b=2", "h"}));
    EXPECT_NE(links, (LinkList{"http://www.eins.de/", "http://www.zwei.de/x?a=1&b=2h"}));
    EXPECT_NE(links, LinkList());
}

// A list as long as a 64 MiB answer can give: a part found near its end and one found in none
// still name the right link.
TEST(LinkList, FindsTheLinkAmongMillions)
{
    LinkList links;
    for (int i = 0; i < 2000000; ++i)
        links.append(i % 2 == 0 ? QByteArrayView("http://www.eins.de/") : QByteArrayView("http://zwei.de/"));
    links.append("http://www.kunde.de/");
    EXPECT_EQ(links.firstContaining("www.kunde.de"), 2000000);
    EXPECT_EQ(links.firstContaining("zwei"), 1);
    EXPECT_EQ(links.firstContaining("www.kunde.de/x"), -1);
}

} // namespace
