// SPDX-License-Identifier: MIT
// GroupRewriter's tail: the group's last, independent rules applied in one
// copy of the piece where their occurrences do not overlap.
#include <algorithm>
#include <cstring>

#include "engine/internal/byte_moves.h"
#include "engine/internal/group_rewriter.h"
#include "engine/internal/step_ends.h"

namespace roz::detail {

// The rules of the group's tail (all pending rules are): when no two of
// their occurrences overlap, the text goes to `out` with every one replaced,
// in one copy; otherwise they run one after another.
void GroupRewriter::ApplyTail(std::string& out) {
    const auto& rules = group_->Rules();
    const std::size_t tail = group_->Tail();
    bool overlap = false;
    if (group_->Patterns().Built()) {
        // The recorded steps hold every occurrence of every rule, in order of
        // their ends. Of a rule's, the leftmost that do not overlap one
        // another are its occurrences; any one that overlaps the one before
        // it, of another rule, is an overlap, after which none is needed.
        // Up to the first overlap, at most one occurrence ends at each byte.
        for (std::size_t r = tail; r < rules.size(); ++r) taken_[r] = 0;
        if (occurrences_.size() < size_ + 1) occurrences_.resize(size_ + 1);
        std::size_t reach = 0;  // the end of the last occurrence taken
        std::size_t count = 0;
        Occurrence* found = occurrences_.data();
        const std::uint8_t* active = active_.data();
        const std::uint32_t* lengths = lengths_.data();
        std::size_t* taken = taken_.data();
        const Automaton& patterns = group_->Patterns();
        EachEnd(patterns.LateFrom(), [&](std::uint16_t step, std::size_t end) {
            if (overlap) return;
            // The tail's rules come last among a step's patterns.
            const std::uint32_t* begin = patterns.OutputsBegin(step);
            for (const std::uint32_t* it = patterns.OutputsEnd(step);
                 it != begin && it[-1] >= tail;) {
                const std::size_t r = *--it;
                const std::uint8_t on = active[r];
                if (on == 0) continue;
                const std::size_t start = end - lengths[r];
                if (start < taken[r]) continue;
                // A chance rule takes its first occurrence only.
                taken[r] = on == kOnce ? kNowhere : end;
                if (start < reach) {
                    overlap = true;
                    return;
                }
                reach = end;
                found[count++] = {start, r};
            }
        });
        occurrenceCount_ = count;
    } else {
        occurrences_.clear();
        for (std::size_t w = 0; w < pending_.size(); ++w) {
            for (std::uint64_t bits = pending_[w]; bits != 0; bits &= bits - 1) {
                const std::size_t r = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                if (active_[r] == 0) continue;
                FindMatches(rules[r], lo_[r], std::min(hi_[r], size_));
                for (const std::size_t at : matches_) occurrences_.push_back({at, r});
            }
        }
        // In order of their starts: each rule's are, so this inserts the
        // later rules' few among them.
        for (std::size_t k = 1; k < occurrences_.size(); ++k) {
            const Occurrence moved = occurrences_[k];
            std::size_t j = k;
            for (; j > 0 && occurrences_[j - 1].Start > moved.Start; --j)
                occurrences_[j] = occurrences_[j - 1];
            occurrences_[j] = moved;
        }
        for (std::size_t k = 1; k < occurrences_.size(); ++k) {
            const Occurrence& before = occurrences_[k - 1];
            overlap |= before.Start + lengths_[before.Rule] > occurrences_[k].Start;
        }
        occurrenceCount_ = occurrences_.size();
    }
    if (overlap) {
        // One after another, each over the whole piece: the scan marked
        // none of the tail's rules whose ends it only saw.
        for (std::size_t r = tail; r < rules.size(); ++r) {
            if (active_[r] == 0) continue;
            pending_[r >> 6] |= std::uint64_t{1} << (r & 63);
            lo_[r] = 0;
            hi_[r] = size_;
        }
        ApplyPending();
        out.append(text_.data(), size_);
        return;
    }
    const Occurrence* const first = occurrences_.data();
    const Occurrence* const last = first + occurrenceCount_;
    const std::uint32_t* lengths = lengths_.data();
    const std::uint32_t* writtenLengths = writtenLengths_.data();
    std::size_t size = size_;
    for (const Occurrence* at = first; at != last; ++at)
        size = size + writtenLengths[at->Rule] - lengths[at->Rule];
    // The output's 64 bytes of slack let each stretch and each replacement
    // be copied in whole blocks: what a block writes past the end of one,
    // the next overwrites. The text's own slack covers the reads (a stretch
    // ends at an occurrence, at least one byte before the end of the text).
    const std::size_t before = out.size();
    out.resize(before + size + 64);
    char* write = out.data() + before;
    const char* text = text_.data();
    const char* written = written_.data();
    const std::uint32_t* writtenAt = writtenAt_.data();
    std::size_t copied = 0;
    for (const Occurrence* at = first; at != last; ++at) {
        const std::size_t r = at->Rule;
        CopyWide(write, text + copied, at->Start - copied);
        write += at->Start - copied;
        CopyBlocks(write, written + writtenAt[r], writtenLengths[r]);
        write += writtenLengths[r];
        copied = at->Start + lengths[r];
        if (active_[r] == kOnce) active_[r] = 0;  // spent: its one replacement is made
    }
    Move(write, text + copied, size_ - copied);
    out.resize(before + size);
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        for (; pending_[w] != 0; pending_[w] &= pending_[w] - 1) {
            const std::size_t r = w * 64 + static_cast<std::size_t>(__builtin_ctzll(pending_[w]));
            lo_[r] = kNowhere;
            hi_[r] = 0;
        }
    }
}

}  // namespace roz::detail
