// The ancestors of links as a browser's tree holds them, on the rules a reader without a tree
// builder gets wrong: implied ends, implied table parts, blocks that stop an end tag, misnested
// formatting, content outside the cells of a table, select, svg and the quirks of old doctypes.
#include "ReaderText.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct Case {
    const char *name;
    const char *page;
    const char *links; // "A\thref\tancestor...", the root first
};

// clang-format off
const Case kCases[] = {
    {"a p ends the p before", "<p><a href=1>x<p><a href=2>y",
     "A\t1\thtml\tbody\tp\nA\t2\thtml\tbody\tp\n"},
    {"a block ends the p", "<p>x<div id=d><a href=1>",
     "A\t1\thtml\tbody\tdiv#d\n"},
    {"li and dt/dd end their like", "<ul><li><a href=1>a<li><a href=2>b</ul><dl><dt><a href=3>c<dd><a href=4>d",
     "A\t1\thtml\tbody\tul\tli\nA\t2\thtml\tbody\tul\tli\nA\t3\thtml\tbody\tdl\tdt\nA\t4\thtml\tbody\tdl\tdd\n"},
    {"cells and rows end their like, with the implied tbody",
     "<table><tr><td><a href=1>a<td><a href=2>b<tr><th><a href=3>c</table><a href=4>",
     "A\t1\thtml\tbody\ttable\ttbody\ttr\ttd\nA\t2\thtml\tbody\ttable\ttbody\ttr\ttd\n"
     "A\t3\thtml\tbody\ttable\ttbody\ttr\tth\nA\t4\thtml\tbody\n"},
    {"void elements hold nothing", "<br><img src=x><input><hr><a href=1>",
     "A\t1\thtml\tbody\n"},
    {"an end tag closes to its element", "<div id=r class=\"g  x\"><span><a href=1></a></div><a href=2>",
     "A\t1\thtml\tbody\tdiv#r.g.x\tspan\nA\t2\thtml\tbody\n"},
    {"an end tag stops at a block", "<span><div></span><a href=1>",
     "A\t1\thtml\tbody\tspan\tdiv\n"},
    {"an end tag with nothing open is ignored", "<div></p></li></td><a href=1>",
     "A\t1\thtml\tbody\tdiv\n"},
    {"a link ends the link before", "<a href=1>x<a href=2>y",
     "A\t1\thtml\tbody\nA\t2\thtml\tbody\n"},
    {"formatting reopened after a block", "<p><b>x</p><a href=1>y",
     "A\t1\thtml\tbody\tb\n"},
    {"a link cut by a block is copied into it", "<a href=1>x<div>y</a>z",
     "A\t1\thtml\tbody\nA\t1\thtml\tbody\tdiv\n"},
    {"content outside the cells goes before the table", "<div><table><a href=1>x</a><tr><td>c</table>",
     "A\t1\thtml\tbody\tdiv\n"},
    {"a table ends a p, not in quirks mode", "<!DOCTYPE html><p><table><td><a href=1>",
     "A\t1\thtml\tbody\ttable\ttbody\ttr\ttd\n"},
    {"a table stays in a p in quirks mode", "<p><table><td><a href=1>",
     "A\t1\thtml\tbody\tp\ttable\ttbody\ttr\ttd\n"},
    {"an HTML 4.01 doctype without system id is quirks",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p><table><td><a href=1>",
     "A\t1\thtml\tbody\tp\ttable\ttbody\ttr\ttd\n"},
    {"tags in a select are dropped", "<select><option><a href=1>x</select><a href=2>",
     "A\t2\thtml\tbody\n"},
    {"an svg link is no HTML link; foreignObject holds HTML",
     "<svg><a href=1></a><foreignObject><a href=2>",
     "A\t2\thtml\tbody\tsvg:svg\tsvg:foreignObject\n"},
    {"inside svg, style is markup", "<svg><style><a href=1></style></svg><a href=2>",
     "A\t2\thtml\tbody\n"},
    {"a second body gives its attributes", "<body><body class=b id=i><a href=1>",
     "A\t1\thtml\tbody#i.b\n"},
    {"a link in the head opens the body", "<html class=h><head><title>t</title><a href=1>",
     "A\t1\thtml.h\tbody\n"},
    {"noscript is markup for a reader without scripts", "<p><noscript><a href=1></a></noscript>",
     "A\t1\thtml\tbody\tp\tnoscript\n"},
    {"a link in a noscript of the head leaves the head", "<noscript><a href=1></a></noscript>",
     "A\t1\thtml\tbody\n"},
    {"a frameset replaces a body that showed nothing", "<div><frameset><a href=1>",
     ""},
};
// clang-format on

class ElementStackCase : public testing::TestWithParam<Case>
{};

TEST_P(ElementStackCase, GivesTheBrowsersAncestors)
{
    EXPECT_EQ(ReaderText::links(GetParam().page), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(PageLinks, ElementStackCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &row) {
                             std::string name;
                             for (const char *c = row.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
