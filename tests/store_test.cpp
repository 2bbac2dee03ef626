// SPDX-License-Identifier: MIT
#include "engine/store.h"

#include <gtest/gtest.h>

#include "engine/text.h"
#include "test_support.h"
#include "vocabulary/vocabulary.h"

namespace roz {
namespace {

using testing::Builtin;

// Checks the built-in vocabulary slot by slot and the table type that holds it. The rows of the
// vocabulary are the yardstick: tables are rebuilt from them through Append and compared with what
// the store loaded, for both directions together and for each alone. Further tests pin the
// positions of chance rows and deleting rows and the shape of the phrase lists. Rules run in slot
// order, so a shifted row is a failure even when the set of rows is the same.
TEST(Store, BuiltinTablesFillTheirSlotsInOrder) {
    const auto& store = Builtin();
    ASSERT_EQ(store.ForwardRules.Capacity(), 188u);
    ASSERT_EQ(store.ReverseRules.Capacity(), 409u);
    for (std::size_t i = 0; i < 186; ++i) {
        SCOPED_TRACE("forward slot " + std::to_string(i));
        EXPECT_EQ(store.ForwardRules[i].Pattern, vocabulary::kForwardRows[i].Pattern);
        EXPECT_EQ(store.ForwardRules[i].Replacement, vocabulary::kForwardRows[i].Replacement);
    }
    EXPECT_TRUE(store.ForwardRules[186].Pattern.empty());
    EXPECT_TRUE(store.ForwardRules[187].Pattern.empty());
    EXPECT_EQ(store.ForwardRules[187].Chance, 0);
    EXPECT_EQ(store.ReverseRules[407].Pattern, "išt ");
    EXPECT_TRUE(store.ReverseRules[408].Pattern.empty());
}

// The tables as Append builds them from the rows, one by one.
template <typename Rows>
RuleTable AppendedRows(std::size_t capacity, const Rows& rows) {
    // Append fills the free slots from the front, so the rows keep their order and the slots left
    // over stay as the constructor made them.
    RuleTable table(capacity);
    for (const auto& row : rows) {
        table.Append(std::string(row.Pattern), std::string(row.Replacement), row.Chance);
    }
    return table;
}

void ExpectSameSlots(const RuleTable& got, const RuleTable& expected) {
    // An ASSERT leaves this helper only, not the calling test; it keeps the loop from indexing
    // past the shorter table.
    ASSERT_EQ(got.Capacity(), expected.Capacity());
    for (std::size_t i = 0; i < got.Capacity(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(got[i].Pattern, expected[i].Pattern);
        EXPECT_EQ(got[i].Replacement, expected[i].Replacement);
        EXPECT_EQ(got[i].Chance, expected[i].Chance);
    }
}

TEST(Store, BuiltinForOneDirectionLoadsItsTableOnly) {
    const RuleTable forward = AppendedRows(kForwardCapacity, vocabulary::kForwardRows);
    const RuleTable reverse = AppendedRows(kReverseCapacity, vocabulary::kReverseRows);
    {
        SCOPED_TRACE("both directions");
        const auto& store = Builtin();
        ExpectSameSlots(store.ForwardRules, forward);
        ExpectSameSlots(store.ReverseRules, reverse);
    }
    for (const Direction direction : {Direction::Forward, Direction::Reverse}) {
        SCOPED_TRACE(direction == Direction::Forward ? "forward only" : "reverse only");
        const VocabularyStore store = VocabularyStore::Builtin(direction);
        const bool forwardOnly = direction == Direction::Forward;
        ExpectSameSlots(forwardOnly ? store.ForwardRules : store.ReverseRules,
                        forwardOnly ? forward : reverse);
        const RuleTable& other = forwardOnly ? store.ReverseRules : store.ForwardRules;
        // The direction not asked for still has its full capacity, with slots equal to those of a
        // fresh table.
        ExpectSameSlots(other, RuleTable(forwardOnly ? kReverseCapacity : kForwardCapacity));
        EXPECT_EQ(store.Babble, Builtin().Babble);
        EXPECT_EQ(store.Smileys, Builtin().Smileys);
    }
}

TEST(Store, ChanceRowsAndDeletingRows) {
    const auto& store = Builtin();
    std::vector<std::pair<std::size_t, int>> chance;
    for (std::size_t i = 0; i < store.ForwardRules.Capacity(); ++i) {
        // Positions are kept counting from 1, so slot 39 with chance 7 is listed as {40, 7}. These
        // five rows are the draws a forward run makes before it picks a smiley.
        if (store.ForwardRules[i].Chance > 1)
            chance.emplace_back(i + 1, store.ForwardRules[i].Chance);
    }
    const std::vector<std::pair<std::size_t, int>> expected = {
        {40, 7}, {41, 5}, {42, 3}, {46, 2}, {119, 3}};
    EXPECT_EQ(chance, expected);

    std::vector<std::size_t> deleting;
    // Stops at 408, the number of filled rows: slot 408 is free and must not be counted as a row
    // that deletes.
    for (std::size_t i = 0; i < 408; ++i) {
        EXPECT_EQ(store.ReverseRules[i].Chance, 1);
        if (store.ReverseRules[i].Replacement.empty()) deleting.push_back(i + 1);
    }
    const std::vector<std::size_t> expectedDeleting = {
        2,   85,  86,  90,  96,  100, 142, 143, 144, 145, 146, 162, 190, 218, 240,
        253, 255, 257, 262, 263, 264, 266, 330, 331, 340, 348, 349, 350, 385, 394};
    EXPECT_EQ(deleting, expectedDeleting);
}

TEST(Store, PhraseLists) {
    const auto& store = Builtin();
    // The sizes 41 and 17 are also the bounds of the draws in SeedPicking of the transform tests;
    // a changed list needs both places changed.
    ASSERT_EQ(store.Babble.size(), 41u);
    ASSERT_EQ(store.Smileys.size(), 17u);
    for (const auto* list : {&store.Babble, &store.Smileys}) {
        for (const auto& entry : *list) {
            SCOPED_TRACE(entry);
            // Guards the reads of entry[0] and entry[1]. The single leading space is what
            // separates an entry from the text before it.
            ASSERT_GE(entry.size(), 2u);
            EXPECT_EQ(entry[0], ' ');
            EXPECT_NE(entry[1], ' ');
        }
    }
    EXPECT_EQ(store.Babble[15], " MTMMMMMR");
    EXPECT_EQ(store.Babble[34], " MTMMMMMR");
    EXPECT_EQ(store.Babble[16], " BoLiNQá mNE sRdíczZqO </3 :\\(");
    // Counts characters, not bytes: á and í take two bytes each, so this entry has 30 characters
    // in 32 bytes.
    EXPECT_EQ(testing::CharCount(store.Babble[16]), 30u);
    EXPECT_EQ(testing::CharCount(store.Babble[35]), 39u);
    EXPECT_EQ(store.Babble[18], " loVÍsKuJu  sExÍíK !! :-**");
}

TEST(RuleTable, AppendRules) {
    RuleTable table(3);
    EXPECT_TRUE(table.Append("a", "", 1));     // empty replacement is an ordinary row
    EXPECT_TRUE(table.Append("", "lost", 5));  // empty pattern leaves the slot free
    EXPECT_TRUE(table.Append("b", "c", 1));    // ...and the next append overwrites it
    EXPECT_EQ(table[0].Pattern, "a");
    EXPECT_EQ(table[1].Pattern, "b");
    EXPECT_EQ(table[1].Replacement, "c");
    // The chance 5 given with the empty pattern must not survive in the slot that the row for "b"
    // took over.
    EXPECT_EQ(table[1].Chance, 1);
    EXPECT_TRUE(table[2].Pattern.empty());
    EXPECT_TRUE(table.Append("d", "e", 1));
    EXPECT_FALSE(table.Append("f", "g", 1));  // full: rejected, nothing written
    EXPECT_EQ(table[2].Pattern, "d");
}

}  // namespace
}  // namespace roz
