#include "run/QueryEncoding.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase : NamedRow {
    const char16_t *term;
    const char16_t *encoded;   // after EncodeQuery
    const char16_t *queryText; // after the space replacement
};

// The term with its control characters spelled out, so listings stay on one line.
void PrintTo(const EncodingCase &c, std::ostream *os)
{
    for (const QChar ch : QString::fromUtf16(c.term)) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            *os << "\\x" << QByteArray::number(ch.unicode(), 16).rightJustified(2, '0').toStdString();
        else
            *os << QString(ch).toStdString();
    }
}

struct QueryEncodingTest : ::testing::TestWithParam<EncodingCase> {};

TEST_P(QueryEncodingTest, EncodesTheEightCharactersAndControlsOnly)
{
    const EncodingCase &c = GetParam();
    const QString term = QString::fromUtf16(c.term);
    EXPECT_EQ(EncodeQuery(term), QString::fromUtf16(c.encoded));
    EXPECT_EQ(encodedQueryFor(term), QString::fromUtf16(c.queryText));
}

const EncodingCase kEncodingCases[] = {
    {"PlusAndSpace", u"Haus+Garten Bau", u"Haus%2BGarten Bau", u"Haus%2BGarten+Bau"},
    {"MinusAndDot", u"Auto-Test 2.0", u"Auto%2DTest 2%2E0", u"Auto%2DTest+2%2E0"},
    {"EqualsAndQuestionMark", u"Preis = 5?", u"Preis %3D 5%3F", u"Preis+%3D+5%3F"},
    {"PercentStays", u"100%", u"100%", u"100%"},
    {"UmlautsStayAmpersandEncoded", u"Müller & Söhne", u"Müller %26 Söhne", u"Müller+%26+Söhne"},
    {"StarAndAt", u"a*b@c", u"a%2Ab%40c", u"a%2Ab%40c"},
    {"AllEightCharacters", u"+-&*.=?@", u"%2B%2D%26%2A%2E%3D%3F%40", u"%2B%2D%26%2A%2E%3D%3F%40"},
    {"OtherPunctuationStays", u"#/:,;\"'()[]ß", u"#/:,;\"'()[]ß", u"#/:,;\"'()[]ß"},
    {"TwoSpaces", u"a  b", u"a  b", u"a++b"},
    {"SpacesAtBothEnds", u" ab ", u" ab ", u"+ab+"},
    {"Empty", u"", u"", u""},
    // Control characters would break the request line.
    {"LineBreakInTheTerm", u"a\r\nHost: x", u"a%0D%0AHost: x", u"a%0D%0AHost:+x"},
    {"TabAndControls", u"\t\x1f\x7f", u"%09%1F%7F", u"%09%1F%7F"},
};

INSTANTIATE_TEST_SUITE_P(Table, QueryEncodingTest, ::testing::ValuesIn(kEncodingCases), RowName());

} // namespace
