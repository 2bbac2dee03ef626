// SPDX-License-Identifier: MIT
#include "engine/store.h"

#include "vocabulary/vocabulary.h"

namespace roz {

bool RuleTable::Append(std::string pattern, std::string replacement, std::uint8_t chance) {
    for (auto& slot : slots_) {
        if (!slot.Pattern.empty()) continue;
        slot.Pattern = std::move(pattern);
        slot.Replacement = std::move(replacement);
        slot.Chance = chance;
        return true;
    }
    return false;
}

namespace {

// The rows into a table's slots from slot 0, as Append would put them one by
// one (a row with an empty pattern leaves its slot free, rows past the last
// slot are left out), without Append's search for the first free slot.
template <typename Rows>
void Fill(std::vector<Tnahrad>& slots, const Rows& rows) {
    std::size_t slot = 0;
    for (const auto& row : rows) {
        if (row.Pattern.empty()) continue;
        if (slot == slots.size()) break;
        slots[slot++] = Tnahrad{std::string(row.Pattern), std::string(row.Replacement), row.Chance};
    }
}

}  // namespace

VocabularyStore VocabularyStore::Builtin() {
    VocabularyStore store = Builtin(Direction::Forward);
    Fill(store.ReverseRules.slots_, vocabulary::kReverseRows);
    return store;
}

VocabularyStore VocabularyStore::Builtin(Direction direction) {
    VocabularyStore store;
    store.Babble.assign(vocabulary::kBabble.begin(), vocabulary::kBabble.end());
    store.Smileys.assign(vocabulary::kSmileys.begin(), vocabulary::kSmileys.end());
    store.ForwardRules = RuleTable(kForwardCapacity);
    store.ReverseRules = RuleTable(kReverseCapacity);
    if (direction == Direction::Forward) {
        Fill(store.ForwardRules.slots_, vocabulary::kForwardRows);
    } else {
        Fill(store.ReverseRules.slots_, vocabulary::kReverseRows);
    }
    return store;
}

}  // namespace roz
