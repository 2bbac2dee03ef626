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
    const std::size_t tail = group_->Tail();
    const std::size_t before = out.size();
    const bool copied =
        group_->Patterns().Built() ? CopyTailAsFound(out) : CopyTailFound(FindTail(), out);
    if (!copied) {
        out.resize(before);
        // One after another, each over the whole piece: the scan marked
        // none of the tail's rules whose ends it only saw.
        for (std::size_t r = tail; r < group_->Rules().size(); ++r) {
            if (active_[r] == 0) continue;
            pending_[r >> 6] |= std::uint64_t{1} << (r & 63);
            lo_[r] = 0;
            hi_[r] = size_;
        }
        ApplyPending();
        out.append(text_.data(), size_);
        return;
    }
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        for (; pending_[w] != 0; pending_[w] &= pending_[w] - 1) {
            const std::size_t r = w * 64 + static_cast<std::size_t>(__builtin_ctzll(pending_[w]));
            lo_[r] = kNowhere;
            hi_[r] = 0;
        }
    }
}

// The recorded steps hold every occurrence of every rule, in order of their
// ends. Of a rule's, the leftmost that do not overlap one another are its
// occurrences; any one that overlaps the one before it, of another rule, is
// an overlap (false, with `out` to be cut back), after which none is needed.
// Up to the first overlap, at most one occurrence ends at each byte, and the
// text goes to `out` as they are found, each stretch between them and each
// replacement copied in whole blocks: what a block writes past the end of
// one, the next overwrites (`out` keeps 128 bytes of room beyond what is
// written; the text's own slack covers the reads). Nothing is kept per
// occurrence, so a piece that is one long run of them takes no more room.
bool GroupRewriter::CopyTailAsFound(std::string& out) {
    const std::size_t tail = group_->Tail();
    const std::size_t rules = group_->Rules().size();
    for (std::size_t r = tail; r < rules; ++r) taken_[r] = 0;
    constexpr std::size_t kRoom = 128;
    const std::size_t before = out.size();
    out.resize(before + size_ + size_ / 8 + kRoom);
    char* write = out.data() + before;
    const char* limit = out.data() + out.size() - kRoom;
    bool overlap = false;
    std::size_t reach = 0;  // the end of the last occurrence taken
    const char* text = text_.data();
    const char* written = written_.data();
    const std::uint32_t* writtenAt = writtenAt_.data();
    const std::uint32_t* writtenLengths = writtenLengths_.data();
    const std::uint8_t* active = active_.data();
    const std::uint32_t* lengths = lengths_.data();
    std::size_t* taken = taken_.data();
    const Automaton& patterns = group_->Patterns();
    EachEnd(patterns.LateFrom(), [&](std::uint16_t step, std::size_t end) {
        if (overlap) return;
        // The tail's rules come last among a step's patterns.
        const std::uint32_t* begin = patterns.OutputsBegin(step);
        for (const std::uint32_t* it = patterns.OutputsEnd(step); it != begin && it[-1] >= tail;) {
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
            const std::size_t stretch = start - reach;
            if (write + stretch + writtenLengths[r] > limit) {
                const auto at = static_cast<std::size_t>(write - out.data());
                out.resize(std::max(out.size() * 2, at + stretch + writtenLengths[r] + kRoom));
                write = out.data() + at;
                limit = out.data() + out.size() - kRoom;
            }
            CopyWide(write, text + reach, stretch);
            write += stretch;
            CopyBlocks(write, written + writtenAt[r], writtenLengths[r]);
            write += writtenLengths[r];
            reach = end;
        }
    });
    if (overlap) return false;
    const auto at = static_cast<std::size_t>(write - out.data());
    out.resize(std::max(out.size(), at + (size_ - reach)));
    Move(out.data() + at, text + reach, size_ - reach);
    out.resize(at + (size_ - reach));
    // Spent: a chance rule that made its one replacement.
    for (std::size_t r = tail; r < rules; ++r) {
        if (active_[r] == kOnce && taken_[r] == kNowhere) active_[r] = 0;
    }
    return true;
}

// The occurrences of the tail's pending rules, found one rule at a time, in
// order of their starts.
std::vector<GroupRewriter::Occurrence>& GroupRewriter::FindTail() {
    const auto& rules = group_->Rules();
    occurrences_.clear();
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        for (std::uint64_t bits = pending_[w]; bits != 0; bits &= bits - 1) {
            const std::size_t r = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            if (active_[r] == 0) continue;
            FindMatches(rules[r], Lo(r), std::min(Hi(r), size_));
            for (const std::size_t at : matches_) occurrences_.push_back({at, r});
        }
    }
    // Each rule's are in order, so this inserts the later rules' few among them.
    for (std::size_t k = 1; k < occurrences_.size(); ++k) {
        const Occurrence moved = occurrences_[k];
        std::size_t j = k;
        for (; j > 0 && occurrences_[j - 1].Start > moved.Start; --j)
            occurrences_[j] = occurrences_[j - 1];
        occurrences_[j] = moved;
    }
    return occurrences_;
}

// The text to `out` with every one of `found` replaced, in one copy; false
// when two of them overlap.
bool GroupRewriter::CopyTailFound(const std::vector<Occurrence>& found, std::string& out) {
    const std::uint32_t* lengths = lengths_.data();
    for (std::size_t k = 1; k < found.size(); ++k) {
        const Occurrence& before = found[k - 1];
        if (before.Start + lengths[before.Rule] > found[k].Start) return false;
    }
    const std::uint32_t* writtenLengths = writtenLengths_.data();
    std::size_t size = size_;
    for (const Occurrence& at : found) size = size + writtenLengths[at.Rule] - lengths[at.Rule];
    // The output's 64 bytes of slack let each stretch and each replacement
    // be copied in whole blocks, as above.
    const std::size_t before = out.size();
    out.resize(before + size + 64);
    char* write = out.data() + before;
    const char* text = text_.data();
    const char* written = written_.data();
    const std::uint32_t* writtenAt = writtenAt_.data();
    std::size_t copied = 0;
    for (const Occurrence& at : found) {
        const std::size_t r = at.Rule;
        CopyWide(write, text + copied, at.Start - copied);
        write += at.Start - copied;
        CopyBlocks(write, written + writtenAt[r], writtenLengths[r]);
        write += writtenLengths[r];
        copied = at.Start + lengths[r];
        if (active_[r] == kOnce) active_[r] = 0;  // spent: its one replacement is made
    }
    Move(write, text + copied, size_ - copied);
    out.resize(before + size);
    return true;
}

}  // namespace roz::detail
