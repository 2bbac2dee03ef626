// SPDX-License-Identifier: MIT
#include "engine/random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace roz {
namespace {

TEST(RandomBelow, ZeroAndOneAlwaysGiveZero) {
    auto g = Generator::Fixed(12345);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(g.RandomBelow(0), 0);
        EXPECT_EQ(g.RandomBelow(1), 0);
    }
}

// 160000 draws over 16 values give 10000 each on average, and each count may be off by a tenth of
// that, 1000.
TEST(RandomBelow, SixteenIsEvenAndBounded) {
    auto g = Generator::Fixed(7);
    std::array<int, 16> counts{};
    const int draws = 160000;
    for (int i = 0; i < draws; ++i) {
        const auto r = g.RandomBelow(16);
        // These two assertions end the test before an index outside the array could be used below.
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 16);
        ++counts[static_cast<std::size_t>(r)];
    }
    for (int c : counts) EXPECT_NEAR(c, draws / 16, draws / 16 / 10);
}

// A bound of -1 acts as the unsigned 4294967295, so the draws run from 0 to 4294967294. Read as
// signed numbers these include negative ones, but not -1 itself.
TEST(RandomBelow, NegativeBound) {
    auto g = Generator::Fixed(99);
    bool sawNegative = false;
    for (int i = 0; i < 10000; ++i) {
        const auto r = g.RandomBelow(-1);
        EXPECT_NE(r, -1);
        sawNegative = sawNegative || r < 0;
    }
    EXPECT_TRUE(sawNegative);
    // The scaling itself: the largest state gives the largest value below the bound.
    EXPECT_EQ(ScaleDraw(0xFFFFFFFFu, -1), -2);
    EXPECT_EQ(ScaleDraw(0xFFFFFFFFu, 16), 15);
    // The results are the upper 32 bits of state times bound: 0x80000000 times 16 is 2^35, whose
    // upper half is 8.
    EXPECT_EQ(ScaleDraw(0x80000000u, 16), 8);
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(ScaleDraw(0u, -2147483647 - 1), 0);
}

TEST(Generator, SameStateSameSequenceAndEveryCallAdvances) {
    auto a = Generator::Fixed(42);
    auto b = Generator::Fixed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.RandomBelow(1000), b.RandomBelow(1000));
    a.RandomBelow(0);  // a draw that can give one value only still advances
    EXPECT_NE(a.Next(), b.Next());
}

TEST(Generator, FixedSeedIsRestoredByReseed) {
    auto g = Generator::Fixed(5);
    // Reseeding before the first draw too makes both readings start from the same step.
    g.Reseed();
    const auto first = g.RandomBelow(1 << 30);
    g.Reseed();
    EXPECT_EQ(g.RandomBelow(1 << 30), first);
}

TEST(Generator, ClockReseedsDiffer) {
    Generator g;
    std::set<std::uint32_t> states;
    for (int i = 0; i < 5; ++i) {
        g.Reseed();
        states.insert(g.Next());  // equal exactly when the states are
    }
    // Two reseeds within one tick of the clock may give the same state, so two different states
    // among the five are enough.
    EXPECT_GT(states.size(), 1u);
}

TEST(Generator, SkipLandsWhereSteppingDoes) {
    struct Row {
        const char* name;
        std::uint32_t seed;
        std::uint64_t draws;
    };
    const Row rows[] = {
        {"no_draws", 1, 0},
        {"one_draw", 1, 1},
        {"a_power_of_two", 7, 1024},
        {"one_below_a_power_of_two", 7, 1023},
        {"an_odd_count", 0xFFFFFFFFu, 99991},
        {"a_block_of_a_mebibyte", 12345, 1u << 20},
        {"a_million_from_seed_zero", 0, 1000003},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto stepped = Generator::Fixed(row.seed);
        // Stepping one draw at a time is the plain meaning of Skip and serves as the measure for
        // it.
        for (std::uint64_t i = 0; i < row.draws; ++i) stepped.Next();
        auto skipped = Generator::Fixed(row.seed);
        skipped.Skip(row.draws);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(skipped.Next(), stepped.Next());
    }
}

TEST(Generator, SkipOfAFullPeriodReturnsToTheStart) {
    // The state has period 2^32: skipping a whole period, or one more than
    // that, is the same as skipping nothing, or one draw.
    auto start = Generator::Fixed(31337);
    auto period = Generator::Fixed(31337);
    period.Skip(std::uint64_t{1} << 32);
    EXPECT_EQ(period.Next(), start.Next());
    auto past = Generator::Fixed(31337);
    past.Skip((std::uint64_t{1} << 32) + 1);
    // `start` has already given one draw above, so its second draw is compared here with the draw
    // after one skipped.
    EXPECT_EQ(past.Next(), start.Next());
}

}  // namespace
}  // namespace roz
