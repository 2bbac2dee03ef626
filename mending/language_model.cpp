// SPDX-License-Identifier: MIT
#include "mending/language_model.h"

#include <cmath>
#include <utility>

#include "mending/kneser_ney.h"
#include "mending/model_data.h"

namespace roz::mending {
namespace {

// Scores a token after two others by reading counts and smoothing masses straight from a model
// image. Find turns text into an id, At gathers what a history contributes, and Score blends the
// unigram, pair and triple levels, each leaning on the one below. The image is either built from
// text tables and owned by the model, or viewed in memory held elsewhere.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFF;

}  // namespace

LanguageModel::LanguageModel(std::unique_ptr<const std::string> owned, std::string_view image)
    : owned_(std::move(owned)), image_(ModelImage::Read(image)) {}

// owned_ is declared before image_, so the string exists when image_ reads it; swapping the
// members would break this.
LanguageModel::LanguageModel(std::string_view unigrams, std::string_view bigrams,
                             std::string_view trigrams)
    : owned_(std::make_unique<const std::string>(MakeModelImage(unigrams, bigrams, trigrams))),
      image_(ModelImage::Read(*owned_)) {}

LanguageModel LanguageModel::FromImage(std::string_view image) {
    return LanguageModel(nullptr, image);
}

const LanguageModel& LanguageModel::Builtin() {
    static const LanguageModel builtin = FromImage(BuiltinTable(ModelTable::kImage));
    return builtin;
}

TokenId LanguageModel::Find(std::string_view token) const {
    // Masking stands in for a modulo, which holds only if the number of slots is a power of two.
    // Probing wraps round and stops at a match or an empty slot, so the table must keep one empty.
    const std::uint32_t mask = image_.slots.Size() - 1;
    for (auto i = static_cast<std::uint32_t>(TokenHash(token) & mask);; i = (i + 1) & mask) {
        const std::uint32_t id = image_.slots[i];
        if (id == kEmptySlot) return kUnknown;
        if (image_.Text(id) == token) return id;
    }
}

double LanguageModel::Unigram(TokenId w) const {
    const bool known = w < image_.tokens;
    const double p = ((known ? image_.counts[w] : 0) + 1.0) / image_.total;
    // Without any pairs there are no continuation counts, and the add-one chance stands alone.
    if (image_.unigram_sum == 0) return p;
    const double left = known ? image_.continuation[w] - double{image_.unigram_discount}
                              : double{image_.unknown_left};
    return ((left > 0 ? left : 0) + image_.unigram_mass * p) / image_.unigram_sum;
}

LanguageModel::Context LanguageModel::At(TokenId h2, TokenId h1) const {
    Context c;
    // An unknown h1 counts as a sentence start. kNoToken is not replaced: it fails the range
    // checks, the sums stay 0, and Score falls back to the unigram.
    c.h1 = h1 == kUnknown ? kStart : h1;
    if (c.h1 < image_.tokens) {
        c.bigram_sum = image_.pair_sum[c.h1];
        c.pairs_begin = image_.pair_begin[c.h1];
        c.pairs_end = image_.pair_begin[c.h1 + 1];
        c.bigram_mass = image_.pair_mass.Float(c.h1);
    }
    if (h2 != kUnknown && h2 < kTrigramIds && c.h1 < kTrigramIds && h2 < image_.tokens) {
        const std::uint32_t end = image_.second_begin[h2 + 1];
        const std::uint32_t at = image_.second.Search(image_.second_begin[h2], end, c.h1);
        if (at != end) {
            c.trigram_sum = image_.triple_sum[at];
            c.triples_begin = image_.triple_begin[at];
            c.triples_end = image_.triple_begin[at + 1];
            c.trigram_mass = image_.triple_mass.Float(at);
        }
    }
    return c;
}

double LanguageModel::Score(TokenId w, const Context& c) const {
    double p = Unigram(w);
    if (c.bigram_sum > 0) {
        const std::uint32_t at = image_.pair_next.Search(c.pairs_begin, c.pairs_end, w);
        const double left =
            at == c.pairs_end ? 0 : Discounted(image_.pair_count[at], image_.pair_discounts);
        // With sum 10, mass 2, p 0.01 and 2.5 left of the count, this gives (2.5 + 0.02) / 10 =
        // 0.252; an unseen follower gets 0.002.
        p = (left + c.bigram_mass * p) / c.bigram_sum;
    }
    if (c.trigram_sum > 0) {
        const std::uint32_t at = image_.triple_next.Search(c.triples_begin, c.triples_end, w);
        const double left =
            at == c.triples_end ? 0 : Discounted(image_.triple_count[at], image_.triple_discounts);
        // Here p is already the pair level's result, so the two steps cannot change places.
        p = (left + c.trigram_mass * p) / c.trigram_sum;
    }
    return std::log(p);
}

}  // namespace roz::mending
