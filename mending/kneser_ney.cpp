// SPDX-License-Identifier: MIT
#include "mending/kneser_ney.h"

#include <algorithm>
#include <cstddef>

namespace roz::mending {
namespace {

constexpr std::uint64_t kIdMask = (std::uint64_t{1} << 21) - 1;

// The least discount: every seen history leaves some mass to a token it
// was never followed by.
constexpr double kLeast = 0.05;

// Counts of counts 1 to 4.
struct CountsOfCounts {
    double n[5] = {};
    void Add(std::uint32_t count, double times = 1) {
        if (count >= 1 && count <= 4) n[count] += times;
    }
    Discounts Get() const { return DiscountsOf(n[1], n[2], n[3], n[4]); }
};

// What the discounts take from a count: no more than the count itself.
double Taken(std::uint32_t count, const Discounts& d) { return count - Discounted(count, d); }

// Each discount times `scale`, within [0, k] still.
Discounts Scaled(Discounts d, double scale) {
    for (std::size_t k = 1; k <= 3; ++k)
        d[k] = static_cast<float>(std::clamp(d[k] * scale, kLeast, static_cast<double>(k)));
    return d;
}

// The index of the pair `key` in the sorted pairs, or pairs.size().
std::size_t PairAt(const Grams& pairs, std::uint64_t key) {
    const auto it =
        std::lower_bound(pairs.begin(), pairs.end(), key,
                         [](const auto& gram, std::uint64_t k) { return gram.first < k; });
    return it != pairs.end() && it->first == key ? static_cast<std::size_t>(it - pairs.begin())
                                                 : pairs.size();
}

}  // namespace

Discounts DiscountsOf(double n1, double n2, double n3, double n4) {
    Discounts d{0, 0.5F, 0.5F, 0.5F};
    if (n1 <= 0 || n2 <= 0) return d;
    const double y = n1 / (n1 + 2 * n2);
    const double n[5] = {0, n1, n2, n3, n4};
    for (std::size_t k = 1; k <= 3; ++k) {
        const auto kd = static_cast<double>(k);
        const double dk = n[k] > 0 && n[k + 1] > 0 ? kd - (kd + 1) * y * n[k + 1] / n[k]
                                                   : std::max<double>(d[k - 1], 0.5);
        d[k] = static_cast<float>(std::clamp(dk, kLeast, kd));
    }
    return d;
}

KneserNey Smooth(std::uint32_t tokens, const Grams& pairs, const Grams& triples,
                 const Smoothing& settings) {
    KneserNey kn;
    // The triple level: per history its kept triples' sum, against the
    // pair's count; the kept triples' share of each pair (h1 w) they end in.
    std::vector<std::uint32_t> kept_types(pairs.size(), 0), kept_sum(pairs.size(), 0);
    CountsOfCounts triple_counts;
    std::vector<std::uint64_t> history_kept;
    std::uint64_t last_history = ~std::uint64_t{0};
    for (const auto& [key, count] : triples) {
        const std::uint64_t h1 = (key >> 21) & kIdMask, w = key & kIdMask;
        const std::size_t end = PairAt(pairs, (h1 << 32) | w);
        if (end != pairs.size()) {
            ++kept_types[end];
            kept_sum[end] += count;
        }
        if (key >> 21 != last_history) {
            last_history = key >> 21;
            history_kept.push_back(0);
        }
        history_kept.back() += count;
        triple_counts.Add(count);
    }
    // The singletons left out: the pair's count beyond its kept triples.
    std::vector<std::uint64_t> history_count(history_kept.size());
    last_history = ~std::uint64_t{0};
    std::size_t h = 0;
    for (const auto& [key, count] : triples) {
        if (key >> 21 == last_history) continue;
        last_history = key >> 21;
        const std::size_t pair = PairAt(pairs, ((key >> 42) << 32) | ((key >> 21) & kIdMask));
        const std::uint64_t seen = pair == pairs.size() ? 0 : pairs[pair].second;
        history_count[h] = std::max(seen, history_kept[h]);
        triple_counts.Add(1, static_cast<double>(history_count[h] - history_kept[h]));
        ++h;
    }
    kn.triple_discounts = Scaled(triple_counts.Get(), settings.discount_scale);
    std::vector<double> mass(history_kept.size());
    for (h = 0; h < history_kept.size(); ++h)
        mass[h] = static_cast<double>(history_count[h] - history_kept[h]);
    last_history = ~std::uint64_t{0};
    h = 0;
    for (const auto& [key, count] : triples) {
        if (last_history != ~std::uint64_t{0} && key >> 21 != last_history) ++h;
        last_history = key >> 21;
        mass[h] += Taken(count, kn.triple_discounts);
    }
    for (h = 0; h < history_kept.size(); ++h) {
        kn.triple_sum.push_back(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(history_count[h], ~0u)));
        kn.triple_mass.push_back(static_cast<float>(mass[h]));
    }

    // The middle level: continuation counts, except after "<s>".
    kn.pair_count.resize(pairs.size());
    kn.continuation.assign(tokens, 0);
    CountsOfCounts pair_counts;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto [key, count] = pairs[i];
        std::uint32_t middle = count;
        if (key >> 32 != 0) {
            const std::uint32_t singletons = count > kept_sum[i] ? count - kept_sum[i] : 0;
            middle = std::max<std::uint32_t>(kept_types[i] + singletons, 1);
        }
        kn.pair_count[i] = middle;
        pair_counts.Add(middle);
        ++kn.continuation[static_cast<std::uint32_t>(key)];
    }
    kn.pair_discounts = Scaled(pair_counts.Get(), settings.discount_scale);
    kn.pair_sum.assign(tokens, 0);
    std::vector<double> pair_mass(tokens, 0);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto w1 = static_cast<std::size_t>(pairs[i].first >> 32);
        kn.pair_sum[w1] += kn.pair_count[i];
        pair_mass[w1] += Taken(kn.pair_count[i], kn.pair_discounts);
    }
    for (const double m : pair_mass) kn.pair_mass.push_back(static_cast<float>(m));

    // The unigram: the tokens seen before each, down to the word counts,
    // which get a fixed share; an unknown token as a share of one seen once.
    CountsOfCounts unigram_counts;
    double continuation_sum = 0;
    for (const std::uint32_t c : kn.continuation) {
        unigram_counts.Add(c);
        continuation_sum += c;
    }
    const double discount = unigram_counts.Get()[1] * settings.discount_scale;
    double left_sum = 0;
    for (const std::uint32_t c : kn.continuation) left_sum += std::max(c - discount, 0.0);
    const double share = settings.word_counts_share;
    const double floor = left_sum * share / (1 - share);
    const double unknown = settings.unknown_share * std::max(1 - discount, 0.0);
    kn.unigram_discount = static_cast<float>(discount);
    kn.unigram_mass = static_cast<float>(floor);
    kn.unknown_left = static_cast<float>(unknown);
    kn.unigram_sum = continuation_sum > 0 ? static_cast<float>(left_sum + floor + unknown) : 0;
    return kn;
}

}  // namespace roz::mending
