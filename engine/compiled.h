// SPDX-License-Identifier: MIT
// The vocabulary compiled for runs. Compiling a rule table fuses its
// one-character rows into character maps and builds the automata of the other
// rows (under a millisecond for either built-in table); a run then only reads the
// result. The caller compiles once and keeps it beside its store: the window
// when it is created, kudrnej once per process. A compiled object never
// changes, so any number of runs may read it, from any thread.
//
//   const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
//   roz::RestoreText("Shkola ye hustaaa", {}, vocabulary) == "škola je hustá"
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings.h"
#include "engine/store.h"

namespace roz {

namespace detail {
class RuleSet;
}

// One rule table compiled. Copies share the compiled form.
class CompiledRules {
public:
    // The forward table: a row with Chance n >= 2 is a chance row, which a
    // forward run draws for and which then replaces its first occurrence only
    // (or nothing, when it does not fire).
    static CompiledRules Forward(const RuleTable& table);
    // The reverse table: Chance plays no part, every row replaces every occurrence.
    static CompiledRules Reverse(const RuleTable& table);

    // The compiled form, for the engine's runs.
    const std::shared_ptr<const detail::RuleSet>& Set() const noexcept { return set_; }

private:
    explicit CompiledRules(std::shared_ptr<const detail::RuleSet> set) : set_(std::move(set)) {}

    std::shared_ptr<const detail::RuleSet> set_;
};

// What the runs read of a VocabularyStore: its rule tables compiled, and its
// smileys and babble phrases (copied).
class CompiledVocabulary {
public:
    // Compiles both rule tables.
    explicit CompiledVocabulary(const VocabularyStore& store);
    // Compiles only the table of `direction`, for a program that runs one
    // direction only; a run in the other direction throws std::logic_error.
    CompiledVocabulary(const VocabularyStore& store, Direction direction);

    // The forward or the reverse rule table; throws std::logic_error when it
    // was not compiled.
    const CompiledRules& Forward() const;
    const CompiledRules& Reverse() const;
    const std::vector<std::string>& Smileys() const noexcept { return smileys_; }
    const std::vector<std::string>& Babble() const noexcept { return babble_; }

private:
    std::optional<CompiledRules> forward_;
    std::optional<CompiledRules> reverse_;
    std::vector<std::string> smileys_;
    std::vector<std::string> babble_;
};

}  // namespace roz
