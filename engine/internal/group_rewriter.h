// SPDX-License-Identifier: MIT
// The rules of one group run over a piece of text: the automaton's scan finds
// which rules occur and where, and each rule that occurs rewrites the piece in
// place. Internal to the engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/internal/char_map.h"
#include "engine/internal/rule_group.h"
#include "engine/internal/scratch.h"

namespace roz::detail {

// Runs the rules of one RuleGroup over pieces of text, one piece after
// another, as if each rule ran over the concatenation of all pieces. Chance
// rules that did not fire must be switched off with Disable before the first
// piece; a fired chance rule is spent after its first replacement, in
// whichever piece. Buffers are kept between pieces, so a run allocates only
// when a piece is longer than every piece before it.
class GroupRewriter {
public:
    explicit GroupRewriter(const RuleGroup& group);

    // Switches off rule `rule` of the group (a chance rule that did not fire).
    void Disable(std::size_t rule) { active_[rule] = 0; }
    // False once rule `rule` is switched off or, for a chance rule, spent.
    bool Active(std::size_t rule) const { return active_[rule] != 0; }

    // Appends the rewritten piece to `out`. With `lower` the piece is first
    // lower-cased; with a `map`, the map's image of the piece is rewritten.
    void Rewrite(std::string_view piece, bool lower, const CharMap* map, std::string& out);

private:
    void Load(std::string_view piece, bool lower, const CharMap* map);
    void ScanAll(std::size_t first);
    void Rescan(std::size_t rule, std::size_t first);
    void Found(std::uint16_t step, std::size_t end, std::size_t first);
    void FoundAll(std::uint16_t step, std::size_t firstEnd, std::size_t lastEnd, std::size_t first);
    template <class Visit>
    void EachEnd(std::uint32_t endsFrom, Visit visit) const;
    void FindMatches(const CompiledRule& rule, std::size_t from, std::size_t to);
    void Apply(std::size_t rule);
    void ApplyPending();
    void ApplyTail(std::string& out);
    struct Occurrence {
        std::size_t Start;
        std::size_t Rule;
    };
    bool CopyTailAsFound(std::string& out);
    std::vector<Occurrence>& FindTail();
    bool CopyTailFound(const std::vector<Occurrence>& found, std::string& out);
    void Reserve(std::size_t size, std::size_t keep);

    const RuleGroup* group_;
    // 0 for a rule switched off or a spent chance rule, kOnce for a chance
    // rule still to fire, else 1.
    std::vector<std::uint8_t> active_;
    static constexpr std::uint8_t kOnce = 2;
    // A scan marks none of the tail's rules where only they end (steps from
    // late_, Automaton::OnlyLateFrom), but notes that one does.
    std::uint32_t late_ = 0;
    bool tailSeen_ = false;
    std::vector<std::uint64_t> pending_;  // candidate rules of the current piece
    // No occurrence of a pending rule starts before Lo nor ends after Hi: the
    // bounds set by the scan (lo_, hi_), moved by every byte that the rules
    // applied since removed or added (shrunk_ and grown_ count them all,
    // shrunkAt_ and grownAt_ what they were when the bounds were set), which
    // keeps each rule's write from touching the bounds of every pending rule.
    //   lo_ = 40 with 3 bytes removed since: Lo = 37.
    std::size_t Lo(std::size_t rule) const noexcept {
        return lo_[rule] - std::min(lo_[rule], shrunk_ - shrunkAt_[rule]);
    }
    std::size_t Hi(std::size_t rule) const noexcept {
        return hi_[rule] + (grown_ - grownAt_[rule]);
    }
    std::vector<std::size_t> lo_;
    std::vector<std::size_t> hi_;
    std::vector<std::size_t> shrunkAt_;
    std::vector<std::size_t> grownAt_;
    std::size_t shrunk_ = 0;
    std::size_t grown_ = 0;
    static constexpr std::size_t kNowhere = ~std::size_t{0};
    std::vector<std::uint32_t> lengths_;  // of each rule's pattern
    // Where the scan of a piece saw each ending state (Automaton::EndingState)
    // first and last (0: not seen), and those it saw, as steps.
    std::vector<std::size_t> firstEnd_;
    std::vector<std::size_t> lastEnd_;
    std::vector<std::uint16_t> seen_;
    // Every rule's replacement at written_[writtenAt_[rule]], of
    // writtenLengths_[rule] bytes, with 16 bytes after the last one, so that
    // any of them can be read as one block of 16 bytes.
    std::string written_;
    std::vector<std::uint32_t> writtenAt_;
    std::vector<std::uint32_t> writtenLengths_;
    // Each rule's replacement and its folded form, their first eight bytes
    // as words (zero past the end): rule r's at 2 * r and 2 * r + 1.
    std::vector<std::uint64_t> writtenWords_;
    std::vector<std::size_t> matches_;  // where the current rule's occurrences start
    // Of the group's tail (RuleGroup::Tail), found rule by rule (a group
    // without an automaton).
    std::vector<Occurrence> occurrences_;
    std::vector<std::size_t> taken_;  // end of a tail rule's last occurrence taken
    // The piece, its folded form, and the automaton's step after each byte,
    // all kept in step as rules rewrite the piece. While foldIsText_, the
    // folded form is the text itself (a lowered piece until a rule writes a
    // replacement with capitals) and fold_ is not kept.
    Scratch<char> text_;
    Scratch<char> fold_;
    bool foldIsText_ = false;
    const char* Fold() const noexcept { return foldIsText_ ? text_.data() : fold_.data(); }
    Scratch<std::uint16_t> steps_;
    std::size_t size_ = 0;
};

}  // namespace roz::detail
