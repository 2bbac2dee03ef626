// SPDX-License-Identifier: MIT
// The language model's smoothing (mending/kneser_ney.h): the discounts from
// the counts of counts, the continuation counts and the pruned singletons'
// mass worked out from small tables, and what they change in the scores.
#include "mending/kneser_ney.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mending/language_model.h"

namespace {

using namespace roz::mending;

TEST(MendingKneserNey, DiscountsFromTheCountsOfCounts) {
    struct Case {
        const char* name;
        double n1, n2, n3, n4;
        double d1, d2, d3;
    };
    const Case cases[] = {
        // Y = 10 / 20: D1 = 1 - 2 Y 5/10, D2 = 2 - 3 Y 3/5, D3 = 3 - 4 Y 2/3.
        {"from_the_counts_of_counts", 10, 5, 3, 2, 0.5, 1.1, 3 - 4.0 / 3},
        {"no_doubles_a_plain_half", 10, 0, 0, 0, 0.5, 0.5, 0.5},
        {"no_fours_the_discount_before", 10, 5, 3, 0, 0.5, 1.1, 1.1},
        {"never_below_the_least", 1, 100, 1, 0, 0.05, 2 - 3.0 / 201 / 100, 2 - 3.0 / 201 / 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Discounts d = DiscountsOf(c.n1, c.n2, c.n3, c.n4);
        EXPECT_EQ(d[0], 0);
        EXPECT_NEAR(d[1], c.d1, 1e-6);
        EXPECT_NEAR(d[2], c.d2, 1e-6);
        EXPECT_NEAR(d[3], c.d3, 1e-6);
    }
}

TEST(MendingKneserNey, CountsFromTheTables) {
    // Ids: 0 <s>, 1 <num>, 2 a, 3 b, 4 c, 5 d. The triples keep what was
    // seen twice or more; the pairs are all there.
    const auto pair = [](std::uint64_t w1, std::uint64_t w2) { return w1 << 32 | w2; };
    const auto triple = [](std::uint64_t w1, std::uint64_t w2, std::uint64_t w3) {
        return ((w1 << 21 | w2) << 21) | w3;
    };
    const Grams pairs = {
        {pair(0, 2), 4}, {pair(2, 3), 6}, {pair(3, 4), 5}, {pair(3, 5), 1}, {pair(5, 3), 2}};
    const Grams triples = {{triple(0, 2, 3), 2}, {triple(2, 3, 4), 3}};
    const KneserNey kn = Smooth(6, pairs, triples);
    struct Case {
        const char* name;
        std::uint32_t got, expected;
    };
    const Case cases[] = {
        {"after_a_sentence_start_the_count", kn.pair_count[0], 4},
        // "a b" 6 times: 2 in the kept "<s> a b", 4 in singletons of their own.
        {"kept_triples_and_the_singletons_beyond", kn.pair_count[1], 1 + 4},
        {"b_c", kn.pair_count[2], 1 + 2},
        {"no_triple_one_token_before", kn.pair_count[3], 1},
        {"seen_twice_never_in_a_triple", kn.pair_count[4], 2},
        {"b_after_a_and_d", kn.continuation[3], 2},
        {"c_after_b_alone", kn.continuation[4], 1},
        {"nothing_before_a_sentence_start", kn.continuation[0], 0},
        {"a_history_sums_its_followers", kn.pair_sum[3], 3 + 1},
        // A triple history's sum is its pair's count, singletons and all.
        {"the_history_s_count_from_its_pair", kn.triple_sum[0], 4},
        {"a_b", kn.triple_sum[1], 6},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    // The middle counts 4 5 3 1 2: Y = 1/3, D1 = 1/3, D2 = 1, D3 = 5/3; "b"
    // gives min(3, D3) + min(1, D1).
    EXPECT_NEAR(kn.pair_mass[3], 5.0 / 3 + 1.0 / 3, 1e-6);
    EXPECT_NEAR(kn.pair_mass[5], 1.0, 1e-6);
    // Triples: n1 = the 2 + 3 singletons left out, n2 = n3 = 1: D2 falls to
    // the least, D3 is a half; a history's mass is its singletons and what
    // the discounts took.
    EXPECT_NEAR(kn.triple_mass[0], 2 + 0.05, 1e-6);
    EXPECT_NEAR(kn.triple_mass[1], 3 + 0.5, 1e-6);
}

TEST(MendingKneserNey, WhatTheSmoothingChanges) {
    struct Case {
        const char* name;
        const char *unigrams, *bigrams, *trigrams;
        const char *h2, *h1;
        const char *likelier, *rarer;
    };
    const Case cases[] = {
        // As often in the counts and the pairs, but "francisco" only ever
        // after "san": after an unseen history "glasses" is the likelier.
        {"seen_after_many_tokens_likelier_elsewhere", "francisco\t10\nglasses\t10\n",
         "san\tfrancisco\t10\nread\tglasses\t3\nmy\tglasses\t3\nhis\tglasses\t4\n", "", "<s>",
         "the", "glasses", "francisco"},
        // Among the few left contexts the word counts still tell two
        // accents apart.
        {"the_word_counts_break_a_tie", "stejně\t50\nstejné\t5\n", "je\tstejně\t1\nje\tstejné\t1\n",
         "", "<s>", "to", "stejně", "stejné"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageModel lm(c.unigrams, c.bigrams, c.trigrams);
        const TokenId h2 = lm.Find(c.h2), h1 = lm.Find(c.h1);
        EXPECT_GT(lm.Score(lm.Find(c.likelier), h2, h1), lm.Score(lm.Find(c.rarer), h2, h1));
    }
    // "a b" seen 8 times, 5 of them in the kept "a b c": the other 3 were
    // followed by tokens the triples left out, so a token "b" was seen
    // before, "d", is likelier after "a b" than where "a b c" was all.
    const char* unigrams = "a\t9\nb\t9\nc\t5\nd\t5\n";
    const LanguageModel pruned(unigrams, "a\tb\t8\nb\tc\t5\nb\td\t3\n", "a\tb\tc\t5\n");
    const LanguageModel whole(unigrams, "a\tb\t5\nb\tc\t5\nb\td\t3\n", "a\tb\tc\t5\n");
    const auto after_a_b = [](const LanguageModel& lm, const char* w) {
        return lm.Score(lm.Find(w), lm.Find("a"), lm.Find("b"));
    };
    EXPECT_GT(after_a_b(pruned, "d"), after_a_b(whole, "d"));
    EXPECT_LT(after_a_b(pruned, "c"), after_a_b(whole, "c"));
}

}  // namespace
