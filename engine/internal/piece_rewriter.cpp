// SPDX-License-Identifier: MIT
#include "engine/internal/piece_rewriter.h"

#include <algorithm>

#include "engine/text.h"

namespace roz::detail {

// Runs a piece of text through the rule set's stages in order and appends the result to the
// caller's string. Groups get one rewriter each, which also holds the chance rules' on/off state,
// so that state carries over from piece to piece.
PieceRewriter::PieceRewriter(std::shared_ptr<const RuleSet> rules) : rules_(std::move(rules)) {
    for (const RuleSet::Stage& stage : rules_->Stages()) {
        // Maps are skipped, so an index here equals Place::Group, which counts groups only.
        if (stage.Group) groups_.emplace_back(*stage.Group);
    }
}

void PieceRewriter::Disable(std::size_t rule) { Disable(rules_->PlaceOf(rule)); }

bool PieceRewriter::Active(std::size_t rule) const { return Active(rules_->PlaceOf(rule)); }

void PieceRewriter::Rewrite(std::string_view piece, bool lower, std::string& out) {
    const auto& stages = rules_->Stages();
    std::string_view current = piece;
    // A map has no lower-casing of its own, while a group takes the flag along with the piece.
    if (lower && (stages.empty() || stages[0].Map)) {
        lowered_.resize(piece.size());
        LowerInto(piece, lowered_.data());
        current = lowered_;
        lower = false;
    }
    if (stages.empty()) {
        out.append(current);
        return;
    }
    std::size_t group = 0;
    std::size_t next = 0;  // the buffer the next stage writes to
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const CharMap* map = stages[i].Map.get();
        std::string& buffer = buffer_[next];
        // RuleSet opens a map only as the first stage, so this is a table of character rules
        // alone.
        if (map != nullptr && i + 1 == stages.size()) {
            const std::size_t room = current.size() * map->Growth() + CharMap::kSlack;
            // Grows by at least half: size 100 with room 110 becomes 150.
            if (buffer.size() < room) buffer.resize(std::max(room, buffer.size() * 3 / 2));
            out.append(buffer.data(), map->Apply(current.data(), current.size(), buffer.data()));
            return;
        }
        // A map runs as the group after it loads the piece.
        if (map != nullptr) ++i;
        const bool last = i + 1 == stages.size();
        std::string& target = last ? out : buffer;
        if (!last) target.clear();
        groups_[group++].Rewrite(current, lower, map, target);
        lower = false;
        current = buffer;
        // The next stage reads this buffer, so it must write to the other.
        next ^= 1;
    }
}

}  // namespace roz::detail
