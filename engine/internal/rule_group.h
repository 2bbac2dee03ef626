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
        // A few rules search faster by themselves, sixteen bytes at a time.
        if (rules_.size() > kDirectSearch) automaton_ = Automaton(patterns);
    }

    const std::vector<CompiledRule>& Rules() const noexcept { return rules_; }
    std::size_t LongestPattern() const noexcept { return longest_; }
    // The automaton of the rules' folded patterns, output k being rule k. A
    // group of very few rules goes without one, and so does a group too large
    // for one (Built() is false): every rule is then a candidate everywhere.
    const Automaton& Patterns() const noexcept { return automaton_; }

private:
    // Groups of at most this many rules go without an automaton.
    static constexpr std::size_t kDirectSearch = 4;

    std::vector<CompiledRule> rules_;
    std::size_t longest_ = 0;
    Automaton automaton_;
};

}  // namespace roz::detail
