#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

namespace TableRows {

// The first field of a table test's row: its name. A row that derives from it prints as its
// name, in ctest's list of tests and in failure messages, instead of as raw bytes.
struct Named {
    const char *name;
};

template <typename Row, typename = std::enable_if_t<std::is_base_of_v<Named, Row>>>
std::ostream &operator<<(std::ostream &os, const Row &row)
{
    return os << row.name;
}

} // namespace TableRows

using NamedRow = TableRows::Named;

// Names the rows of a table test after their name field, for INSTANTIATE_TEST_SUITE_P: the
// row's name ends the test's name, so a failing row is known by it.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row> &info) const
    {
        return std::string(info.param.name);
    }
};
