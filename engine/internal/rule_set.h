// SPDX-License-Identifier: MIT
// A rule table compiled into the stages a run goes through, and where in them
// each rule and each chance draw ended up. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/internal/char_map.h"
#include "engine/internal/rule_group.h"
#include "engine/store.h"

namespace roz::detail {

// A rule table compiled for rewriting: a sequence of stages, each a CharMap or
// a RuleGroup. Rules keep their table order, except that a one-character rule
// moves back past rules it commutes with, to join an earlier CharMap: that
// leaves fewer, larger stages and keeps dense one-character rules out of the
// automaton. Slots with an empty pattern are dropped (they change no text) but
// still count for the chance draws. The reverse direction ignores Chance:
// every rule then replaces every occurrence.
class RuleSet {
public:
    enum class ChanceRows { Apply, Ignore };

    RuleSet(const RuleTable& table, ChanceRows chance);

    // Chance of every slot that draws (Chance >= 2), in table order, with the
    // number of its rule for PieceRewriter::Disable, or -1 for a slot without a pattern.
    struct Draw {
        std::uint8_t Chance;
        std::int32_t Rule;
    };
    const std::vector<Draw>& Draws() const noexcept { return draws_; }
    // True for an ASCII byte that no pattern holds (ignoring case): no
    // occurrence can span it and no rule removes it, so the text before it
    // and the text after it can be rewritten one after the other. A line
    // break is one, unless a pattern holds it.
    bool Cuts(char byte) const noexcept { return cuts_[static_cast<unsigned char>(byte)]; }

    struct Stage {
        std::unique_ptr<const CharMap> Map;
        std::unique_ptr<const RuleGroup> Group;
    };
    const std::vector<Stage>& Stages() const noexcept { return stages_; }
    // Where a chance rule sits: its group and its index within that group.
    struct Place {
        std::uint32_t Group;  // counting the RuleGroup stages only
        std::uint32_t Index;
    };
    Place PlaceOf(std::size_t rule) const noexcept { return places_[rule]; }

private:
    std::vector<Draw> draws_;
    bool cuts_[256] = {};
    std::vector<Stage> stages_;
    std::vector<Place> places_;
};

}  // namespace roz::detail
