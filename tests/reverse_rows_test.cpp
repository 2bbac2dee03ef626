// SPDX-License-Identifier: MIT
// The built-in reverse rows at work, and forward-then-back round trips.
#include <gtest/gtest.h>

#include "engine/text.h"
#include "test_support.h"

namespace roz {
namespace {

using testing::Builtin;
using testing::Mangle;
using testing::RulesOnly;

// Restores with the compiled tables. Lower-casing is off unless asked for, so capitals that no row
// touches come back as they were.
std::string Restore(const std::string& text, bool lowerFirst = false) {
    auto s = RulesOnly();
    s.LowerCaseFirst = lowerFirst;
    return RestoreText(text, s, testing::Compiled());
}

// Matches do not overlap, and a row does not collapse its own output again: nine ! make three
// groups and stay "!!!", and seven x make two groups, each leaving an x, with the last x becoming
// ch.
TEST(ReverseRows, Examples) {
    const struct {
        const char* name;
        std::string text, expected;
    } rows[] = {
        {"q to kv", "q", "kv"},
        {"iq is put back", "iq", "iq"},
        {"icq is put back", "icq", "icq"},
        {"x to ch", "x", "ch"},
        {"xxx to x", "xxx", "x"},
        {"x and xxx in one text", "xata a taxxxi", "chata a taxi"},
        {"seven x", "xxxxxxx", "xxch"},
        {"aaa", "aaa", "á"},
        {"eee", "eee", "é"},
        {"iii", "iii", "í"},
        {"ooo", "ooo", "ó"},
        {"yyy", "yyy", "ý"},
        {"uuu", "uuu", "ů"},
        {"uuu after a space", "a uuu", "a ú"},
        {"w to v", "w", "v"},
        {"www kept", "www", "www"},
        {"wifi kept", "wifi", "wifi"},
        {"rz", "rzeka", "řeka"},
        {"zh", "zhena", "žena"},
        {"cz and y", "czay", "čaj"},
        {"!!! to !", "!!!", "!"},
        {"nine ! to three", "!!!!!!!!!", "!!!"},
        {"á written small in capitals", "MAAAM", "MáM"},
        {"closing phrase deleted", " ToKiO HoTeL RuLezZz!!!", " "},
        {"heart deleted", "<3", ""},
        {"hajat", "hajat", "spát"},
        {"dadynkat has no row", "dadynkat", "dadynkat"},
        {"árz", "árz", "ář"},
        {"row 115 after row 85", "ár:dz", "ař"},
        {"chote", "chote", "choťe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Restore(row.text), row.expected);
    }
    // Rows match whatever the case but write their replacement as it stands, so AAA becomes á
    // either way; lower-casing the text first changes only the two M.
    EXPECT_EQ(Restore("MAAAM", true), "mám");
}

// Going back is not an exact inverse, so `restored` is pinned separately from `text`: "květina"
// becomes "qetina" and returns as "kvetina", without its ě.
TEST(ReverseRows, RoundTrips) {
    const struct {
        const char* name;
        std::string text, mangled, restored;
    } rows[] = {
        {"capital Tě written by a row", "Mám tě moc rád", "Maaam te mocinky raaad",
         "Mám Tě moc rád"},
        {"capital J lost", "Jsem moc smutný", "ysem mocinky smutnyyy", "jsem moc smutný"},
        {"miluju", "Miluju tě", "lowiiiskuyu te", "miluju te"},
        {"květina", "květina", "qetina", "kvetina"},
        {"dekuju", "Dekuju za pivo", "Dekuyu za piiivo", "děkuju za pívo"},
        {"exclamation marks", "Ahoj!!!", "ayoy!!!!!!!!!", "ahoj!!!"},
        {"xchx", "xchx", "xxxxxxx", "xxch"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string mangled = Mangle(row.text, RulesOnly(), 1);
        EXPECT_EQ(mangled, row.mangled);
        // Restores what Mangle really gave, not the expected `mangled`, so an error on the way
        // there can fail both checks of a row.
        EXPECT_EQ(Restore(mangled), row.restored);
    }
}

}  // namespace
}  // namespace roz
