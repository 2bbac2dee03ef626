// SPDX-License-Identifier: MIT
// GroupRewriter: a piece loaded, its rules found (group_scan.cpp) and applied
// one after another, each over what the ones before it wrote, or the tail's
// at once (group_tail.cpp).
#include "engine/internal/group_rewriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/internal/byte_moves.h"
#include "engine/internal/pair_masks.h"
#include "engine/simd.h"
#include "engine/text.h"
#include "engine/utf8.h"

namespace roz::detail {

GroupRewriter::GroupRewriter(const RuleGroup& group) : group_(&group) {
    const std::size_t count = group_->Rules().size();
    for (const CompiledRule& rule : group_->Rules()) active_.push_back(rule.ByChance ? kOnce : 1);
    late_ = group_->Patterns().OnlyLateFrom();
    if (group_->Patterns().Built()) {
        const std::size_t ending = group_->Patterns().EndingStates();
        firstEnd_.assign(ending, 0);
        lastEnd_.assign(ending, 0);
        seen_.assign(ending + 1, 0);
    }
    pending_.assign(count / 64 + 1, 0);
    lo_.assign(count, kNowhere);
    hi_.assign(count, 0);
    shrunkAt_.assign(count, 0);
    grownAt_.assign(count, 0);
    taken_.assign(count, 0);
    for (const CompiledRule& rule : group_->Rules()) {
        lengths_.push_back(static_cast<std::uint32_t>(rule.Fold.size()));
        writtenAt_.push_back(static_cast<std::uint32_t>(written_.size()));
        writtenLengths_.push_back(static_cast<std::uint32_t>(rule.Replacement.size()));
        written_ += rule.Replacement;
        std::uint64_t words[2] = {0, 0};
        std::memcpy(&words[0], rule.Replacement.data(),
                    std::min<std::size_t>(8, rule.Replacement.size()));
        std::memcpy(&words[1], rule.ReplacementFold.data(),
                    std::min<std::size_t>(8, rule.ReplacementFold.size()));
        writtenWords_.push_back(words[0]);
        writtenWords_.push_back(words[1]);
    }
    written_.append(16, '\0');
}

// Every buffer keeps 64 bytes of slack beyond `size`, so that word loads near
// the end of the piece stay inside it; the first `keep` bytes (and steps) stay.
void GroupRewriter::Reserve(std::size_t size, std::size_t keep) {
    size += 64;
    if (text_.size() < size) {
        const std::size_t grown = std::max(size, text_.size() + text_.size() / 2);
        text_.Grow(grown, keep);
        fold_.Grow(grown, keep);
        steps_.Grow(grown, keep);
    }
}

void GroupRewriter::Load(std::string_view piece, bool lower, const CharMap* map) {
    foldIsText_ = false;
    if (map != nullptr) {
        Reserve(piece.size() * map->Growth() + CharMap::kSlack, 0);
        size_ = map->Apply(piece.data(), piece.size(), text_.data());
        LowerInto(std::string_view(text_.data(), size_), fold_.data());
        return;
    }
    Reserve(piece.size(), 0);
    size_ = piece.size();
    // The folded form is the lower-cased text: the text itself when lowered.
    if (lower) {
        LowerInto(piece, text_.data());
        foldIsText_ = true;
    } else {
        LowerInto(piece, fold_.data());
        std::memcpy(text_.data(), piece.data(), piece.size());
    }
}

void GroupRewriter::Rewrite(std::string_view piece, bool lower, const CharMap* map,
                            std::string& out) {
    Load(piece, lower, map);
    tailSeen_ = false;
    ScanAll(0);
    const std::size_t tail = group_->Tail();
    if (tail == group_->Rules().size()) {
        ApplyPending();
        out.append(text_.data(), size_);
        return;
    }
    // The rules before the tail one after another; a rule only ever marks
    // rules after it, so every rule still pending then is in the tail.
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        while (pending_[w] != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(pending_[w]));
            const std::size_t rule = w * 64 + bit;
            if (rule >= tail) {
                ApplyTail(out);
                return;
            }
            pending_[w] &= pending_[w] - 1;
            Apply(rule);
            lo_[rule] = kNowhere;
            hi_[rule] = 0;
        }
    }
    if (tailSeen_) {
        ApplyTail(out);
    } else {
        out.append(text_.data(), size_);
    }
}

// Every pending rule in order, each over what the ones before it wrote.
void GroupRewriter::ApplyPending() {
    for (std::size_t w = 0; w < pending_.size(); ++w) {
        while (pending_[w] != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(pending_[w]));
            pending_[w] &= pending_[w] - 1;
            Apply(w * 64 + bit);
            lo_[w * 64 + bit] = kNowhere;
            hi_[w * 64 + bit] = 0;
        }
    }
}

// Leftmost occurrences of the rule's pattern in fold[from, to) that cover
// whole characters, never overlapping (only the first for a chance rule).
void GroupRewriter::FindMatches(const CompiledRule& rule, std::size_t from, std::size_t to) {
    matches_.clear();
    const std::size_t len = rule.Fold.size();
    if (to < from + len) return;
    const char* fold = Fold();
    const char* text = text_.data();
    const std::size_t anchor = rule.Anchor;
    const char anchorByte = rule.Fold[anchor];
    // Candidate starts run from `from` to `last`; the anchor sits `anchor` further on.
    const std::size_t last = to - len;
    std::size_t pos = from;
    auto matchesAt = [&](std::size_t start) {
        return (Load8(fold + start) & rule.HeadMask) == rule.Head &&
               (len <= 8 || std::memcmp(fold + start + 8, rule.Fold.data() + 8, len - 8) == 0) &&
               StartsChar(text, size_, start) && StartsChar(text, size_, start + len);
    };
#if ROZ_PAIR_MASKS
    if (SimdHas(SimdLevel::Sse2)) {
        // Up to 2 KiB at a time, the places of the anchor byte that have the
        // pattern's second byte at its place too as masks of 64 (PairMasks), so
        // that dense occurrences cost no call each and few bytes that only look
        // like one are compared (the buffers' slack covers the last block's
        // overhang).
        const std::size_t end = last + anchor + 1;
        const bool oneAscii =
            len == 1 && !rule.ByChance && static_cast<unsigned char>(anchorByte) < 0x80;
        constexpr std::size_t kBlocks = 32;
        std::uint64_t masks[kBlocks];
        for (std::size_t i = from + anchor; i < end; i += 64 * kBlocks) {
            const std::size_t blocks = std::min(kBlocks, (end - i + 63) / 64);
            std::uint32_t full = PairMasks(fold + i, fold + (i - anchor + rule.Second), anchorByte,
                                           rule.Fold[rule.Second], blocks, masks);
            const std::size_t cut = (end - i) % 64;
            if (blocks * 64 > end - i) masks[blocks - 1] &= (std::uint64_t{1} << cut) - 1;
            if (oneAscii) {
                // Every place is an occurrence of its own: one ASCII byte
                // starts and ends a character wherever it stands.
                for (; full != 0; full &= full - 1) {
                    const std::size_t base = i + 64 * static_cast<std::size_t>(__builtin_ctz(full));
                    for (std::uint64_t mask = masks[(base - i) / 64]; mask != 0; mask &= mask - 1)
                        matches_.push_back(base + static_cast<std::size_t>(__builtin_ctzll(mask)));
                }
                continue;
            }
            // Only the blocks that hold a place, and in each the places from
            // the end of the last occurrence taken on.
            for (; full != 0; full &= full - 1) {
                const std::size_t base = i + 64 * static_cast<std::size_t>(__builtin_ctz(full));
                std::uint64_t mask = masks[(base - i) / 64];
                while (mask != 0) {
                    const std::size_t start =
                        base + static_cast<std::size_t>(__builtin_ctzll(mask)) - anchor;
                    mask &= mask - 1;
                    if (start < pos || !matchesAt(start)) continue;
                    matches_.push_back(start);
                    if (rule.ByChance) return;
                    pos = start + len;
                    const std::size_t next = pos + anchor - base;
                    mask = next < 64 ? mask & ~std::uint64_t{0} << next : 0;
                }
            }
        }
        return;
    }
#endif
    while (pos <= last) {
        const void* hit = std::memchr(fold + pos + anchor, anchorByte, last - pos + 1);
        if (hit == nullptr) break;
        const std::size_t start =
            static_cast<std::size_t>(static_cast<const char*>(hit) - fold) - anchor;
        if (!matchesAt(start)) {
            pos = start + 1;
            continue;
        }
        matches_.push_back(start);
        if (rule.ByChance) return;
        pos = start + len;
    }
}

void GroupRewriter::Apply(std::size_t r) {
    if (active_[r] == 0) return;
    const CompiledRule& rule = group_->Rules()[r];
    const std::size_t len = rule.Fold.size();
    FindMatches(rule, Lo(r), std::min(Hi(r), size_));
    if (matches_.empty()) return;
    if (rule.ByChance) active_[r] = 0;  // spent: its one replacement is made

    // After the group's last rule nothing reads the folded text or the
    // states again: only the text itself is kept up.
    const bool last = r + 1 == group_->Rules().size();
    // A replacement that is not its own folded form ends the sharing.
    if (foldIsText_ && !last && rule.Replacement != rule.ReplacementFold) {
        std::memcpy(fold_.data(), text_.data(), size_);
        foldIsText_ = false;
    }
    // The folded form moves as the text does, unless it is the text.
    const bool moveFold = !last && !foldIsText_;
    char* text = text_.data();
    char* fold = fold_.data();
    std::uint16_t* states = steps_.data();
    const std::size_t count = matches_.size();
    const std::size_t rlen = rule.Replacement.size();
    const char* repl = rule.Replacement.data();
    const char* replFold = rule.ReplacementFold.data();
    // A replacement of up to eight bytes is merged into the word at its
    // place, without a branch on its length (the buffers' slack covers the
    // word past the piece's end).
    const bool inWord = std::endian::native == std::endian::little && rlen <= 8;
    const std::uint64_t mask = rlen >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * rlen)) - 1;
    const std::uint64_t word = writtenWords_[2 * r];
    const std::uint64_t wordFold = writtenWords_[2 * r + 1];
    auto put = [&](char* at, const char* replacement, std::uint64_t asWord) {
        if (inWord) {
            Merge8(at, asWord, mask);
        } else {
            Move(at, replacement, rlen);
        }
    };
    // Replacement k starts at matches_[k] + k * (rlen - len) once all are made;
    // the recorded states move with the bytes they follow.
    if (rlen == len) {
        for (const std::size_t at : matches_) {
            put(text + at, repl, word);
            if (moveFold) put(fold + at, replFold, wordFold);
        }
    } else if (rlen < len) {
        const std::size_t shrink = len - rlen;
        std::size_t write = matches_[0];
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t from = matches_[k] + len;
            const std::size_t to = k + 1 < count ? matches_[k + 1] : size_;
            put(text + write, repl, word);
            Move(text + write + rlen, text + from, to - from);
            if (moveFold) {
                put(fold + write, replFold, wordFold);
                Move(fold + write + rlen, fold + from, to - from);
            }
            if (!last) {
                Move(reinterpret_cast<char*>(states + write + rlen),
                     reinterpret_cast<const char*>(states + from),
                     (to - from) * sizeof(std::uint16_t));
            }
            write += rlen + to - from;
        }
        size_ -= shrink * count;
    } else {
        const std::size_t grow = rlen - len;
        Reserve(size_ + grow * count, size_);
        text = text_.data();
        fold = fold_.data();
        states = steps_.data();
        // Back to front, so that nothing is overwritten before it is moved.
        std::size_t end = size_;
        for (std::size_t k = count; k-- > 0;) {
            const std::size_t from = matches_[k] + len;
            const std::size_t dest = from + grow * (k + 1);
            Move(text + dest, text + from, end - from);
            put(text + dest - rlen, repl, word);
            if (moveFold) {
                Move(fold + dest, fold + from, end - from);
                put(fold + dest - rlen, replFold, wordFold);
            }
            if (!last) {
                Move(reinterpret_cast<char*>(states + dest),
                     reinterpret_cast<const char*>(states + from),
                     (end - from) * sizeof(std::uint16_t));
            }
            end = matches_[k];
        }
        size_ += grow * count;
    }
    if (last) return;

    // The bounds of the pending rules move by at most the total shift (Lo, Hi).
    if (rlen > len) grown_ += (rlen - len) * count;
    if (rlen < len) shrunk_ += (len - rlen) * count;

    if (!rule.ContextFree) {
        // The replacement may join with its neighbours into other characters:
        // fold everything again and look everywhere.
        LowerInto(std::string_view(text, size_), fold);
        foldIsText_ = false;
        ScanAll(r + 1);
        return;
    }
    Rescan(r, r + 1);
}

}  // namespace roz::detail
