// SPDX-License-Identifier: MIT
#include "mending/model_image.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/settings.h"
#include "mending/kneser_ney.h"

namespace roz::mending {
namespace {

// Packs text tables of word, pair and triple counts into one binary image of a smoothed trigram
// model, and opens such an image in place. MakeModelImage numbers the tokens through Tables, has
// Smooth work out the discounts and masses, and appends each array to a string. ModelImage::Read
// walks the same arrays in the same order and leaves pointers into the caller's bytes, which must
// therefore outlive the image. Nothing in the image names its arrays, so a change to what one
// function writes needs the same change in what the other takes.
static_assert(std::endian::native == std::endian::little,
              "the model's image is read in place as little-endian words");

// Read refuses bytes that begin otherwise. A changed layout of the same total size would still
// pass the size check, so this string has to change with the layout. Its eight bytes keep the
// words after it at offsets divisible by four.
constexpr std::string_view kMagic = "ROZLM 2\n";
// Six sizes, the two halves of the count sum, and ten floats: three for unigrams, three discounts
// each for pairs and triples, and unknown_left.
constexpr std::uint32_t kHeaderWords = 18;
// No id can equal this: the number of tokens itself fits 32 bits, so the largest id is at most
// 0xFFFFFFFE.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFF;

// True only when the whole field is a number that fits 32 bits: "", "-3", "12x" and "4294967296"
// all fail. `value` may be changed even then ("12x" leaves 12), so callers must drop the line.
bool ParseCount(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Calls `line` for every line of `table`, its fields split at tabs (at most 5).
template <typename Line>
void ForEachLine(std::string_view table, Line line) {
    // The array is reused from line to line, so entries from `n` on may be left over from an
    // earlier line; callbacks must check `n` before they read a field. An empty line comes as one
    // empty field, and what follows a fifth tab is dropped.
    std::string_view fields[5];
    while (!table.empty()) {
        const std::size_t eol = table.find('\n');
        std::string_view rest = table.substr(0, eol);
        table.remove_prefix(eol == std::string_view::npos ? table.size() : eol + 1);
        std::size_t n = 0;
        while (n < 5) {
            const std::size_t tab = rest.find('\t');
            fields[n++] = rest.substr(0, tab);
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        line(fields, n);
    }
}

// The text tables read into ids and counts, in the order the lines come.
class Tables {
public:
    // The order of reading fixes the ids. "<s>" is 0 and "<num>" is 1 whatever the tables hold,
    // then come the words in line order. Unigrams must come before the n-grams, since ReadNgrams
    // takes the tokens present at its start for the known ones.
    Tables(std::string_view unigrams, std::string_view bigrams, std::string_view trigrams) {
        Intern("<s>");
        Intern("<num>");
        ForEachLine(unigrams, [&](const std::string_view* fields, std::size_t n) {
            std::uint32_t count = 0;
            if (n < 2 || fields[0].empty() || !ParseCount(fields[1], count)) return;
            const std::uint32_t id = Intern(fields[0]);
            // A word on several lines gets the sum of their counts; one with count 0 still gets an
            // id.
            counts_[id] += count;
        });
        ReadNgrams(bigrams, 2);
        ReadNgrams(trigrams, 3);
    }

    const std::vector<std::string_view>& Texts() const noexcept { return texts_; }
    const std::vector<std::uint32_t>& Counts() const noexcept { return counts_; }
    // The pairs or the triples sorted by key (kneser_ney.h).
    Grams Sorted(int order) const {
        // Hash map order is arbitrary, while the ranges written later need all n-grams of one
        // history side by side and their followers rising. Keys are unique, so the result is the
        // same on each run.
        const auto& grams = order == 2 ? pairs_ : triples_;
        Grams sorted(grams.begin(), grams.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

private:
    // Gives a token the next free id on first sight, keeping ids_, texts_ and counts_ in step. The
    // views point into the text tables, which must stay alive as long as this object.
    std::uint32_t Intern(std::string_view token) {
        const auto [it, added] = ids_.emplace(token, static_cast<std::uint32_t>(counts_.size()));
        if (added) {
            counts_.push_back(0);
            texts_.push_back(token);
        }
        return it->second;
    }

    void ReadNgrams(std::string_view table, int order) {
        auto& grams = order == 2 ? pairs_ : triples_;
        // Taken before any line is read, to tell the word counts' tokens from those the pairs
        // bring. With 1000 known, a "," first met here gets id 1000, and pairs ending in it with
        // counts 40 and 25 give it 65. One that only ever stands first keeps 0.
        const std::size_t known = counts_.size();
        ForEachLine(table, [&](const std::string_view* fields, std::size_t n) {
            std::uint32_t count = 0;
            if (n != static_cast<std::size_t>(order) + 1 || !ParseCount(fields[order], count) ||
                count == 0) {
                return;
            }
            std::uint32_t id[3] = {};
            for (int k = 0; k < order; ++k) {
                if (fields[k].empty()) return;
                id[k] = Intern(fields[k]);
            }
            // A mark or a token the word counts lack counts as often as it
            // stands second in a pair.
            if (order == 2 && id[1] >= known) counts_[id[1]] += count;
            std::uint64_t key = 0;
            if (order == 2) {
                key = (std::uint64_t{id[0]} << 32) | id[1];
            } else {
                // A triple's three ids share one 64-bit key at 21 bits each, so a larger id would
                // spill into its neighbour. The triple is dropped, but its tokens keep their ids.
                if (id[0] >= kTrigramIds || id[1] >= kTrigramIds || id[2] >= kTrigramIds) return;
                // The oldest token sits highest, so sorting by key groups triples by history: key
                // >> 42 is the first token, key >> 21 the first two, and the low 21 bits the last.
                key = (((std::uint64_t{id[0]} << 21) | id[1]) << 21) | id[2];
            }
            grams[key] += count;
        });
    }

    std::unordered_map<std::string_view, std::uint32_t> ids_;
    std::vector<std::string_view> texts_;
    std::vector<std::uint32_t> counts_;
    std::unordered_map<std::uint64_t, std::uint32_t> pairs_, triples_;
};

void Put(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void Put(std::string& out, const std::vector<std::uint32_t>& values) {
    for (const std::uint32_t value : values) Put(out, value);
}

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

void Put(std::string& out, float value) { Put(out, Bits(value)); }

// A history's mass to its first 8 significant bits, rounded down (toward
// zero): each order then adds up to at most one, the image packs better,
// and its bytes hold no runs of text-like noise (two zero bytes per word).
void PutShort(std::string& out, const std::vector<float>& values) {
    // The mask keeps the sign, the exponent and the top 7 stored mantissa bits, which with the
    // implied leading one make 8. So 0.3 (0x3E99999A) becomes 0x3E990000, or 0.298828125.
    for (const float value : values) Put(out, Bits(value) & 0xFFFF0000u);
}

// Writes the ranges of followers that n-grams sorted by history have:
// begin[histories + 1], sum[histories], mass[histories], next[n], count[n].
// `history_of` maps a key to its history's index, `next_of` to its last token.
template <typename HistoryOf, typename NextOf>
void PutRanges(std::string& out, const Grams& grams, const std::vector<std::uint32_t>& count,
               const std::vector<std::uint32_t>& sum, const std::vector<float>& mass,
               HistoryOf history_of, NextOf next_of) {
    // Followers are counted one place to the right, then summed up: histories with 2, 0 and 1
    // followers give {0, 2, 0, 1}, then {0, 2, 2, 3}. History h owns next[begin[h]] up to but not
    // including next[begin[h + 1]], and an empty one has equal ends.
    std::vector<std::uint32_t> begin(sum.size() + 1, 0), next;
    for (const auto& gram : grams) {
        ++begin[history_of(gram.first) + 1];
        next.push_back(next_of(gram.first));
    }
    for (std::size_t i = 0; i < sum.size(); ++i) begin[i + 1] += begin[i];
    Put(out, begin);
    Put(out, sum);
    PutShort(out, mass);
    Put(out, next);
    Put(out, count);
}

// Throws unless `ok`: the bytes are not an image the model can read.
void Require(bool ok) {
    if (!ok) throw Error("The language model's data is damaged");
}

}  // namespace

// The slots in an image are placed by this hash, so changing it makes existing images unusable for
// lookup. Bytes are taken as unsigned to give the same result for non-ASCII letters whether or not
// char is signed. The closing shifts and multiplication carry the high bits into the low ones,
// which alone choose the slot.
std::uint64_t TokenHash(std::string_view token) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : token) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

std::string MakeModelImage(std::string_view unigrams, std::string_view bigrams,
                           std::string_view trigrams) {
    const Tables tables(unigrams, bigrams, trigrams);
    const auto n = static_cast<std::uint32_t>(tables.Counts().size());
    std::uint64_t sum = 0;
    for (const std::uint32_t count : tables.Counts()) sum += count;
    std::vector<std::uint32_t> text_begin{0};
    std::string text;
    for (const std::string_view token : tables.Texts()) {
        text += token;
        text_begin.push_back(static_cast<std::uint32_t>(text.size()));
    }
    // The length is taken before padding; Read works out the padding again. A text of 10 bytes is
    // stored as 12, so the words after it stay at offsets divisible by four.
    const auto text_size = static_cast<std::uint32_t>(text.size());
    text.resize((text.size() + 3) / 4 * 4, '\0');
    // A power of two, so that a mask can wrap the index, and at least twice the tokens, so that
    // probe runs stay short: 5 tokens get 16 slots.
    std::uint32_t slot_count = 2;
    while (slot_count < 2 * n) slot_count *= 2;
    std::vector<std::uint32_t> slots(slot_count, kEmptySlot);
    for (std::uint32_t id = 0; id < n; ++id) {
        // A taken slot sends the token on to the next free one, wrapping at the end. A lookup must
        // probe the same way and stop at the first empty slot.
        auto i = static_cast<std::uint32_t>(TokenHash(tables.Texts()[id]) & (slot_count - 1));
        while (slots[i] != kEmptySlot) i = (i + 1) & (slot_count - 1);
        slots[i] = id;
    }
    const auto pairs = tables.Sorted(2);
    const auto triples = tables.Sorted(3);
    // Equal histories are neighbours in the sorted triples, so comparing with the last one is
    // enough. Triples (1,2,5), (1,2,9), (1,4,3) and (3,0,2) give histories (1,2), (1,4) and (3,0):
    // `second` is {2, 4, 0} and second_begin starts {0, 0, 2, 2, 3}. A history's place in `second`
    // is also its index in the triples' ranges.
    std::vector<std::uint64_t> histories;  // h2 << 21 | h1
    std::vector<std::uint32_t> second_begin(std::size_t{n} + 1, 0), second;
    for (const auto& [key, count] : triples) {
        if (!histories.empty() && histories.back() == key >> 21) continue;
        histories.push_back(key >> 21);
        ++second_begin[static_cast<std::size_t>(key >> 42) + 1];
        second.push_back(static_cast<std::uint32_t>((key >> 21) & (kTrigramIds - 1)));
    }
    for (std::uint32_t id = 0; id < n; ++id) second_begin[id + 1] += second_begin[id];

    std::string out(kMagic);
    const KneserNey kn = Smooth(n, pairs, triples);
    for (const std::uint64_t size :
         {std::uint64_t{n}, std::uint64_t{text_size}, std::uint64_t{slot_count},
          std::uint64_t{pairs.size()}, std::uint64_t{histories.size()},
          std::uint64_t{triples.size()}, sum & 0xFFFFFFFF, sum >> 32}) {
        Put(out, static_cast<std::uint32_t>(size));
    }
    Put(out, kn.unigram_sum);
    Put(out, kn.unigram_discount);
    Put(out, kn.unigram_mass);
    for (std::size_t k = 1; k <= 3; ++k) Put(out, kn.pair_discounts[k]);
    for (std::size_t k = 1; k <= 3; ++k) Put(out, kn.triple_discounts[k]);
    Put(out, kn.unknown_left);
    Put(out, tables.Counts());
    Put(out, kn.continuation);
    Put(out, text_begin);
    out += text;
    Put(out, slots);
    // Here the history is the first token's id itself, so every token has a range, often an empty
    // one. The counts come from the smoothing, not from the table, unlike the triples' below.
    PutRanges(
        out, pairs, kn.pair_count, kn.pair_sum, kn.pair_mass,
        [](std::uint64_t key) { return static_cast<std::size_t>(key >> 32); },
        [](std::uint64_t key) { return static_cast<std::uint32_t>(key); });
    Put(out, second_begin);
    Put(out, second);
    std::size_t at = 0;  // the index of the history of the triple last seen
    std::vector<std::uint32_t> triple_count;
    for (const auto& gram : triples) triple_count.push_back(gram.second);
    // The index only moves forward. That works because PutRanges asks once per triple in sorted
    // order and `histories` was built from the same order, so each triple's history lies at or
    // after the last one found.
    PutRanges(
        out, triples, triple_count, kn.triple_sum, kn.triple_mass,
        [&](std::uint64_t key) {
            while (histories[at] != key >> 21) ++at;
            return at;
        },
        [](std::uint64_t key) { return static_cast<std::uint32_t>(key & (kTrigramIds - 1)); });
    return out;
}

ModelImage ModelImage::Read(std::string_view bytes) {
    Require(bytes.size() >= kMagic.size() + 4 * kHeaderWords && bytes.starts_with(kMagic));
    const Words header(bytes.data() + kMagic.size(), kHeaderWords);
    const std::uint32_t n = header[0], text_size = header[1], slot_count = header[2],
                        pairs = header[3], histories = header[4], triples = header[5];
    // Every size is below 2^32, so the sum of the arrays' bytes cannot wrap.
    const std::uint64_t padded_text = (std::uint64_t{text_size} + 3) / 4 * 4;
    const std::uint64_t size = kMagic.size() + 4 * (std::uint64_t{kHeaderWords} + 7 * n + 3) +
                               padded_text + 4 * std::uint64_t{slot_count} +
                               8 * std::uint64_t{pairs} + 4 * (4 * std::uint64_t{histories} + 1) +
                               8 * std::uint64_t{triples};
    // The two fixed tokens make n at least 2. One slot more than tokens leaves an empty one to end
    // a probe, and a single set bit lets slot_count - 1 serve as the mask.
    Require(size == bytes.size() && n >= 2 && slot_count > n && std::has_single_bit(slot_count));

    ModelImage image;
    image.tokens = n;
    const std::uint64_t sum = std::uint64_t{header[6]} | (std::uint64_t{header[7]} << 32);
    // The count sum plus one for each token and one more: counts adding up to 10 over 4 tokens
    // give 15. It is therefore above zero even when all counts are 0.
    image.total = static_cast<double>(sum) + (static_cast<double>(n) + 1);
    const char* at = bytes.data() + kMagic.size() + 4 * kHeaderWords;
    // Each call moves on past the array it returns, so the order of the calls below is the file
    // format. The text is measured in bytes, not words, and is stepped over by hand.
    const auto take = [&](std::uint64_t words) {
        const Words taken(at, static_cast<std::uint32_t>(words));
        at += 4 * words;
        return taken;
    };
    image.unigram_sum = header.Float(8);
    image.unknown_left = header.Float(17);
    image.unigram_discount = header.Float(9);
    image.unigram_mass = header.Float(10);
    // Pair discounts are header words 11 to 13 and triple discounts 14 to 16; word 17 is
    // unknown_left, read above.
    for (std::uint32_t k = 1; k <= 3; ++k) {
        image.pair_discounts[k] = header.Float(10 + k);
        image.triple_discounts[k] = header.Float(13 + k);
    }
    image.counts = take(n);
    image.continuation = take(n);
    image.text_begin = take(std::uint64_t{n} + 1);
    image.text = at;
    at += padded_text;
    image.slots = take(slot_count);
    image.pair_begin = take(std::uint64_t{n} + 1);
    image.pair_sum = take(n);
    image.pair_mass = take(n);
    image.pair_next = take(pairs);
    image.pair_count = take(pairs);
    image.second_begin = take(std::uint64_t{n} + 1);
    image.second = take(histories);
    image.triple_begin = take(std::uint64_t{histories} + 1);
    image.triple_sum = take(histories);
    image.triple_mass = take(histories);
    image.triple_next = take(triples);
    image.triple_count = take(triples);

    // Every discount and mass a number the scores can take: no NaN, nothing
    // below zero or without end.
    const auto fine = [](float value) { return std::isfinite(value) && value >= 0; };
    Require(fine(image.unigram_sum) && fine(image.unigram_discount) && fine(image.unigram_mass) &&
            fine(image.unknown_left));
    for (std::uint32_t k = 1; k <= 3; ++k)
        Require(fine(image.pair_discounts[k]) && fine(image.triple_discounts[k]));
    for (std::uint32_t id = 0; id < n; ++id) Require(fine(image.pair_mass.Float(id)));
    for (std::uint32_t h = 0; h < histories; ++h) Require(fine(image.triple_mass.Float(h)));
    // Offsets that start at 0, never fall and end within the text keep each token's slice inside
    // it.
    Require(image.text_begin[0] == 0 && image.text_begin[n] <= text_size);
    for (std::uint32_t id = 0; id < n; ++id)
        Require(image.text_begin[id] <= image.text_begin[id + 1]);
    // At most n slots are taken, fewer than there are: a probe always ends.
    std::uint32_t taken = 0;
    for (std::uint32_t i = 0; i < slot_count; ++i) {
        if (image.slots[i] == kEmptySlot) continue;
        Require(image.slots[i] < n && ++taken <= n);
    }
    // The followers of each history lie in its range, known ids in rising order.
    const auto ranges = [n](Words begin, Words next, std::uint32_t count, std::uint32_t limit) {
        Require(begin[0] == 0 && begin[count] == next.Size());
        for (std::uint32_t h = 0; h < count; ++h) {
            Require(begin[h] <= begin[h + 1]);
            for (std::uint32_t i = begin[h]; i < begin[h + 1]; ++i)
                Require(next[i] < n && next[i] < limit && (i == begin[h] || next[i - 1] < next[i]));
        }
    };
    ranges(image.pair_begin, image.pair_next, n, n);
    // `second` holds one entry per history, so this check also ties each history index used by the
    // triples' ranges to one pair of tokens.
    ranges(image.second_begin, image.second, n, kTrigramIds);
    ranges(image.triple_begin, image.triple_next, histories, kTrigramIds);
    return image;
}

}  // namespace roz::mending
