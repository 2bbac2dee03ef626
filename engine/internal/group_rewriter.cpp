// SPDX-License-Identifier: MIT
#include "engine/internal/group_rewriter.h"

#include <algorithm>
#include <cstring>

#include "engine/simd.h"
#include "engine/text.h"
#include "engine/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace roz::detail {
namespace {

// IsCharStart with its common case, a byte that continues nothing, in line.
inline bool StartsChar(const char* s, std::size_t n, std::size_t p) noexcept {
    return p >= n || !utf8::IsContinuation(static_cast<unsigned char>(s[p])) ||
           IsCharStart(s, n, p);
}

std::uint64_t Load8(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Copies the 16 bytes at src to dst.
inline void Copy16(char* dst, const char* src) noexcept {
    std::uint64_t a[2];
    std::memcpy(a, src, 16);
    std::memcpy(dst, a, 16);
}

// Copies n bytes from src to dst in whole blocks of 16, which may read and
// write up to 15 bytes past both ends (the ranges must not overlap).
inline void CopyBlocks(char* dst, const char* src, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; i += 16) Copy16(dst + i, src + i);
}

// Copies n bytes from src to dst in blocks of 64, at least one, which may
// read and write up to 64 bytes past both ends (the ranges must not
// overlap): most stretches between two replacements take one block, which
// spares the loop's end a branch that the processor cannot foresee.
inline void CopyWide(char* dst, const char* src, std::size_t n) noexcept {
    std::size_t i = 0;
    do {
        Copy16(dst + i, src + i);
        Copy16(dst + i + 16, src + i + 16);
        Copy16(dst + i + 32, src + i + 32);
        Copy16(dst + i + 48, src + i + 48);
        i += 64;
    } while (i < n);
}

// memmove for the short stretches between replacements: every byte is loaded
// before any is stored, so the two ranges may overlap either way.
inline void Move(char* dst, const char* src, std::size_t n) noexcept {
    if (n > 32) {
        std::memmove(dst, src, n);
    } else if (n >= 16) {
        std::uint64_t a[2];
        std::uint64_t b[2];
        std::memcpy(a, src, 16);
        std::memcpy(b, src + n - 16, 16);
        std::memcpy(dst, a, 16);
        std::memcpy(dst + n - 16, b, 16);
    } else if (n >= 8) {
        const std::uint64_t a = Load8(src);
        const std::uint64_t b = Load8(src + n - 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a;
        std::uint32_t b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
        const char a = src[0];
        const char b = src[n / 2];
        const char c = src[n - 1];
        dst[0] = a;
        dst[n / 2] = b;
        dst[n - 1] = c;
    }
}

}  // namespace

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
    taken_.assign(count, 0);
    for (const CompiledRule& rule : group_->Rules()) {
        lengths_.push_back(static_cast<std::uint32_t>(rule.Fold.size()));
        writtenAt_.push_back(static_cast<std::uint32_t>(written_.size()));
        writtenLengths_.push_back(static_cast<std::uint32_t>(rule.Replacement.size()));
        written_ += rule.Replacement;
    }
    written_.append(16, '\0');
}

// Every buffer keeps 64 bytes of slack beyond `size`, so that word loads near
// the end of the piece stay inside it.
void GroupRewriter::Reserve(std::size_t size) {
    size += 64;
    if (text_.size() < size) {
        const std::size_t grown = std::max(size, text_.size() + text_.size() / 2);
        text_.resize(grown);
        fold_.resize(grown);
        steps_.resize(grown);
    }
}

void GroupRewriter::Load(std::string_view piece, bool lower, const CharMap* map) {
    if (map != nullptr) {
        Reserve(piece.size() * map->Growth() + CharMap::kSlack);
        size_ = map->Apply(piece.data(), piece.size(), text_.data());
        LowerInto(std::string_view(text_.data(), size_), fold_.data());
        return;
    }
    Reserve(piece.size());
    size_ = piece.size();
    // The folded form is the lower-cased text.
    LowerInto(piece, fold_.data());
    if (lower) {
        std::memcpy(text_.data(), fold_.data(), piece.size());
    } else {
        std::memcpy(text_.data(), piece.data(), piece.size());
    }
}

// Marks every active rule from `first` on that ends in the state of `step` at
// byte `end` as pending and widens its bounds.
void GroupRewriter::Found(std::uint16_t step, std::size_t end, std::size_t first) {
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
        // The bounds of a rule that is not pending are empty (kNowhere, 0).
        pending_[rule >> 6] |= std::uint64_t{1} << (rule & 63);
        lo_[rule] = std::min<std::size_t>(lo_[rule], end - lengths_[rule]);
        hi_[rule] = std::max(hi_[rule], end);
    }
}

// Found for every end of the step's state from firstEnd to lastEnd at once.
void GroupRewriter::FoundAll(std::uint16_t step, std::size_t firstEnd, std::size_t lastEnd,
                             std::size_t first) {
    if (step >= late_) {
        tailSeen_ = true;
        return;
    }
    const Automaton& patterns = group_->Patterns();
    for (const std::uint32_t* it = patterns.OutputsBegin(step); it != patterns.OutputsEnd(step);
         ++it) {
        const std::size_t rule = *it;
        if (rule < first || active_[rule] == 0) continue;
        pending_[rule >> 6] |= std::uint64_t{1} << (rule & 63);
        lo_[rule] = std::min<std::size_t>(lo_[rule], firstEnd - lengths_[rule]);
        hi_[rule] = std::max(hi_[rule], lastEnd);
    }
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

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define ROZ_SCAN_WIDE 1
// Bit k of masks[b] set where states[32 * b + k] is at least `endsFrom`, for
// `blocks` whole blocks of 32 steps: steps compared as signed words after
// flipping the top bit, the comparisons packed into bytes.
__attribute__((target("avx2"))) void WideEnds(const std::uint16_t* states, std::size_t blocks,
                                              std::uint32_t endsFrom,
                                              std::uint32_t* masks) noexcept {
    const __m256i top = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i below = _mm256_set1_epi16(static_cast<short>((endsFrom - 1) ^ 0x8000));
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto* at = reinterpret_cast<const __m256i*>(states + 32 * b);
        const __m256i x = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_loadu_si256(at), top), below);
        const __m256i y =
            _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_loadu_si256(at + 1), top), below);
        // The pack works within each half: put its quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(x, y), 0xD8);
        masks[b] = static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
    }
}
#endif

}  // namespace

// Calls visit(step, end) for every recorded step from `endsFrom` on (a step
// that ends a pattern), in order, `end` being the offset after its byte.
template <class Visit>
[[gnu::always_inline]] inline void GroupRewriter::EachEnd(std::uint32_t endsFrom,
                                                          Visit visit) const {
    const std::uint16_t* states = steps_.data();
    const std::size_t size = size_;
    std::size_t j = 0;
#if ROZ_SCAN_WIDE
    if (SimdHas(SimdLevel::Avx2) && endsFrom > 0 && endsFrom <= 0xFFFF) {
        // Thirty-two steps at a time, up to 64 blocks per pass.
        std::uint32_t masks[65];
        while (j + 32 <= size) {
            const std::size_t blocks = std::min<std::size_t>(64, (size - j) / 32);
            WideEnds(states + j, blocks, endsFrom, masks);
            masks[blocks] = 0;
            // Sixty-four steps per loop over the ends: its end, which the
            // processor cannot foresee, comes half as often.
            for (std::size_t b = 0; b < blocks; b += 2) {
                std::uint64_t mask = masks[b] | std::uint64_t{masks[b + 1]} << 32;
                for (; mask != 0; mask &= mask - 1) {
                    const std::size_t at = j + static_cast<std::size_t>(__builtin_ctzll(mask));
                    visit(states[at], at + 1);
                }
                j += b + 1 < blocks ? 64 : 32;
            }
        }
    }
#endif
#if defined(__SSE2__)
    // Sixteen steps at a time, compared as signed words after flipping the
    // top bit, and the comparisons packed into bytes that keep their sign.
    if (SimdHas(SimdLevel::Sse2) && endsFrom > 0 && endsFrom <= 0xFFFF) {
        const __m128i top = _mm_set1_epi16(static_cast<short>(0x8000));
        const __m128i below = _mm_set1_epi16(static_cast<short>((endsFrom - 1) ^ 0x8000));
        for (; j + 16 <= size; j += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + j + 8));
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(_mm_xor_si128(a, top), below),
                                                  _mm_cmpgt_epi16(_mm_xor_si128(b, top), below))));
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t at = j + static_cast<std::size_t>(__builtin_ctz(mask));
                visit(states[at], at + 1);
            }
        }
    }
#endif
    for (; j < size; ++j) {
        if (states[j] >= endsFrom) visit(states[j], j + 1);
    }
}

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
    const char* fold = fold_.data();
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
// resumes the scan at each replacement from the state before it and runs on
// until the state is again the one recorded for the old text and too shallow
// to reach back into the replacement. Every occurrence that holds a byte of a
// replacement is found on the way; all others were there before.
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
    auto startOf = [&](std::size_t k) {
        return rlen >= len ? matches_[k] + k * (rlen - len) : matches_[k] - k * (len - rlen);
    };
    const char* fold = fold_.data();
    std::uint16_t* states = steps_.data();
    auto nextStart = [&](std::size_t k) { return k + 1 < count ? startOf(k + 1) : kNowhere; };
    const std::size_t endsFrom = group.Patterns().EndsFrom();
    std::size_t k = 0;
    while (k < count) {
        std::size_t j = startOf(k);
        std::size_t replacementEnd = j + rlen;
        std::size_t next = nextStart(k);
        std::size_t step = j > 0 ? states[j - 1] : 0;
        const Automaton::Walker walk = group.Patterns().Walk();
        for (; j < size_; ++j) {
            if (j == next) {
                ++k;  // the scan has reached the next replacement
                replacementEnd = j + rlen;
                next = nextStart(k);
            }
            step = walk.Step(step, fold[j]);
            const auto recorded = static_cast<std::uint16_t>(step);
            if (step >= endsFrom) Found(recorded, j + 1, first);
            const bool inStep = j >= replacementEnd && states[j] == recorded &&
                                group.Patterns().Depth(recorded) <= j + 1 - replacementEnd;
            states[j] = recorded;
            if (inStep) break;
        }
        ++k;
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

// Leftmost occurrences of the rule's pattern in fold[from, to) that cover
// whole characters, never overlapping (only the first for a chance rule).
void GroupRewriter::FindMatches(const CompiledRule& rule, std::size_t from, std::size_t to) {
    matches_.clear();
    const std::size_t len = rule.Fold.size();
    if (to < from + len) return;
    const char* fold = fold_.data();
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
#if defined(__SSE2__)
    if (SimdHas(SimdLevel::Sse2)) {
        // Sixteen bytes at a time: every anchor byte of a block in one mask, so
        // that dense occurrences cost no call each (the buffers' slack covers the
        // last block's overhang).
        const __m128i needle = _mm_set1_epi8(anchorByte);
        const std::size_t end = last + anchor + 1;
        // Takes the occurrences among the anchor bytes `mask` of the block at
        // `i`; false once a chance rule has its one. Inline, so that `pos` stays
        // in a register.
        auto take = [&](std::size_t i, std::uint64_t mask) __attribute__((always_inline)) {
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t start =
                    i + static_cast<std::size_t>(__builtin_ctzll(mask)) - anchor;
                if (start < pos || !matchesAt(start)) continue;
                matches_.push_back(start);
                if (rule.ByChance) return false;
                pos = start + len;
            }
            return true;
        };
        auto equal = [&](std::size_t i) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fold + i)),
                                  needle);
        };
        auto bits = [](__m128i same) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(same)));
        };
        auto anchors = [&](std::size_t i) { return static_cast<unsigned>(bits(equal(i))); };
        std::size_t i = from + anchor;
        // Most stretches of 64 bytes hold no anchor byte: one test tells.
        for (; i + 64 <= end; i += 64) {
            const __m128i a = equal(i);
            const __m128i b = equal(i + 16);
            const __m128i c = equal(i + 32);
            const __m128i d = equal(i + 48);
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0)
                continue;
            if (!take(i, bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48)) return;
        }
        for (; i + 16 <= end; i += 16) {
            const unsigned mask = anchors(i);
            if (mask != 0 && !take(i, mask)) return;
        }
        if (i < end) take(i, anchors(i) & ((1u << (end - i)) - 1));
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
    char* text = text_.data();
    char* fold = fold_.data();
    std::uint16_t* states = steps_.data();

    FindMatches(rule, lo_[r], std::min(hi_[r], size_));
    if (matches_.empty()) return;
    if (rule.ByChance) active_[r] = 0;  // spent: its one replacement is made

    // After the group's last rule nothing reads the folded text or the
    // states again: only the text itself is kept up.
    const bool last = r + 1 == group_->Rules().size();
    const std::size_t count = matches_.size();
    const std::size_t rlen = rule.Replacement.size();
    const char* repl = rule.Replacement.data();
    const char* replFold = rule.ReplacementFold.data();
    // Replacement k starts at matches_[k] + k * (rlen - len) once all are made;
    // the recorded states move with the bytes they follow.
    if (rlen == len) {
        for (const std::size_t at : matches_) {
            Move(text + at, repl, rlen);
            if (!last) Move(fold + at, replFold, rlen);
        }
    } else if (rlen < len) {
        const std::size_t shrink = len - rlen;
        std::size_t write = matches_[0];
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t from = matches_[k] + len;
            const std::size_t to = k + 1 < count ? matches_[k + 1] : size_;
            Move(text + write, repl, rlen);
            Move(text + write + rlen, text + from, to - from);
            if (!last) {
                Move(fold + write, replFold, rlen);
                Move(fold + write + rlen, fold + from, to - from);
                Move(reinterpret_cast<char*>(states + write + rlen),
                     reinterpret_cast<const char*>(states + from),
                     (to - from) * sizeof(std::uint16_t));
            }
            write += rlen + to - from;
        }
        size_ -= shrink * count;
    } else {
        const std::size_t grow = rlen - len;
        Reserve(size_ + grow * count);
        text = text_.data();
        fold = fold_.data();
        states = steps_.data();
        // Back to front, so that nothing is overwritten before it is moved.
        std::size_t end = size_;
        for (std::size_t k = count; k-- > 0;) {
            const std::size_t from = matches_[k] + len;
            const std::size_t dest = from + grow * (k + 1);
            Move(text + dest, text + from, end - from);
            Move(text + dest - rlen, repl, rlen);
            if (!last) {
                Move(fold + dest, fold + from, end - from);
                Move(reinterpret_cast<char*>(states + dest),
                     reinterpret_cast<const char*>(states + from),
                     (end - from) * sizeof(std::uint16_t));
                Move(fold + dest - rlen, replFold, rlen);
            }
            end = matches_[k];
        }
        size_ += grow * count;
    }
    if (last) return;

    // Bounds of the pending rules: positions before the first replacement stay,
    // later ones move by at most the total shift in each direction.
    if (rlen != len) {
        const std::size_t first = matches_[0];
        const std::size_t shift = (rlen > len ? rlen - len : len - rlen) * count;
        for (std::size_t w = r >> 6; w < pending_.size(); ++w) {
            for (std::uint64_t bits = pending_[w]; bits != 0; bits &= bits - 1) {
                const std::size_t q = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                if (rlen > len) {
                    if (hi_[q] > first) hi_[q] += shift;
                } else if (lo_[q] >= first) {
                    lo_[q] = std::max(first, lo_[q] - std::min(lo_[q], shift));
                }
            }
        }
    }

    if (!rule.ContextFree) {
        // The replacement may join with its neighbours into other characters:
        // fold everything again and look everywhere.
        LowerInto(std::string_view(text, size_), fold);
        ScanAll(r + 1);
        return;
    }
    Rescan(r, r + 1);
}

}  // namespace roz::detail
