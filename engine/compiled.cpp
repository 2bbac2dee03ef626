// SPDX-License-Identifier: MIT
#include "engine/compiled.h"

#include <stdexcept>

#include "engine/internal/rule_set.h"

namespace roz {

// Differs from Reverse only in the ChanceRows mode; nothing here checks that the table passed
// belongs to the direction.
CompiledRules CompiledRules::Forward(const RuleTable& table) {
    return CompiledRules(
        std::make_shared<const detail::RuleSet>(table, detail::RuleSet::ChanceRows::Apply));
}

CompiledRules CompiledRules::Reverse(const RuleTable& table) {
    return CompiledRules(
        std::make_shared<const detail::RuleSet>(table, detail::RuleSet::ChanceRows::Ignore));
}

// Copies the smileys and babble phrases, so later changes to the store's lists don't reach this
// object.
CompiledVocabulary::CompiledVocabulary(const VocabularyStore& store)
    : forward_(CompiledRules::Forward(store.ForwardRules)),
      reverse_(CompiledRules::Reverse(store.ReverseRules)),
      smileys_(store.Smileys),
      babble_(store.Babble) {}

// The table of the other direction stays an empty optional, which its accessor turns into an
// exception; the smileys and babble phrases are copied either way.
CompiledVocabulary::CompiledVocabulary(const VocabularyStore& store, Direction direction)
    : smileys_(store.Smileys), babble_(store.Babble) {
    if (direction == Direction::Forward) {
        forward_ = CompiledRules::Forward(store.ForwardRules);
    } else {
        reverse_ = CompiledRules::Reverse(store.ReverseRules);
    }
}

// The reference points into this object and must not outlive it; a copy of the CompiledRules may,
// since it shares ownership of the compiled set.
const CompiledRules& CompiledVocabulary::Forward() const {
    if (!forward_) throw std::logic_error("the forward rule table was not compiled");
    return *forward_;
}

const CompiledRules& CompiledVocabulary::Reverse() const {
    if (!reverse_) throw std::logic_error("the reverse rule table was not compiled");
    return *reverse_;
}

}  // namespace roz
