// SPDX-License-Identifier: MIT
// A whole rule table run over a piece of text, stage by stage. Internal to the
// engine.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/internal/group_rewriter.h"
#include "engine/internal/rule_set.h"

namespace roz::detail {

// Runs every stage of a RuleSet over each piece in turn.
class PieceRewriter {
public:
    explicit PieceRewriter(std::shared_ptr<const RuleSet> rules);

    // Switches off a chance rule (a Draw's Rule) for the whole run.
    void Disable(std::size_t rule);
    // False once a chance rule is switched off or spent (its one replacement made).
    bool Active(std::size_t rule) const;
    // The same for the rule at `place` of the rule set's groups.
    void Disable(RuleSet::Place place) { groups_[place.Group].Disable(place.Index); }
    bool Active(RuleSet::Place place) const { return groups_[place.Group].Active(place.Index); }

    // Appends the rewritten piece to `out`. With `lower` the piece is first
    // lower-cased. The piece must end with a byte the rule set cuts at, or at
    // the end of the text.
    void Rewrite(std::string_view piece, bool lower, std::string& out);

private:
    std::shared_ptr<const RuleSet> rules_;
    std::vector<GroupRewriter> groups_;  // one per RuleGroup stage, in stage order
    std::string buffer_[2];              // a piece between stages
    std::string lowered_;
};

}  // namespace roz::detail
