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

VocabularyStore VocabularyStore::Builtin() {
    VocabularyStore store;
    store.Babble.assign(vocabulary::kBabble.begin(), vocabulary::kBabble.end());
    store.Smileys.assign(vocabulary::kSmileys.begin(), vocabulary::kSmileys.end());
    store.ForwardRules = RuleTable(kForwardCapacity);
    for (const auto& row : vocabulary::kForwardRows) {
        store.ForwardRules.Append(std::string(row.Pattern), std::string(row.Replacement),
                                  row.Chance);
    }
    store.ReverseRules = RuleTable(kReverseCapacity);
    for (const auto& row : vocabulary::kReverseRows) {
        store.ReverseRules.Append(std::string(row.Pattern), std::string(row.Replacement),
                                  row.Chance);
    }
    return store;
}

}  // namespace roz
