// SPDX-License-Identifier: MIT
// The vocabulary store: two rule tables with fixed capacities and two phrase lists.
//
// A rule table is a run of filled slots from slot 0 in append order, followed by
// free slots (empty Pattern) that change no text. Rules run in table order and
// each sees what the earlier ones wrote, so the order is part of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/settings.h"

namespace roz {

// One rewrite rule.
struct Tnahrad {
    std::string Pattern;      // searched for, ignoring case; empty only in a free slot
    std::string Replacement;  // inserted as written; empty deletes the occurrence
    std::uint8_t Chance = 0;  // 0 or 1: every run, every occurrence; n >= 2: one run
                              // in n, first occurrence only (forward direction only)
};

class RuleTable {
public:
    explicit RuleTable(std::size_t capacity = 0) : slots_(capacity) {}

    // Stores the rule in the first slot whose Pattern is empty. A rule with an
    // empty pattern therefore leaves its slot free for the next append. Returns
    // false, and changes nothing, when no slot is free.
    bool Append(std::string pattern, std::string replacement, std::uint8_t chance);

    std::size_t Capacity() const noexcept { return slots_.size(); }
    const Tnahrad& operator[](std::size_t slot) const { return slots_[slot]; }
    auto begin() const noexcept { return slots_.begin(); }
    auto end() const noexcept { return slots_.end(); }

private:
    friend struct VocabularyStore;
    std::vector<Tnahrad> slots_;
};

inline constexpr std::size_t kForwardCapacity = 188;
inline constexpr std::size_t kReverseCapacity = 409;

struct VocabularyStore {
    std::vector<std::string> Babble;
    std::vector<std::string> Smileys;
    RuleTable ForwardRules;
    RuleTable ReverseRules;

    // Loads the built-in vocabulary in its fixed order: the 41 babble phrases,
    // the 17 smileys, the forward rows into 188 slots, the reverse rows into 409.
    static VocabularyStore Builtin();
    // As Builtin, with only the rule table of `direction` loaded; the other
    // keeps its capacity, all of it free. What a run in one direction needs,
    // at half the cost of loading: Builtin(Direction::Reverse).ReverseRules
    // equals Builtin().ReverseRules.
    static VocabularyStore Builtin(Direction direction);
};

}  // namespace roz
