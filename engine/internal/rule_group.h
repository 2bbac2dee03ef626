// SPDX-License-Identifier: MIT
// A group of rules matched together by one automaton over the folded text, in
// their table order. Internal to the engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/internal/automaton.h"
#include "engine/internal/compiled_rule.h"

namespace roz::detail {

class RuleGroup {
public:
    explicit RuleGroup(std::vector<CompiledRule> rules) : rules_(std::move(rules)) {
        std::vector<std::string_view> patterns;
        for (const CompiledRule& rule : rules_) {
            longest_ = std::max(longest_, rule.Fold.size());
            patterns.push_back(rule.Fold);
        }
        // The tail grows backwards while each new rule writes whole UTF-8 over
        // a pattern of whole characters and makes no occurrence of a rule
        // after it.
        tail_ = rules_.size();
        for (std::size_t r = rules_.size(); r-- > 0;) {
            const CompiledRule& rule = rules_[r];
            if (!rule.ContextFree || !IsWholeUtf8(rule.Fold)) break;
            bool creates = false;
            for (std::size_t later = r + 1; later < rules_.size() && !creates; ++later)
                creates = MayCreate(rule, rules_[later]);
            if (creates) break;
            tail_ = r;
        }
        // One rule alone gains nothing from the tail's path.
        if (rules_.size() - tail_ < 2) tail_ = rules_.size();
        // A few rules search faster by themselves, sixteen bytes at a time.
        if (rules_.size() > kDirectSearch) automaton_ = Automaton(patterns, tail_);
    }

    const std::vector<CompiledRule>& Rules() const noexcept { return rules_; }
    std::size_t LongestPattern() const noexcept { return longest_; }
    // The automaton of the rules' folded patterns, output k being rule k. A
    // group of very few rules goes without one, and so does a group too large
    // for one (Built() is false): every rule is then a candidate everywhere.
    // Its late patterns (Automaton::LateFrom) are the tail's.
    const Automaton& Patterns() const noexcept { return automaton_; }
    // The rules from Tail() on are independent: none makes an occurrence of
    // a later one (MayCreate) and each writes whole UTF-8 over whole
    // characters. Where their occurrences in a text do not overlap, running
    // them one after another gives the text with every occurrence replaced at
    // once. Rules().size() when fewer than two rules end the group so.
    //   {"x" -> "xxx", "ch" -> "x"}: Tail() == 0 ("x" makes no "ch")
    //   {"ch" -> "x", "x" -> "xxx", "t " -> "th "}: Tail() == 1 ("ch" makes an "x")
    std::size_t Tail() const noexcept { return tail_; }

private:
    // Groups of at most this many rules go without an automaton.
    static constexpr std::size_t kDirectSearch = 4;

    std::vector<CompiledRule> rules_;
    std::size_t longest_ = 0;
    std::size_t tail_ = 0;
    Automaton automaton_;
};

}  // namespace roz::detail
