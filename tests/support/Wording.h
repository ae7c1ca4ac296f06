#pragma once

#include "support/RowName.h"

#include <gtest/gtest.h>

#include <QString>

// One row of a module's table of user texts: what the code says, and the German text the
// user reads, letter for letter. Every other test names the text by its constant.
struct WordingCase : NamedRow {
    QString text;
    const char *german; // UTF-8
};

struct Wording : ::testing::TestWithParam<WordingCase> {};

// Each folder's test program instantiates this with its modules' tables, named by RowName.
TEST_P(Wording, IsTheGermanTextLetterForLetter)
{
    EXPECT_EQ(GetParam().text, QString::fromUtf8(GetParam().german)) << GetParam().name;
}
