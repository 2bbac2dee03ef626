// SPDX-License-Identifier: MIT
// The rule table run over one stretch too long to hold, as a chain of small
// streams: each rule passes on what no later byte can change and keeps the
// few bytes after it. Internal to the engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/internal/piece_rewriter.h"
#include "engine/internal/rule_set.h"

namespace roz::detail {

// Gives the bytes PieceRewriter::Rewrite gives for the whole stretch fed, as
// the stretch comes, while holding only a few bytes per rule:
//   StretchRewriter s(rules, &rewriter, false);
//   s.Feed("xxx…", out);  // out: the output of a prefix that is already sure
//   s.Finish(out);        // the rest
// Every rule runs as it does over the whole text (each occurrence from the
// left, none overlapping, whole characters only), one after another in stage
// order; a rule's output before its last Fold().size() - 1 bytes, and before
// any character not yet complete, can no longer change. Chance rules read and
// spend `rewriter`'s state, so the pieces after the stretch go on from it.
// Without `rules` (and `rewriter`) only the lower-casing (`lower`) acts.
// Everything handed on ends at a character's end, so the case change can
// follow piece by piece.
class StretchRewriter {
public:
    StretchRewriter(const RuleSet* rules, PieceRewriter* rewriter, bool lower);

    void Feed(std::string_view text, std::string& out);
    void Finish(std::string& out);

private:
    struct Stage {
        enum class Kind { Lower, Map, Rule, Whole } Type = Kind::Whole;
        const CharMap* Map = nullptr;
        const CompiledRule* Rule = nullptr;
        RuleSet::Place Place{};
        bool Ascii = false;    // the pattern is ASCII: its ends are always characters' ends
        bool Writes = false;   // the replacement holds a byte that is not plain (IsPlain)
        bool Plain = true;     // Held is plain
        std::string Held;      // input not yet passed on; starts at a character
        std::size_t Drop = 0;  // bytes at the start of Held passed on, once the next stage has them
    };
    void Pass(std::string_view text, bool last, std::string& out);
    // Whether the output is plain, given that `stage`'s input was.
    // `text` is set to the output: `out`, or the start of the stage's Held.
    bool Step(Stage& stage, bool last, std::string& out, std::string_view& text);
    std::string_view Replace(Stage& stage, bool last, std::string& out);

    PieceRewriter* rewriter_;
    std::vector<Stage> stages_;
    std::string fold_;
    std::string buffer_[2];
};

}  // namespace roz::detail
