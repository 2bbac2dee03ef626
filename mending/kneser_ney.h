// SPDX-License-Identifier: MIT
// Interpolated Kneser-Ney smoothing with three discounts per order (D1, D2,
// D3+, from the counts of counts), worked out once from the n-gram tables
// when their image is made (model_image.h), so that scoring only adds and
// divides what is stored:
//
//   P(w | h2 h1) = (max(c(h2 h1 w) - D(c), 0) + mass(h2 h1) P(w | h1)) / c(h2 h1)
//   P(w | h1)    = (max(N(. h1 w) - D(N), 0) + mass(h1) P(w)) / N(. h1 .)
//   P(w)         = (max(N(. w) - D, 0) + mass P0(w)) / sum
//
// where N(. h1 w) is the number of different tokens seen before the pair
// (its continuation count; after "<s>" nothing comes before, so its pairs
// keep their counts), N(. w) the number before the token, and P0 the word
// counts' add-one chance. `mass` is what the discounts took from a
// history's followers, so each order adds up to one; the unigram's is a
// fixed share of its sum instead (Smoothing), and `sum` holds the unknown
// token's part as well.
//
// The triples' table leaves out those seen once, and c(h2 h1) is the
// pair's count: what the kept triples lack of it (the singletons) goes whole
// to the lower orders, and the singletons count as seen once in the counts
// of counts. The same difference gives the continuation counts exactly:
// each occurrence of h1 w not in a kept triple has a left token of its own.
//   KneserNey kn = Smooth(tokens, pairs, triples);
//   kn.pair_count[i]  // the continuation count of pairs[i]
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace roz::mending {

// (key, count) sorted by key: a pair's key is w1 << 32 | w2, a triple's
// (w1 << 21 | w2) << 21 | w3.
using Grams = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// The discount taken from a count of 0, 1, 2 and 3 or more.
using Discounts = std::array<float, 4>;

struct KneserNey {
    // Per token: the tokens seen before it; the unigram's discount, the
    // mass it gives the word counts and the sum of the two parts.
    std::vector<std::uint32_t> continuation;
    float unigram_discount = 0, unigram_mass = 0, unigram_sum = 0, unknown_left = 0;
    // Per pair, in the order of `pairs`: its count in the middle order; per
    // first token the sum of those counts and the mass its discounts took.
    std::vector<std::uint32_t> pair_count, pair_sum;
    std::vector<float> pair_mass;
    // Per triple history (h2 h1, in rising order of key >> 21): c(h2 h1) and
    // the mass the lower orders get.
    std::vector<std::uint32_t> triple_sum;
    std::vector<float> triple_mass;
    Discounts pair_discounts{}, triple_discounts{};
};

// Modified Kneser-Ney's discounts from the counts of counts n1..n4:
// Y = n1 / (n1 + 2 n2), Dk = k - (k + 1) Y n(k+1) / nk; where a count of
// counts is missing, the one before (at first one half); each within [0.05, k].
Discounts DiscountsOf(double n1, double n2, double n3, double n4);

// What the smoothing leaves open, set on the development texts.
struct Smoothing {
    // The word counts' share of the unigram: they know words the pairs
    // lack, and a raw count tells the likelier of two accents apart where
    // the continuation counts are few (stejně beside stejné).
    double word_counts_share = 0.25;
    // An unknown token's continuation count (after the discount) as a share
    // of a token seen after one other: a dictionary's form the tables lack
    // ("hlučně") is rare, not impossible.
    double unknown_share = 0.2;
    // Every discount times this (within [0.05, k] for a count k).
    double discount_scale = 1.0;
};

// `tokens` ids; token 0 is "<s>".
KneserNey Smooth(std::uint32_t tokens, const Grams& pairs, const Grams& triples,
                 const Smoothing& settings = {});

// What a discount leaves of a count: max(count - D(count), 0).
inline double Discounted(std::uint32_t count, const Discounts& d) noexcept {
    const double left = count - static_cast<double>(d[count < 3 ? count : 3]);
    return left > 0 ? left : 0;
}

}  // namespace roz::mending
