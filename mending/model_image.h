// SPDX-License-Identifier: MIT
// The language model's tables in a binary form read where it lies, with no
// parsing and no copies: made once from the text tables (at build time by
// tools/freeze_model, or by the page's data step), placed in the program's
// read-only data or in the page's data file; the smoothing's counts and
// discounts (kneser_ney.h) worked out then and stored. Little-endian 32-bit
// words (a float is a word's bits):
//
//   "ROZLM 2\n", then the sizes: tokens N, string bytes S, hash slots H (a
//   power of two), pairs B, triple histories M, triples T, the sum of the
//   unigram counts (two words, low first); the floats: the unigram's sum,
//   discount and mass (kneser_ney.h), the pairs' discounts D1,
//   D2, D3+, the triples'; then the arrays (a range is [begin[i],
//   begin[i + 1]) of the arrays after it)
//   counts[N], continuation[N]          each token's unigram count, and the
//                                       tokens seen before it
//   text_begin[N+1], text[S] (padded)   each token's bytes
//   slots[H]                            a token id or 0xFFFFFFFF, open
//                                       addressing by TokenHash
//   pair_begin[N+1], pair_sum[N],       per first token: its followers'
//   pair_mass[N] (floats)               range, their counts' sum and the
//                                       mass the discounts took
//   pair_next[B], pair_count[B]         the followers sorted by id, with
//                                       their continuation counts
//   second_begin[N+1], second[M]        per token h2: the histories (h2, h1)
//                                       of the triples, by h1 in rising order
//   triple_begin[M+1], triple_sum[M],   per history, as for the pairs (the
//   triple_mass[M]                      sum is the pair's count)
//   triple_next[T], triple_count[T]
//
//   const std::string image = MakeModelImage("že\t9\n", ",\tže\t5\n", "");
//   ModelImage::Read(image).tokens == 4  // <s>, <num>, že and ","
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace roz::mending {

// A run of little-endian 32-bit words inside an image (no alignment needed).
class Words {
public:
    Words() = default;
    Words(const char* data, std::uint32_t size) : data_(data), size_(size) {}
    std::uint32_t operator[](std::uint32_t i) const noexcept {
        std::uint32_t value;
        std::memcpy(&value, data_ + std::size_t{i} * 4, 4);
        return value;
    }
    float Float(std::uint32_t i) const noexcept {
        float value;
        std::memcpy(&value, data_ + std::size_t{i} * 4, 4);
        return value;
    }
    std::uint32_t Size() const noexcept { return size_; }
    // The first index in [begin, end) whose word is `value`, else `end`; the
    // words there are sorted.
    std::uint32_t Search(std::uint32_t begin, std::uint32_t end,
                         std::uint32_t value) const noexcept {
        if (begin == end) return end;
        // Halves the range without a branch to mispredict; `low` ends on the
        // last word not above `value`, or on `begin`.
        std::uint32_t low = begin, count = end - begin;
        while (count > 1) {
            const std::uint32_t half = count / 2;
            low = (*this)[low + half] <= value ? low + half : low;
            count -= half;
        }
        return (*this)[low] == value ? low : end;
    }

private:
    const char* data_ = nullptr;
    std::uint32_t size_ = 0;
};

// The arrays of an image, viewing its bytes.
struct ModelImage {
    std::uint32_t tokens = 0;
    double total = 0;  // the unigram counts' sum, plus one per token and one
    float unigram_sum = 0, unigram_discount = 0, unigram_mass = 0, unknown_left = 0;
    std::array<float, 4> pair_discounts{}, triple_discounts{};  // for counts 0, 1, 2, 3+
    Words counts, continuation, text_begin;
    const char* text = nullptr;
    Words slots;
    Words pair_begin, pair_sum, pair_mass, pair_next, pair_count;
    Words second_begin, second;
    Words triple_begin, triple_sum, triple_mass, triple_next, triple_count;

    std::string_view Text(std::uint32_t id) const noexcept {
        return {text + text_begin[id], text_begin[id + 1] - text_begin[id]};
    }

    // Checks every size, range and id, so that no lookup can leave the
    // bytes; throws roz::Error for bytes that are not a whole image.
    static ModelImage Read(std::string_view bytes);
};

// The hash of a token's bytes that places it in the image's slots.
std::uint64_t TokenHash(std::string_view token) noexcept;

// Trigram histories pack two ids of 21 bits; a triple with a larger id is
// left out.
inline constexpr std::uint32_t kTrigramIds = 1u << 21;

// The image of text tables (see language_model.h for their lines).
std::string MakeModelImage(std::string_view unigrams, std::string_view bigrams,
                           std::string_view trigrams);

}  // namespace roz::mending
