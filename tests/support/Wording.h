#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

// One row of a module's table of user texts: what the code says, and the German of the
// design, letter for letter. Every other test names the text by its constant.
struct WordingCase {
    const char *name;
    QString text;
    const char *german; // UTF-8
};

inline void PrintTo(const WordingCase &c, std::ostream *os)
{
    *os << c.name;
}

struct Wording : ::testing::TestWithParam<WordingCase> {};

// Each folder's test program instantiates this with its modules' tables.
TEST_P(Wording, IsTheDesignedGerman)
{
    EXPECT_EQ(GetParam().text, QString::fromUtf8(GetParam().german)) << GetParam().name;
}

inline std::string wordingName(const ::testing::TestParamInfo<WordingCase> &row)
{
    return row.param.name;
}
