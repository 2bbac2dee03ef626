// SPDX-License-Identifier: MIT
// The built-in forward rows at work: rules on, appends off, case off.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "test_support.h"

namespace roz {
namespace {

using testing::Mangle;
using testing::MangleResults;
using testing::RulesOnly;

// Checks what the built-in forward rows make of short texts under the settings from RulesOnly.
// Entries without chance are held to one exact text, chance entries to the exact set of texts they
// may give, and the comma rows also to how often each result comes up. The tables drive the first
// two tests, and SCOPED_TRACE names the entry that failed.
TEST(ForwardRows, SingleResultExamples) {
    const struct {
        const char* name;
        // The whole result is compared, so an entry also pins how rows act on text around a match:
        // each of the three marks in "Ahoj!!!" becomes three, which gives nine.
        std::string text, expected;
    } rows[] = {
        {"v then kw makes q", "kv", "q"},
        {"kv inside a word", "květina", "qetina"},
        {"capital K matched, q written small", "Kvě", "qe"},
        {"long i tripled", "í", "iii"},
        {"pít", "pít", "piiit"},
        {"kvítek", "kvítek", "qiiitek"},
        {"x tripled", "x", "xxx"},
        {"ch after the tripling of x", "ch", "x"},
        {"ch and x in one text", "Chata a taxi", "xata a taxxxi"},
        {"ř", "řeka", "rzeka"},
        {"č then j", "čaj", "czay"},
        {"ú", "úl", "uuul"},
        {"ů", "ůl", "uuul"},
        {"Ahoj to ayoy despite the capital", "Ahoj", "ayoy"},
        {"eyt to 8", "bejt", "b8"},
        {"nejlepší with a final space", "nejlepší ", "besth "},
        {"moc needs spaces, hezk stem", "je to moc hezké", "ye to mocinky klaaasnoushkeee"},
        {"ty vole with a final space", "a ty vole ", "a twe "},
        {"ty vole without the space", "a ty vole", "a ty wole"},
        {"exclamation mark tripled", "!", "!!!"},
        {"Ahoj!!!", "Ahoj!!!", "ayoy!!!!!!!!!"},
        {"ď comes late", "teď", "ted"},
        {"ch and spinkat", "chci spinkat", "xci hajinkat"},
        {"dekuju no longer matches after j to y", "Dekuju za pivo", "Dekuyu za piiivo"},
        {"row 60 never fires", "v prdeli", "w prdeli"},
        {"row 129 never fires", "ale ", "ae "},
        {"emoji and invalid bytes pass through", "😀v\xff", "😀w\xff"},
        {"line breaks are ordinary characters", "kv\r\nkv", "q\r\nq"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No entry in this table may depend on a draw, so the same text has to come out under
        // three different seeds.
        for (std::uint32_t seed : {1u, 2u, 3u}) EXPECT_EQ(Mangle(row.text, RulesOnly(), seed), row.expected);
    }
}

TEST(ForwardRows, ChanceRowsOverManySeeds) {
    const struct {
        const char* name;
        std::string text;
        std::set<std::string> results;
    } rows[] = {
        {"row 40 pads a full stop", "a. b", {"a =D. b", "a. b"}},
        {"row 40 changes only the first", "a. b. c", {"a =D. b. c", "a. b. c"}},
        {"rows 41 and 42 on one comma", "a, b", {"a, b", "a kua, b", "a woe, b", "a woe kua, b"}},
        {"row 46 or row 117", "spát", {"hajat", "dadynkat"}},
        {"row 46 changes the first only", "spát spát", {"hajath dadynkat", "dadynkath dadynkat"}},
        {"row 119", "drát", {"dlaaat", "draaat"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set equality works both ways: a result outside the set fails, and so does a listed
        // result that never came up.
        EXPECT_EQ(MangleResults(row.text, RulesOnly()), row.results);
    }
}

TEST(ForwardRows, CommaShares) {
    std::map<std::string, int> counts;
    const int runs = 15000;
    for (std::uint32_t seed = 0; seed < runs; ++seed) ++counts[Mangle("a, b", RulesOnly(), seed)];
    // The shares are those of two independent draws, 1/3 for "kua" and 1/5 for "woe": neither
    // fires in 2/3 * 4/5 = 8/15 of the runs, 8000 of 15000, and both fire in 1/15, 1000. The
    // margin is 300 runs. Multiplying before dividing keeps the integer division exact.
    EXPECT_NEAR(counts["a, b"], runs * 8 / 15, runs / 50);
    EXPECT_NEAR(counts["a kua, b"], runs * 4 / 15, runs / 50);
    EXPECT_NEAR(counts["a woe, b"], runs * 2 / 15, runs / 50);
    EXPECT_NEAR(counts["a woe kua, b"], runs * 1 / 15, runs / 50);
}

}  // namespace
}  // namespace roz
