// SPDX-License-Identifier: MIT
#include "engine/integer.h"

#include <gtest/gtest.h>

#include <string>

namespace roz {
namespace {

// Checks ReadInteger against a table of decimal and hexadecimal spellings, signs, range limits and
// malformed texts.
TEST(ReadInteger, Table) {
    const struct {
        const char* name;
        std::string text;
        // Text that can't be read, or whose value doesn't fit 32 signed bits, gives 0, the same as
        // a real zero would. "$80000000" is 2147483648, one above the largest value, so it gives 0
        // and doesn't wrap to a negative number. The smallest value is written as a subtraction
        // because 2147483648 alone doesn't fit a 32-bit int.
        std::int32_t value;
    } rows[] = {
        {"plain", "4", 4},
        {"leading spaces", "   12", 12},
        {"plus sign", "+7", 7},
        {"minus sign", "-1", -1},
        {"smallest", "-2147483648", -2147483647 - 1},
        {"largest", "2147483647", 2147483647},
        {"one above largest", "2147483648", 0},
        {"one below smallest", "-2147483649", 0},
        {"far too large", "99999999999", 0},
        {"dollar hex", "$1F", 31},
        {"x hex", "xff", 255},
        {"capital X hex", "X10", 16},
        {"0x hex", "0x10", 16},
        {"negative hex", "-$10", -16},
        {"largest hex", "$7FFFFFFF", 2147483647},
        {"hex too large", "$80000000", 0},
        {"empty", "", 0},
        {"sign alone", "-", 0},
        {"fraction with comma", "4,5", 0},
        {"fraction with point", "4.5", 0},
        {"letters", "abc", 0},
        {"trailing space", "4 ", 0},
        {"hex prefix alone", "$", 0},
        {"hex digits without prefix", "1F", 0},
        {"leading zeros", "0007", 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadInteger(row.text), row.value);
    }
}

}  // namespace
}  // namespace roz
