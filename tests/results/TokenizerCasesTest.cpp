// The corners of the tokenizer, each with the tokens an HTML5 browser reads there (the same as
// html5lib's: the differential test compares them on whole pages).
#include "ReaderText.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct Case {
    const char *name;
    std::string_view page;
    const char *tokens;
};

// clang-format off
const Case kCases[] = {
    {"reference with semicolon", "a&amp;b", "T\ta&b\n"},
    {"legacy reference without semicolon", "a&ampb &lt", "T\ta&b <\n"},
    {"longest name wins", "&notin; &notin &noti; &not", "T\t\xE2\x88\x89 \xC2\xACin \xC2\xACi; \xC2\xAC\n"},
    {"no such name", "&foo; &; & x &#; &#x;", "T\t&foo; &; & x &#; &#x;\n"},
    {"two code points", "&NotEqualTilde;", "T\t\xE2\x89\x82\xCC\xB8\n"},
    {"numeric references", "&#65;&#x42&#0067;&#x80;&#x9F;&#x81;",
     "T\tABC\xE2\x82\xAC\xC5\xB8\xC2\x81\n"},
    {"numeric references out of range", "&#0;&#xD800;&#x110000;&#99999999999999;",
     "T\t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"},
    {"attribute keeps a legacy name before = or a letter",
     "<a href=\"?a=1&copy=2&copyx&copy;=3&copy\">",
     "S\ta\t\thref\t?a=1&copy=2&copyx\xC2\xA9=3\xC2\xA9\n"},
    {"attribute decodes a legacy name before other bytes", "<a href='&amp&lt;&gt.'>", "S\ta\t\thref\t&<>.\n"},
    {"names in lower case, the first of two attributes kept", "<DIV ID=a Class=b id=c CLASS=d>",
     "S\tdiv\t\tid\ta\tclass\tb\n"},
    {"three quotings", "<p a=\"1 '\" b='2 \"' c=3'\"<`=>", "S\tp\t\ta\t1 '\tb\t2 \"\tc\t3'\"<`=\n"},
    {"unquoted value ends at >", "<a href=x>y>", "S\ta\t\thref\tx\nT\ty>\n"},
    {"attribute without value and self-closing", "<input disabled/><br/>",
     "S\tinput\t/\tdisabled\t\nS\tbr\t/\n"},
    {"slash inside a tag", "<a / href=1 / >", "S\ta\t\thref\t1\n"},
    {"end tag drops its attributes", "</p class=x>", "E\tp\n"},
    {"empty comment", "<!-->x<!--->", "C\t\nT\tx\nC\t\n"},
    {"comment ends at --!>", "<!-- a -- b --!>c", "C\t a -- b \nT\tc\n"},
    {"bogus comments", "<?php x ?></ a><!x>", "C\t?php x ?\nC\t a\nC\tx\n"},
    {"not a tag", "<> </> < a <1 </", "T\t<>  < a <1 </\n"},
    {"doctype", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
     "D\thtml\t=-//W3C//DTD HTML 4.01 Transitional//EN\t~\t\n"},
    {"doctype cut short", "<!doctype", "D\t\t~\t~\tquirks\n"},
    {"title is text with references", "<title>a<b>&amp;</title >", "S\ttitle\t\nT\ta<b>&\nE\ttitle\n"},
    {"style is text without references", "<style>a>b{x:'&amp;'}</STYLE>",
     "S\tstyle\t\nT\ta>b{x:'&amp;'}\nE\tstyle\n"},
    {"textarea ends at its own end tag only", "<textarea></text></textareax></textarea>",
     "S\ttextarea\t\nT\t</text></textareax>\nE\ttextarea\n"},
    {"</script inside a string", "<script>s=\"</script\"+\">\";</script>x",
     "S\tscript\t\nT\ts=\"</script\"+\">\";\nE\tscript\nT\tx\n"},
    {"</script> hidden by <!--<script>", "<script><!--<script>a=\"</script>\"--></script>b",
     "S\tscript\t\nT\t<!--<script>a=\"</script>\"-->\nE\tscript\nT\tb\n"},
    {"</script> ends <!-- without <script>", "<script><!-- a </script> -->",
     "S\tscript\t\nT\t<!-- a \nE\tscript\nT\t -->\n"},
    {"plaintext to the end", "<plaintext></plaintext><b>", "S\tplaintext\t\nT\t</plaintext><b>\n"},
    {"CR LF and lone CR", "a\r\nb\rc<p\rclass=\"x\r\ny\">", "T\ta\\nb\\nc\nS\tp\t\tclass\tx\\ny\n"},
    {"NUL in data stays, in names and values it is U+FFFD", std::string_view("a\0<p\0 x\0=\"\0\">", 13),
     "T\ta\\x00\nS\tp\xEF\xBF\xBD\t\tx\xEF\xBF\xBD\t\xEF\xBF\xBD\n"},
    {"NUL in raw text is U+FFFD", std::string_view("<title>\0</title>", 16),
     "S\ttitle\t\nT\t\xEF\xBF\xBD\nE\ttitle\n"},
    {"tag cut off at the end is dropped", "a<div class=\"x", "T\ta\n"},
};
// clang-format on

class TokenizerCase : public testing::TestWithParam<Case>
{};

TEST_P(TokenizerCase, GivesTheBrowsersTokens)
{
    EXPECT_EQ(ReaderText::tokens(GetParam().page), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(HtmlTokenizer, TokenizerCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &row) {
                             std::string name;
                             for (const char *c = row.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
