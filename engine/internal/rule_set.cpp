// SPDX-License-Identifier: MIT
#include "engine/internal/rule_set.h"

#include <algorithm>
#include <string_view>

#include "engine/text.h"

namespace roz::detail {
namespace {

// A rule that a CharMap can take: one whole character replaced, every time,
// by whole UTF-8.
bool IsCharRule(const CompiledRule& rule) {
    return rule.ContextFree && !rule.ByChance && IsWholeUtf8(rule.Fold) &&
           CharSize(rule.Fold, 0) == rule.Fold.size();
}

// Some character of `chars` (folded) occurs in `text` (folded). Compares
// bytes, which can only find more than whole characters would: safe here.
bool SharesChar(std::string_view chars, std::string_view text) {
    for (std::size_t i = 0; i < chars.size();) {
        const std::size_t size = CharSize(chars, i);
        if (text.find(chars.substr(i, size)) != std::string_view::npos) return true;
        i += size;
    }
    return false;
}

// Running the character rule `c` before `rule` gives what running it after
// does, for every text: `rule` writes whole UTF-8, `c` touches no character of
// its pattern or replacement, and what `c` writes is no part of an occurrence
// of its pattern (it holds no character of the pattern, or no occurrence of
// the pattern can share a byte with it: "ý" -> "yyy" with "eyt"). Then `rule`
// finds the same occurrences either way (so a chance rule also finds the same
// first one), and `c` the same characters.
bool Commutes(const CompiledRule& c, const CompiledRule& rule) {
    return rule.ContextFree && !SharesChar(c.Fold, rule.Fold) &&
           !SharesChar(c.Fold, rule.ReplacementFold) &&
           (!SharesChar(c.ReplacementFold, rule.Fold) || !CanOverlap(c.ReplacementFold, rule.Fold));
}

}  // namespace

RuleSet::RuleSet(const RuleTable& table, ChanceRows chance) {
    // Stages as lists of compiled rules first, with each rule's number.
    struct Pending {
        bool Map;
        std::vector<CompiledRule> Rules;
        std::vector<std::size_t> Numbers;
    };
    std::vector<Pending> pending;
    std::size_t number = 0;
    bool uncut[128] = {};  // ASCII bytes that some pattern holds
    for (const Tnahrad& slot : table) {
        const bool byChance = chance == ChanceRows::Apply && slot.Chance >= 2;
        if (slot.Pattern.empty()) {
            if (byChance) draws_.push_back({slot.Chance, -1});
            continue;
        }
        if (byChance) draws_.push_back({slot.Chance, static_cast<std::int32_t>(number)});
        CompiledRule rule = CompileRule(slot, byChance);
        for (const char c : rule.Fold) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80) continue;
            uncut[b] = true;
            if (b >= 'a' && b <= 'z') uncut[b - 'a' + 'A'] = true;  // its capital folds to it
        }
        // A character rule joins the earliest map it can move back to, past
        // stages whose every rule it commutes with. With no map in reach it
        // stays in the group before it: a map of its own would make the rules
        // after it a second group, and a group's scan costs more than the
        // rule. Any other rule joins the last group.
        std::size_t target = pending.size();
        if (IsCharRule(rule)) {
            if (pending.empty()) pending.push_back({true, {}, {}});
            for (std::size_t i = pending.size(); i-- > 0;) {
                if (pending[i].Map) target = i;
                const auto& rules = pending[i].Rules;
                if (!std::all_of(rules.begin(), rules.end(),
                                 [&](const CompiledRule& r) { return Commutes(rule, r); }))
                    break;
            }
        }
        if (target == pending.size()) {
            if (pending.empty() || pending.back().Map) pending.push_back({false, {}, {}});
            target = pending.size() - 1;
        }
        pending[target].Rules.push_back(std::move(rule));
        pending[target].Numbers.push_back(number++);
    }
    for (std::size_t b = 0; b < 128; ++b) cuts_[b] = !uncut[b];
    places_.resize(number);
    std::uint32_t groups = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        for (std::size_t k = 0; k < pending[i].Numbers.size(); ++k) {
            places_[pending[i].Numbers[k]] = {groups, static_cast<std::uint32_t>(k)};
        }
        if (!pending[i].Map) ++groups;
        Stage stage;
        if (pending[i].Map) {
            stage.Map = std::make_unique<const CharMap>(pending[i].Rules);
        } else {
            stage.Group = std::make_unique<const RuleGroup>(std::move(pending[i].Rules));
        }
        stages_.push_back(std::move(stage));
    }
}

}  // namespace roz::detail
