#include "run/QueryEncoding.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct EncodingCase : NamedRow {
    const char16_t *term;
    const char16_t *encoded;   // after EncodeQuery
    const char16_t *queryText; // after the space replacement
};

// The term with its control characters spelled out, so listings stay on one line.
void PrintTo(const EncodingCase &c, std::ostream *os)
{
    // GoogleTest finds PrintTo through the namespace of EncodingCase, so both must stay in the
    // same one. Codes are padded to two digits: a tab prints as \x09, not \x9.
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
    // A typed plus must become %2B before spaces become plus signs. "Haus+Garten Bau" gives
    // "Haus%2BGarten+Bau"; in the other order both would end as %2B and the space would be lost.
    EXPECT_EQ(encodedQueryFor(term), QString::fromUtf16(c.queryText));
}

// Terms are read up to their terminating zero, so a row cannot contain the character U+0000.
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

struct CharsetCase : NamedRow {
    const char16_t *term;
    TermCharset charset;
    const char16_t *queryText; // what goes into the row's addresses
};

struct CharsetEncodingTest : ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetEncodingTest, WritesTheBytesOfTheRowsCharacterSetBeyondAscii)
{
    const CharsetCase &c = GetParam();
    const QString term = QString::fromUtf16(c.term);
    EXPECT_EQ(encodedQueryFor(term, c.charset), QString::fromUtf16(c.queryText));
    // The second route converts a query that is already encoded. It may touch only characters
    // beyond ASCII: encoding the percent signs again would turn %26 into %2526.
    EXPECT_EQ(queryInCharset(encodedQueryFor(term), c.charset), QString::fromUtf16(c.queryText));
}

// The ö becomes two bytes in UTF-8, C3 B6, and one in Windows-1252, F6. Letters that Windows-1252
// lacks turn into an encoded question mark, so "łódź" keeps only ó and d. The emoji is two UTF-16
// units but one character of four UTF-8 bytes, so units must not be converted singly.
const CharsetCase kCharsetCases[] = {
    {"Utf8Umlaut", u"gartenmöbel", TermCharset::Utf8, u"gartenm%C3%B6bel"},
    {"Windows1252Umlaut", u"gartenmöbel", TermCharset::Windows1252, u"gartenm%F6bel"},
    {"CodePageTextKeepsTheUmlaut", u"gartenmöbel", TermCharset::CodePageText, u"gartenmöbel"},
    {"Utf8WithTheEightAndSpaces", u"Müller & Söhne", TermCharset::Utf8, u"M%C3%BCller+%26+S%C3%B6hne"},
    {"Windows1252WithTheEightAndSpaces", u"Müller & Söhne", TermCharset::Windows1252, u"M%FCller+%26+S%F6hne"},
    {"SharpSAndEuro1252", u"Straße 5€", TermCharset::Windows1252, u"Stra%DFe+5%80"},
    {"SharpSAndEuroUtf8", u"Straße 5€", TermCharset::Utf8, u"Stra%C3%9Fe+5%E2%82%AC"},
    {"LetterWindows1252Lacks", u"łódź", TermCharset::Windows1252, u"%3F%F3d%3F"},
    {"SameLettersInUtf8", u"łódź", TermCharset::Utf8, u"%C5%82%C3%B3d%C5%BA"},
    {"SurrogatePairInUtf8", u"a😀b", TermCharset::Utf8, u"a%F0%9F%98%80b"},
    {"PercentAndAsciiStay", u"100% a/b", TermCharset::Utf8, u"100%+a/b"},
    {"PlusTypedStaysEncoded", u"C++ Kurs", TermCharset::Windows1252, u"C%2B%2B+Kurs"},
};

INSTANTIATE_TEST_SUITE_P(Table, CharsetEncodingTest, ::testing::ValuesIn(kCharsetCases), RowName());

struct UnsentCase : NamedRow {
    const char16_t *term;
    TermCharset charset;
    std::vector<const char16_t *> letters; // sent as "?"
};

struct UnsentLettersTest : ::testing::TestWithParam<UnsentCase> {};

TEST_P(UnsentLettersTest, NamesEachLetterTheRowSendsAsAQuestionMarkOnce)
{
    const UnsentCase &c = GetParam();
    QStringList expected;
    for (const char16_t *letter : c.letters)
        expected << QString::fromUtf16(letter);
    EXPECT_EQ(unsentLetters(encodedQueryFor(QString::fromUtf16(c.term)), c.charset), expected);
}

const UnsentCase kUnsentCases[] = {
    {"Windows1252", u"Łódź", TermCharset::Windows1252, {u"Ł", u"ź"}},
    {"BuiltInRow", u"Łódź", TermCharset::CodePageText, {u"Ł", u"ź"}},
    {"Utf8LacksNone", u"Łódź 中", TermCharset::Utf8, {}},
    {"EachLetterOnce", u"łaźnia łódź", TermCharset::Windows1252, {u"ł", u"ź"}},
    {"LetterBeyondTheBmpIsOne", u"a😀b😀", TermCharset::Windows1252, {u"😀"}},
    {"Windows1252HasThemAll", u"Straße 5€ „Müller“ – œ", TermCharset::Windows1252, {}},
    {"QuestionMarkTypedIsSent", u"wer? wie?", TermCharset::CodePageText, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, UnsentLettersTest, ::testing::ValuesIn(kUnsentCases), RowName());

} // namespace
