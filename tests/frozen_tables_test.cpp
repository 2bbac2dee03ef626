// SPDX-License-Identifier: MIT
#include "engine/tools/frozen_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/compiled.h"
#include "engine/internal/automaton.h"
#include "engine/internal/rule_group.h"
#include "engine/internal/rule_set.h"
#include "engine/store.h"

namespace roz {
namespace {

// Checks that a vocabulary compiled with frozen automaton tables registered ends up with the same
// tables as one compiled with none. The registered set is state shared by the whole process, so
// the order matters: clear or register it, construct the automata, then clear it again. Tables are
// gathered in stage order from each compiled rule set and compared pairwise by index. A second
// test registers the tables and then constructs an automaton from patterns of its own.
std::vector<detail::FrozenAutomaton> AutomataOf(const CompiledRules& rules) {
    std::vector<detail::FrozenAutomaton> tables;
    for (const detail::RuleSet::Stage& stage : rules.Set()->Stages()) {
        // Stages with no group or no built automaton are skipped, so an index into the result
        // counts built automata, not stages.
        if (stage.Group && stage.Group->Patterns().Built())
            tables.push_back(stage.Group->Patterns().Tables());
    }
    return tables;
}

// The tables kudrnej takes frozen are the ones the builder makes from the
// vocabulary now, in both directions, and kudrnej's vocabulary takes them.
TEST(FrozenTables, EqualWhatTheBuilderMakes) {
    for (const Direction direction : {Direction::Forward, Direction::Reverse}) {
        SCOPED_TRACE(direction == Direction::Forward ? "forward" : "reverse");
        detail::Automaton::UseFrozen({});
        const CompiledVocabulary built(VocabularyStore::Builtin(direction), direction);
        UseFrozenTables();
        const CompiledVocabulary frozen(VocabularyStore::Builtin(direction), direction);
        detail::Automaton::UseFrozen({});
        const auto& pick = [direction](const CompiledVocabulary& v) -> const CompiledRules& {
            return direction == Direction::Forward ? v.Forward() : v.Reverse();
        };
        const auto expected = AutomataOf(pick(built));
        const auto got = AutomataOf(pick(frozen));
        // Two empty lists would pass the loop below without comparing anything.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("automaton " + std::to_string(i));
            const detail::FrozenAutomaton& a = got[i];
            const detail::FrozenAutomaton& b = expected[i];
            EXPECT_NE(a.Next.data(), b.Next.data()) << "built again instead of taken frozen";
            EXPECT_EQ(a.Key, b.Key);
            // ClassOf decays to a pointer, so == would compare addresses; the length has to be
            // given.
            EXPECT_TRUE(std::equal(a.ClassOf, a.ClassOf + 256, b.ClassOf));
            EXPECT_EQ(a.RowShift, b.RowShift);
            EXPECT_EQ(a.EndsFrom, b.EndsFrom);
            EXPECT_EQ(a.LateFrom, b.LateFrom);
            EXPECT_EQ(a.OnlyLateFrom, b.OnlyLateFrom);
            EXPECT_TRUE(std::ranges::equal(a.Next, b.Next));
            EXPECT_TRUE(std::ranges::equal(a.Depth, b.Depth));
            EXPECT_TRUE(std::ranges::equal(a.OutputBegin, b.OutputBegin));
            EXPECT_TRUE(std::ranges::equal(a.Outputs, b.Outputs));
        }
    }
}

// Patterns that no frozen table was made from are built as before.
TEST(FrozenTables, OtherPatternsAreBuilt) {
    UseFrozenTables();
    const detail::Automaton automaton({"kv", "v"});
    // Cleared before the first ASSERT, which returns on failure and would leave the tables
    // registered for later tests.
    detail::Automaton::UseFrozen({});
    ASSERT_TRUE(automaton.Built());
    auto walk = automaton.Walk();
    std::size_t step = 0;
    for (const char c : std::string_view("kv")) step = walk.Step(step, c);
    EXPECT_TRUE(automaton.Ends(step));
    // After "kv" both "kv" and its suffix "v" end, hence two outputs at one step.
    EXPECT_EQ(automaton.OutputsEnd(static_cast<std::uint16_t>(step)) -
                  automaton.OutputsBegin(static_cast<std::uint16_t>(step)),
              2);
}

}  // namespace
}  // namespace roz
