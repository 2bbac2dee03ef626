// SPDX-License-Identifier: MIT
#include "engine/internal/char_map.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/text.h"
#include "engine/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace roz::detail {
namespace {

std::uint32_t CharKey(std::string_view c) noexcept {
    std::uint32_t key = 0;
    std::memcpy(&key, c.data(), std::min<std::size_t>(c.size(), 4));
    return key;
}

std::size_t TwoByteIndex(unsigned char lead, unsigned char next) noexcept {
    return ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
}

}  // namespace

CharMap::CharMap(const std::vector<CompiledRule>& rules) : twoByte_(2048) {
    // Every character its own image.
    for (unsigned b = 0; b < 256; ++b) {
        single_[b].Bytes[0] = static_cast<char>(b);
        single_[b].Size = 1;
        single_[b].Fold[0] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    }
    for (std::size_t k = 0; k < twoByte_.size(); ++k) {
        const char c[2] = {static_cast<char>(0xC0 | (k >> 6)),
                           static_cast<char>(0x80 | (k & 0x3F))};
        std::memcpy(twoByte_[k].Bytes, c, 2);
        twoByte_[k].Size = 2;
        UpperInto(std::string_view(c, 2), twoByte_[k].Fold);
    }
    // Every character that some rule matches: the capital of its pattern and
    // that capital's small letter. Its image: the rules run over it alone.
    std::vector<std::string> domain;
    for (const CompiledRule& rule : rules) {
        domain.push_back(rule.Fold);
        domain.push_back(LowerText(rule.Fold));
    }
    std::sort(domain.begin(), domain.end());
    domain.erase(std::unique(domain.begin(), domain.end()), domain.end());
    for (const std::string& c : domain) {
        std::string image = c;
        for (const CompiledRule& rule : rules)
            image = ReplaceText(image, rule.Fold, rule.Replacement);
        if (image != c) Set(c, image);
    }
    std::sort(long_.begin(), long_.end(),
              [](const Long& a, const Long& b) { return a.Key < b.Key; });
}

void CharMap::Set(std::string_view c, std::string_view image) {
    growth_ = std::max(growth_, (image.size() + c.size() - 1) / c.size());
    const auto lead = static_cast<unsigned char>(c[0]);
    Short* entry = c.size() == 1   ? &single_[lead]
                   : c.size() == 2 ? &twoByte_[TwoByteIndex(lead, static_cast<unsigned char>(c[1]))]
                                   : nullptr;
    if (c.size() == 1 && lead < 0x80) {
        // Looked for with bit 5 set, which takes a capital to its small letter.
        const auto sought = static_cast<char>(lead | 0x20);
        const char* begin = asciiMapped_;
        const char* end = begin + std::min(asciiCount_, kAsciiSeen);
        if (std::find(begin, end, sought) == end) {
            if (asciiCount_ < kAsciiSeen) asciiMapped_[asciiCount_] = sought;
            ++asciiCount_;
        }
    }
    if (entry != nullptr && image.size() < 16) {
        std::memcpy(entry->Bytes, image.data(), image.size());
        entry->Size = static_cast<std::uint8_t>(image.size());
        UpperInto(image, entry->Fold);
        return;
    }
    if (entry != nullptr) entry->Size = kLong;
    if (c.size() > 2) longer_[lead] = true;
    long_.push_back({CharKey(c), static_cast<std::uint32_t>(images_.size()),
                     static_cast<std::uint32_t>(image.size())});
    images_.insert(images_.end(), image.begin(), image.end());
    images_.resize((images_.size() + 15) / 16 * 16 + 16, '\0');
}

// The image of a character kept in images_, or an empty view for a character
// the map leaves alone.
std::string_view CharMap::LongImage(std::string_view c) const noexcept {
    const std::uint32_t key = CharKey(c);
    const auto it = std::lower_bound(long_.begin(), long_.end(), key,
                                     [](const Long& a, std::uint32_t k) { return a.Key < k; });
    if (it == long_.end() || it->Key != key) return {};
    return std::string_view(images_.data() + it->Offset, it->Size);
}

template <bool kFold>
std::size_t CharMap::Apply(const char* text, std::size_t n, char* out,
                           [[maybe_unused]] char* fold) const noexcept {
    char* w = out;
    const std::string_view whole(text, n);
    auto copyLong = [&](std::string_view image) {
        for (std::size_t k = 0; k < image.size(); k += 16) std::memcpy(w + k, image.data() + k, 16);
        if constexpr (kFold) UpperInto(image, fold + (w - out));
        w += image.size();
    };
    // Writes a Short image whole (sixteen bytes; the buffers have slack) or a long one.
    auto write = [&](const Short& entry, std::size_t i, std::size_t size) {
        if (entry.Size != kLong) {
            std::memcpy(w, entry.Bytes, 16);
            if constexpr (kFold) std::memcpy(fold + (w - out), entry.Fold, 16);
            w += entry.Size;
            return;
        }
        copyLong(LongImage(whole.substr(i, size)));
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i needles[kAsciiSeen];
    for (std::size_t k = 0; k < kAsciiSeen; ++k) needles[k] = _mm_set1_epi8(asciiMapped_[k]);
#endif
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes at a time up to the next byte that may need more than
        // copying (and capitals for the folded form): one that is not ASCII or
        // one of the mapped ASCII characters, or a byte that differs from one
        // of those in bit 5 only (with more of those than kAsciiSeen, every
        // character goes one by one).
        if (asciiCount_ <= kAsciiSeen) {
            const __m128i bit5 = _mm_set1_epi8(0x20);
            while (i + 16 <= n) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
                const __m128i folded = _mm_or_si128(block, bit5);
                __m128i hit = _mm_setzero_si128();
                for (std::size_t k = 0; k < asciiCount_; ++k)
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(folded, needles[k]));
                const int mask = _mm_movemask_epi8(_mm_or_si128(block, hit));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), block);
                if constexpr (kFold) {
                    // Bytes from 0x80 up compare as negative: only a-z are small letters.
                    const __m128i small =
                        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('a' - 1)),
                                      _mm_cmplt_epi8(block, _mm_set1_epi8('z' + 1)));
                    const __m128i capital =
                        _mm_sub_epi8(block, _mm_and_si128(small, _mm_set1_epi8(0x20)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(fold + (w - out)), capital);
                }
                if (mask == 0) {
                    i += 16;
                    w += 16;
                    continue;
                }
                const auto skip =
                    static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                i += skip;
                w += skip;
                break;
            }
        }
#endif
        if (i == n) break;
        // One character: ASCII, two bytes, longer or invalid.
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            write(single_[b], i, 1);
            ++i;
            continue;
        }
        if (utf8::kLead2.Holds(b) && i + 1 < n &&
            utf8::IsContinuation(static_cast<unsigned char>(text[i + 1]))) {
            write(twoByte_[TwoByteIndex(b, static_cast<unsigned char>(text[i + 1]))], i, 2);
            i += 2;
            continue;
        }
        const std::size_t size = CharSize(whole, i);
        if (size == 1) {
            write(single_[b], i, 1);
        } else if (size == 2) {
            write(twoByte_[TwoByteIndex(b, static_cast<unsigned char>(text[i + 1]))], i, 2);
        } else {
            const std::string_view image =
                longer_[b] ? LongImage(whole.substr(i, size)) : std::string_view();
            if (!image.empty()) {
                copyLong(image);
            } else {
                // Unchanged, and without case: copied as it is, byte by byte
                // (the text has no slack to copy sixteen at a time).
                for (std::size_t k = 0; k < size; ++k) {
                    if constexpr (kFold) fold[w - out] = text[i + k];
                    *w++ = text[i + k];
                }
            }
        }
        i += size;
    }
    return static_cast<std::size_t>(w - out);
}

template std::size_t CharMap::Apply<true>(const char*, std::size_t, char*, char*) const noexcept;
template std::size_t CharMap::Apply<false>(const char*, std::size_t, char*, char*) const noexcept;

}  // namespace roz::detail
