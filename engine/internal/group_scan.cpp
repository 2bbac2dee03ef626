// SPDX-License-Identifier: MIT
// GroupRewriter's scan: the automaton's step after every byte of a piece,
// which rules end where, and the scan again where a rule has written.
#include <algorithm>
#include <cstring>

#include "engine/internal/group_rewriter.h"
#include "engine/internal/step_ends.h"

namespace roz::detail {

// Found for every end of the step's state from firstEnd to lastEnd at once.
void GroupRewriter::FoundAll(std::uint16_t step, std::size_t firstEnd, std::size_t lastEnd,
                             std::size_t first) {
    if (step >= late_) {
        // Only rules of the tail end here, which take their occurrences from
        // the steps again (ApplyTail): the end only needs to be seen.
        tailSeen_ = true;
        return;
    }
    const Automaton& patterns = group_->Patterns();
    for (const std::uint32_t* it = patterns.OutputsBegin(step); it != patterns.OutputsEnd(step);
         ++it) {
        const std::size_t rule = *it;
        if (rule < first || active_[rule] == 0) continue;
        // A rule that is not pending has no bounds yet.
        std::uint64_t& word = pending_[rule >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (rule & 63);
        const std::size_t start = firstEnd - lengths_[rule];
        lo_[rule] = (word & bit) != 0 ? std::min(Lo(rule), start) : start;
        hi_[rule] = (word & bit) != 0 ? std::max(Hi(rule), lastEnd) : lastEnd;
        shrunkAt_[rule] = shrunk_;
        grownAt_[rule] = grown_;
        word |= bit;
    }
}

// Marks every active rule from `first` on that ends in the state of `step` at
// byte `end` as pending and widens its bounds.
void GroupRewriter::Found(std::uint16_t step, std::size_t end, std::size_t first) {
    FoundAll(step, end, end, first);
}

namespace {

// Records the automaton's step after every byte of fold[0, size), walking
// kParts parts of the text side by side from step `start` (the last part
// takes what is left). Each part after the first is walked from the root;
// then, part after part, its start is walked again from the true step before
// it until the step is the one recorded (from there on every step is), which
// is after a few bytes.
template <std::size_t kParts>
void WalkParts(const Automaton::Walker walk, const char* fold, std::uint16_t* states,
               std::size_t size, std::size_t start) {
    const std::size_t part = kParts > 1 ? size / kParts : 0;
    std::size_t step[kParts] = {};
    step[0] = start;
    // Two bytes of each part per round halve the loop's own instructions.
#pragma GCC unroll 2
    for (std::size_t i = 0; i < part; ++i) {
#pragma GCC unroll 4
        for (std::size_t q = 0; q < kParts; ++q) {
            step[q] = walk.Step(step[q], fold[i + q * part]);
            states[i + q * part] = static_cast<std::uint16_t>(step[q]);
        }
    }
    for (std::size_t j = kParts * part; j < size; ++j) {
        step[kParts - 1] = walk.Step(step[kParts - 1], fold[j]);
        states[j] = static_cast<std::uint16_t>(step[kParts - 1]);
    }
    for (std::size_t q = 1; q < kParts; ++q) {
        std::size_t before = states[q * part - 1];
        for (std::size_t j = q * part; j < size; ++j) {
            before = walk.Step(before, fold[j]);
            if (before == states[j]) break;
            states[j] = static_cast<std::uint16_t>(before);
        }
    }
}

// WalkParts with as many parts as the text has room for.
void WalkFew(const Automaton::Walker walk, const char* fold, std::uint16_t* states,
             std::size_t size, std::size_t start) {
    if (size >= 128) {
        WalkParts<4>(walk, fold, states, size, start);
    } else if (size >= 32) {
        WalkParts<2>(walk, fold, states, size, start);
    } else {
        WalkParts<1>(walk, fold, states, size, start);
    }
}

// WalkParts over whole chunks of kChains parts of kPart bytes, the rest as
// above: with the parts' offsets fixed, each chain's bytes are addressed from
// one index, and eight steps and their addresses fit the registers, where
// eight parts of any length do not. The chains hide each other's latency:
// a step waits on the table look-up of the step before.
template <std::size_t kPart, std::size_t kChains>
void WalkChunks(const Automaton::Walker walk, const char* fold, std::uint16_t* states,
                std::size_t size) {
    constexpr std::size_t kChunk = kPart * kChains;
    std::size_t at = 0;
    std::size_t before = 0;  // the true step before `at`
    for (; at + kChunk <= size; at += kChunk) {
        const char* f = fold + at;
        std::uint16_t* s = states + at;
        std::size_t step[kChains] = {};
        for (std::size_t i = 0; i < kPart; ++i) {
#pragma GCC unroll 8
            for (std::size_t q = 0; q < kChains; ++q) {
                step[q] = walk.Step(step[q], f[i + q * kPart]);
                s[i + q * kPart] = static_cast<std::uint16_t>(step[q]);
            }
        }
        // Every part was walked from the root, the first too: each is walked
        // again from the true step before it until in step, within the chunk
        // (after it nothing is recorded yet).
        for (std::size_t q = 0; q < kChains; ++q) {
            std::size_t trueStep = q == 0 ? before : s[q * kPart - 1];
            for (std::size_t j = q * kPart; j < kChunk; ++j) {
                trueStep = walk.Step(trueStep, f[j]);
                if (trueStep == s[j]) break;
                s[j] = static_cast<std::uint16_t>(trueStep);
            }
        }
        before = s[kChunk - 1];
    }
    WalkFew(walk, fold + at, states + at, size - at, before);
}

// The step after every byte of fold[0, size), from the root. Pieces are mostly
// a little longer than their target: parts of up to 160 bytes are as long as
// eight fit, in steps of eight bytes, so that little is left for fewer
// chains; longer pieces take longer parts.
void WalkAll(const Automaton::Walker walk, const char* fold, std::uint16_t* states,
             std::size_t size) {
    constexpr std::size_t kChains = 8;
    const std::size_t part = size / kChains;
    if (part < 128) return WalkFew(walk, fold, states, size, 0);
    if (part >= 512) return WalkChunks<512, kChains>(walk, fold, states, size);
    if (part >= 256) return WalkChunks<256, kChains>(walk, fold, states, size);
    switch (std::min<std::size_t>(part, 160) / 8 * 8) {
        case 128:
            return WalkChunks<128, kChains>(walk, fold, states, size);
        case 136:
            return WalkChunks<136, kChains>(walk, fold, states, size);
        case 144:
            return WalkChunks<144, kChains>(walk, fold, states, size);
        case 152:
            return WalkChunks<152, kChains>(walk, fold, states, size);
        default:
            return WalkChunks<160, kChains>(walk, fold, states, size);
    }
}

}  // namespace

// Scans the whole piece, recording the step after every byte.
void GroupRewriter::ScanAll(std::size_t first) {
    const RuleGroup& group = *group_;
    if (!group.Patterns().Built()) {
        for (std::size_t rule = first; rule < group.Rules().size(); ++rule) {
            if (active_[rule] == 0 || group.Rules()[rule].Fold.size() > size_) continue;
            pending_[rule >> 6] |= std::uint64_t{1} << (rule & 63);
            lo_[rule] = 0;
            hi_[rule] = size_;
        }
        return;
    }
    const char* fold = Fold();
    std::uint16_t* states = steps_.data();
    const std::size_t size = size_;
    // Walks side by side hide the latency of each table look-up.
    WalkAll(group.Patterns().Walk(), fold, states, size);
    // Then every byte where a pattern ends: each state's first and last end
    // are all that its rules' bounds need.
    const Automaton& patterns = group.Patterns();
    std::size_t* firstEnd = firstEnd_.data();
    std::size_t* lastEnd = lastEnd_.data();
    std::uint16_t* seen = seen_.data();
    std::size_t count = 0;
    // Without a branch: the step goes into `seen` every time, and counts when
    // its state was not seen before.
    EachEnd(patterns.EndsFrom(), [&](std::uint16_t step, std::size_t end) {
        const std::size_t s = patterns.EndingState(step);
        const std::size_t was = firstEnd[s];
        seen[count] = step;
        count += was == 0 ? 1 : 0;
        firstEnd[s] = was == 0 ? end : was;
        lastEnd[s] = end;
    });
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t s = patterns.EndingState(seen[k]);
        FoundAll(seen[k], firstEnd[s], lastEnd[s], first);
        firstEnd[s] = 0;
    }
}

// After rule `rule` wrote its replacements (matches_, now at their new places):
// resumes the scan at each replacement from the step before it, walks the
// replacement, and runs on until the step is again the one recorded there
// for the old text. From there on every step is the old one (a step depends
// only on the step before and the byte), and so is every pattern that ends:
// one that shares a byte with the replacement and ends after that point ended
// there before too, over the same bytes, and was found then. Every new
// occurrence is found on the way; the steps are the text's again.
void GroupRewriter::Rescan(std::size_t rule, std::size_t first) {
    const RuleGroup& group = *group_;
    if (!group.Patterns().Built()) {
        ScanAll(first);
        return;
    }
    const CompiledRule& compiled = group.Rules()[rule];
    const std::size_t len = compiled.Fold.size();
    const std::size_t rlen = compiled.Replacement.size();
    const std::size_t count = matches_.size();
    const std::size_t* matches = matches_.data();
    auto startOf = [&](std::size_t k) {
        return rlen >= len ? matches[k] + k * (rlen - len) : matches[k] - k * (len - rlen);
    };
    const char* fold = Fold();
    std::uint16_t* states = steps_.data();
    const std::size_t size = size_;
    const std::size_t endsFrom = group.Patterns().EndsFrom();
    const Automaton::Walker walk = group.Patterns().Walk();
    std::size_t k = 0;
    while (k < count) {
        std::size_t j = startOf(k);
        std::size_t step = j > 0 ? states[j - 1] : 0;
        for (;;) {
            // Replacement k itself: no step there is comparable with the old.
            for (const std::size_t end = j + rlen; j < end; ++j) {
                step = walk.Step(step, fold[j]);
                if (step >= endsFrom) Found(static_cast<std::uint16_t>(step), j + 1, first);
                states[j] = static_cast<std::uint16_t>(step);
            }
            ++k;
            // Then the old text up to the next replacement, until in step.
            const std::size_t limit = k < count ? startOf(k) : size;
            bool inStep = false;
            for (; j < limit; ++j) {
                step = walk.Step(step, fold[j]);
                if (states[j] == step) {
                    inStep = true;
                    break;
                }
                if (step >= endsFrom) Found(static_cast<std::uint16_t>(step), j + 1, first);
                states[j] = static_cast<std::uint16_t>(step);
            }
            // Not in step at the next replacement: the walk goes on into it.
            if (inStep || k >= count) break;
        }
    }
}

}  // namespace roz::detail
