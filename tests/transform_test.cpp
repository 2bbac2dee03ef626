// SPDX-License-Identifier: MIT
#include "engine/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/text.h"
#include "reference/reference.h"
#include "test_support.h"

namespace roz {
namespace {

using testing::AllOff;
using testing::Builtin;
using testing::Mangle;
using testing::MangleResults;

// First seed whose draws, made in the order of a run, pick these entries.
std::uint32_t SeedPicking(int skippedDraws, std::int32_t smiley, std::int32_t babble,
                          const TransformSettings& s) {
    // The loop has no upper limit: smiley must be in 0..16 and babble in 0..40 when their option
    // is on, or it never ends.
    for (std::uint32_t seed = 0;; ++seed) {
        auto g = Generator::Fixed(seed);
        // The draws follow a run's order: reseed, one draw per chance row, the smiley, then the
        // phrase. Any other order would find a seed that picks different entries.
        g.Reseed();
        for (int i = 0; i < skippedDraws; ++i) g.Next();
        // With the option off, the left side ends the test before a draw is made, so the phrase
        // gets the draw the smiley would have had.
        if (s.AppendSmiley && g.RandomBelow(17) != smiley) continue;
        if (s.AppendBabble && g.RandomBelow(41) != babble) continue;
        return seed;
    }
}

TEST(MangleText, AllOptionsOffLeavesTheText) {
    // The texts would show a stray option at once: "kv" is changed by the forward rules, and a
    // capital by lower-casing.
    for (const std::string text : {"", "Ahoj světe!", "kv\r\n😀\xff", "  "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Mangle(text, AllOff(), 1), text);
    }
}

TEST(MangleText, Alternating) {
    auto s = AllOff();
    s.CaseMode = TCaseMode::Alternating;
    const struct {
        const char* name;
        std::string text, expected;
    } rows[] = {
        {"plain", "ahoj svete", "AhOj sVeTe"},
        {"accented letters", "žluťoučký kůň", "ŽlUťOuČkÝ KůŇ"},
        {"one letter", "a", "A"},
        {"CR LF takes two positions", "ab\r\ncd", "Ab\r\nCd"},
        {"emoji takes one position", "😀ab", "😀aB"},
        {"invalid byte takes one position",
         "\xff"
         "ab",
         "\xff"
         "aB"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Mangle(row.text, s, 3), row.expected);
    }
}

TEST(MangleText, AppendedPartsAreCaseChangedByPosition) {
    auto s = AllOff();
    s.CaseMode = TCaseMode::Alternating;
    s.AppendSmiley = true;
    // The smiley is appended before the case change and the count runs on into it: a is 0, the
    // space 1, x 2 and D 3, which gives "A Xd".
    EXPECT_EQ(Mangle("a", s, SeedPicking(0, 14, 0, s)), "A Xd");  // smiley " xD"
}

TEST(MangleText, EmptyTextWithSmileyGivesTheSmileyAlone) {
    auto s = AllOff();
    s.AppendSmiley = true;
    // The smiley keeps its leading space even with no text before it. The babble argument is
    // ignored here, as that option is off.
    EXPECT_EQ(Mangle("", s, SeedPicking(0, 14, 0, s)), " xD");
}

TEST(MangleText, SmileyStandsBeforeBabbleAndAllCanBeDrawn) {
    auto s = AllOff();
    s.AppendSmiley = true;
    s.AppendBabble = true;
    std::set<std::string> smileys;
    std::set<std::string> babbles;
    const auto& store = Builtin();
    // There are 17 * 41 = 697 pairs of entries. The test does not need each pair, just each smiley
    // and each phrase at least once.
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        const std::string out = Mangle("x", s, seed);
        bool found = false;
        for (const auto& smiley : store.Smileys) {
            for (const auto& babble : store.Babble) {
                // No separator is added between the parts, since each entry brings its own leading
                // space.
                if (out == "x" + smiley + babble) {
                    smileys.insert(smiley);
                    babbles.insert(babble);
                    found = true;
                }
            }
        }
        ASSERT_TRUE(found) << out;
    }
    EXPECT_EQ(smileys.size(), 17u);
    EXPECT_EQ(babbles.size(), 40u);  // " MTMMMMMR" stands twice
}

TEST(MangleText, WholeRunWithRulesAppendsAndAlternatingCase) {
    TransformSettings s;  // the window's defaults: rules, both appends, alternating
    // Five chance rows draw before the smiley and the phrase.
    const auto seed = SeedPicking(5, 14, 20, s);  // " xD", " *LoWe*"
    // The rules give "ayoy swete", ten characters, so the appended part starts at position 10: x
    // at 11 is small, D at 12 capital, and "LoWe" from 15 on turns into "lOwE".
    EXPECT_EQ(Mangle("Ahoj světe", s, seed), "AyOy sWeTe xD *lOwE*");
    s.AppendSmiley = s.AppendBabble = false;
    // With both appends off, the seed need not be a searched one.
    EXPECT_EQ(Mangle("Ahoj světe", s, 77), "AyOy sWeTe");
}

double UpperShare(std::int32_t n, std::int32_t m) {
    auto s = AllOff();
    s.CaseMode = TCaseMode::Random;
    s.RandomRange = n;
    s.CaseModulus = m;
    // The text is all small letters, so each capital A in the output is a character the case
    // change did not lower. The fixed seed keeps the share the same from run to run.
    const std::string out = Mangle(std::string(30000, 'a'), s, 11);
    return static_cast<double>(std::count(out.begin(), out.end(), 'A')) / 30000.0;
}

TEST(MangleText, RandomCaseShares) {
    const struct {
        std::int32_t n, m;
        double share;
    } rows[] = {
        {4, 2, 1.0 / 2},
        {3, 2, 2.0 / 3},
        {5, 2, 3.0 / 5},
        {4, 3, 3.0 / 4},
        {10, 3, 7.0 / 10},
        {4, 1, 0.0},
        {77, 1, 0.0},
        {4, 5, 1.0},
        {0, 2, 1.0},
        {1, 2, 1.0},
        {4, -2, 1.0 / 2},
        {4, -1, 0.0},
        {-1, 2, 1.0 / 2},
        {-2147483647 - 1, 2, 1.0 / 2},
        {2147483647, 2, 1.0 / 2},
        {2147483647, -1, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("N=" + std::to_string(row.n) + " M=" + std::to_string(row.m));
        // With 30000 draws the standard deviation of a share is below 0.003, so 0.02 leaves wide
        // room for chance and still tells 3/5 from 2/3.
        EXPECT_NEAR(UpperShare(row.n, row.m), row.share, 0.02);
    }
}

// The model's test of the random case change, at the edges of 32 bits: the
// engine is held to the model by the differential tests.
TEST(MangleText, RandomCaseLowersUsesRPlusOne) {
    using reference::RandomCaseLowers;
    // r = 1 gives 2, which 2 divides; r = 0 gives 1, which it does not. Testing r itself would
    // swap the two results.
    EXPECT_TRUE(RandomCaseLowers(1, 2));
    EXPECT_FALSE(RandomCaseLowers(0, 2));
    // Adding 1 to the largest value wraps to the smallest, which -1 divides. In C++ both that sum
    // and that division overflow 32-bit signed arithmetic, so they cannot be computed there
    // directly.
    EXPECT_TRUE(RandomCaseLowers(2147483647, -1));
    EXPECT_FALSE(RandomCaseLowers(2147483647, 2147483647));
    // r + 1 is -2147483647, equal to M, so the remainder is 0. The smallest value is written as a
    // difference because 2147483648 does not fit a 32-bit int.
    EXPECT_TRUE(RandomCaseLowers(-2147483647 - 1, -2147483647));
}

TEST(MangleText, DivisionByZero) {
    auto s = AllOff();
    s.CaseMode = TCaseMode::Random;
    s.CaseModulus = 0;
    try {
        Mangle("a", s, 1);
        // Reached only when nothing was thrown, so a missing error fails the test instead of
        // passing unnoticed.
        FAIL() << "no error";
    } catch (const DivisionByZero& e) {
        // The text has no full stop here, while the window's error box shows it with one.
        EXPECT_STREQ(e.what(), "Division by zero");
    }
    // An empty text has no character to change, so the zero modulus does no harm until something
    // is appended.
    EXPECT_EQ(Mangle("", s, 1), "");
    s.AppendSmiley = true;  // the smiley makes the text non-empty
    EXPECT_THROW(Mangle("", s, 1), DivisionByZero);
}

TEST(MangleText, SingleRuleTableAndChance) {
    VocabularyStore store;
    // One of the two slots stays free, which shows that an empty slot changes nothing in a run.
    store.ForwardRules = RuleTable(2);
    store.ForwardRules.Append("v", "w", 1);
    const auto s = testing::RulesOnly();
    EXPECT_EQ(Mangle("Vlak v tunelu", s, 1, CompiledVocabulary(store)), "wlak w tunelu");

    VocabularyStore zero;
    zero.ForwardRules = RuleTable(2);
    // Chance 0 acts like chance 1: the row replaces all its matches under each of the 50 seeds.
    zero.ForwardRules.Append("v", "w", 0);
    EXPECT_EQ(MangleResults("Vlak v tunelu", s, 50, CompiledVocabulary(zero)),
              std::set<std::string>{"wlak w tunelu"});

    VocabularyStore two;
    two.ForwardRules = RuleTable(2);
    two.ForwardRules.Append("v", "w", 2);
    // A chance row that fires replaces the first match alone, so "wlak w tunelu" must not turn up.
    // 200 seeds are plenty to see both outcomes.
    EXPECT_EQ(MangleResults("Vlak v tunelu", s, 200, CompiledVocabulary(two)),
              (std::set<std::string>{"wlak v tunelu", "Vlak v tunelu"}));
}

TEST(MangleText, NothingIsLost) {
    auto s = AllOff();
    s.ReplaceCharacters = true;
    const std::string text = "😀 kv \xff\xfe 漢字 \xc4 \r\n";
    // Only "kv" is changed. The lone \xc4 must neither swallow the space after it nor be dropped.
    EXPECT_EQ(Mangle(text, s, 1), "😀 q \xff\xfe 漢字 \xc4 \r\n");
}

// One case for RestoreText: lowerCase and rules stand for the two settings that the reverse run is
// tested with, and the remaining options stay off.
struct RestoreRow {
    const char* name;
    std::string text;
    bool lowerCase, rules;
    std::string expected;
};

TEST(RestoreText, Examples) {
    // Lower-casing comes before the rules, so capitals written by a replacement survive, as in
    // "Tě". Without it, matching still ignores case, but letters outside a match keep theirs:
    // "SHKOLA" gives "šKOLA". A row that deletes "xd" leaves the space before it, hence the
    // trailing space in the first result.
    const RestoreRow rows[] = {
        {"lower first, then rules", "MoCiNkY Se TěShIiIm xD", true, true, "moc se těším "},
        {"three rows", "Shkola ye hustaaa", true, true, "škola je hustá"},
        {"row order: X then chchch", "xxx", true, true, "x"},
        {".cz is put back", "...cz", true, true, "...cz"},
        {"capitals inside replacements", "Vidim te, tvoe kocko", true, true,
         "vidim Tě, Tvoje kocko"},
        {"needs the space in front", "te vidim", true, true, "te vidim"},
        {"with the space in front", "vidim te ", true, true, "vidim Tě "},
        {"case box off keeps capitals", "SHKOLA", false, true, "šKOLA"},
        {"case box on", "SHKOLA", true, true, "škola"},
        {"no row matches", "Ahoj VOLE", false, true, "Ahoj VOLE"},
        {"lower-casing only", "Ahoj VOLE", true, false, "ahoj vole"},
        {"both off", "Ahoj VOLE", false, false, "Ahoj VOLE"},
        {"empty", "", true, true, ""},
        {"emoji and invalid bytes survive", "😀 q \xff", true, true, "😀 kv \xff"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto s = AllOff();
        s.LowerCaseFirst = row.lowerCase;
        s.ReplaceCharacters = row.rules;
        EXPECT_EQ(RestoreText(row.text, s, testing::Compiled()), row.expected);
    }
}

}  // namespace
}  // namespace roz

namespace roz {
namespace {

TEST(ApplyRules, RuleRowsAloneNoChanceRowFires) {
    // ApplyRules gets no generator, so nothing can be drawn and chance rows stay out. The table
    // below refers to the rules inside this shared vocabulary and does not copy them.
    const auto& v = testing::Compiled();
    const struct {
        const char* name;
        std::string text;
        const CompiledRules& rules;
        std::string expected;
    } rows[] = {
        {"forward rows; the chance rows for \", \" do not fire", "Kvak, vole", v.Forward(),
         "qak, wole"},
        {"reverse rows, nothing lower-cased first", "SHKOLA ye", v.Reverse(), "šKOLA je"},
        {"no case change, nothing appended", "Ahoj. Jak je?", v.Forward(), "ayoy. yak ye?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The capital of "Ahoj" is lost although no case change runs, because a matched row writes
        // its replacement as it stands.
        EXPECT_EQ(ApplyRules(row.text, row.rules), row.expected);
    }
}

}  // namespace
}  // namespace roz
