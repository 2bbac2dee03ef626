// SPDX-License-Identifier: MIT
// The language model read from its binary image (mending/model_image.h), as
// the program and the page carry it: the same scores as the text tables give,
// where the image's ranges can go wrong, and damaged bytes refused.
#include "mending/model_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/settings.h"
#include "mending/language_model.h"

namespace {

using namespace roz::mending;

constexpr const char* kUnigrams = "a\t3\nb\t1\nc\t2\n";
// "a" is followed, "c" never is; "z" comes in the triples alone, the last id.
constexpr const char* kBigrams = "a\tb\t2\na\tc\t1\n<s>\ta\t4\n";
constexpr const char* kTrigrams = "<s>\ta\tb\t2\na\tb\tz\t5\n";

// The header's words after the magic: the sizes, the smoothing's sums and discounts.
constexpr std::size_t kHeader = 18;

// Reads a little-endian word of an image.
std::uint32_t WordAt(const std::string& image, std::size_t index) {
    std::uint32_t value;
    std::memcpy(&value, image.data() + 8 + 4 * index, 4);
    return value;
}

TEST(MendingModelImage, ReadInPlaceScoresAsTheTextTables) {
    const LanguageModel text(kUnigrams, kBigrams, kTrigrams);
    // The image at an odd address, as a section of the page's data file lies.
    const std::string image = MakeModelImage(kUnigrams, kBigrams, kTrigrams);
    const std::string shifted = "x" + image;
    const LanguageModel read = LanguageModel::FromImage(std::string_view(shifted).substr(1));
    const char* tokens[] = {"<s>", "<num>", "a", "b", "c", "z", "unknown"};
    for (const char* h2 : tokens) {
        for (const char* h1 : tokens) {
            for (const char* w : tokens) {
                const double expected = text.Score(text.Find(w), text.Find(h2), text.Find(h1));
                EXPECT_EQ(read.Score(read.Find(w), read.Find(h2), read.Find(h1)), expected)
                    << h2 << ' ' << h1 << ' ' << w;
            }
        }
    }
    struct Case {
        const char* name;
        const char* unigrams;
        const char* bigrams;
        const char* trigrams;
        const char* h2;
        const char* h1;
        const char* w;
        // Whether the pair's and the triple's counts change the score from
        // the unigram's.
        bool pair, triple;
    };
    const Case cases[] = {
        {"a_history_with_no_followers", kUnigrams, kBigrams, kTrigrams, "a", "c", "b", false,
         false},
        {"the_last_token_id_in_a_triple", kUnigrams, kBigrams, kTrigrams, "a", "b", "z", false,
         true},
        {"the_first_follower_of_a_range", kUnigrams, kBigrams, "", "<s>", "a", "b", true, false},
        {"no_triples_at_all", kUnigrams, kBigrams, "", "<s>", "a", "z", true, false},
        {"no_pairs_at_all", kUnigrams, "", kTrigrams, "<s>", "a", "b", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageModel model(c.unigrams, c.bigrams, c.trigrams);
        const TokenId w = model.Find(c.w);
        const LanguageModel::Context context = model.At(model.Find(c.h2), model.Find(c.h1));
        EXPECT_EQ(context.bigram_sum > 0, c.pair);
        EXPECT_EQ(context.trigram_sum > 0, c.triple);
        if (c.triple) {
            EXPECT_GT(model.Score(w, context), model.Score(w, kStart, kStart));
        }
    }
    // Without followers the unigram alone: "b" seen after one token, the
    // continuation counts 1, 1, 1 a plain half discounted, the word counts
    // a third of what is left (floor: a 25 % share), (count + 1) / (6
    // counted + 6 ids + 1), and the unknown token 0.2 of a half.
    const double floor = 1.5 * 0.25 / 0.75;
    EXPECT_NEAR(read.Score(read.Find("b"), read.Find("a"), read.Find("c")),
                std::log((0.5 + floor * 2 / 13) / (1.5 + floor + 0.1)), 1e-6);
    EXPECT_EQ(read.Find("z"), 5u);
    EXPECT_EQ(read.Count(read.Find("z")), 0u);
    EXPECT_EQ(read.Find("y"), kUnknown);
}

TEST(MendingModelImage, DamagedBytesRefused) {
    const std::string image = MakeModelImage(kUnigrams, kBigrams, kTrigrams);
    ASSERT_NO_THROW(LanguageModel::FromImage(image));
    const std::uint32_t n = WordAt(image, 0), text = WordAt(image, 1), slots = WordAt(image, 2);
    // Where the first pair's follower lies ("a" after "<s>"), past the magic: the header, counts,
    // continuation counts, text_begin, the padded text, the slots, pair_begin, pair_sum and
    // pair_mass.
    const std::size_t first_follower =
        4 * (kHeader + 2 * n + (n + 1) + slots + (n + 1) + 2 * n) + (text + 3) / 4 * 4;
    ASSERT_EQ(WordAt(image, first_follower / 4),
              LanguageModel(kUnigrams, kBigrams, kTrigrams).Find("a"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string follower_out_of_range = image;
    follower_out_of_range[8 + first_follower] = '\x7f';
    std::string another_magic = image;
    another_magic[6] = '1';  // the image before the smoothing's counts
    std::string more_tokens = image;
    ++more_tokens[8];
    // Every slot of the token table taken: a lookup would never end.
    std::string slots_full = image;
    const std::size_t slots_at = 8 + 4 * (kHeader + 2 * n + (n + 1)) + (text + 3) / 4 * 4;
    // A mass that is not a number (the first pair history's, after the
    // slots and pair_begin, pair_sum).
    std::string mass_not_a_number = image;
    const std::size_t mass_at = slots_at + 4 * (slots + (n + 1) + n);
    float mass;
    std::memcpy(&mass, image.data() + mass_at, 4);
    ASSERT_GT(mass, 0);
    mass_not_a_number.replace(mass_at, 4, std::string("\x00\x00\xc0\x7f", 4));
    for (std::size_t i = 0; i < slots; ++i)
        slots_full.replace(slots_at + 4 * i, 4, std::string(4, '\0'));
    const Case cases[] = {
        {"empty", ""},
        {"the_header_alone", image.substr(0, 40)},
        {"truncated_by_a_byte", image.substr(0, image.size() - 1)},
        {"a_byte_too_many", image + '\0'},
        {"another_version", another_magic},
        {"a_size_that_does_not_add_up", more_tokens},
        {"a_follower_out_of_range", follower_out_of_range},
        {"no_free_slot_for_a_lookup", slots_full},
        {"a_mass_that_is_not_a_number", mass_not_a_number},
        {"text_tables_instead", std::string(kUnigrams)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(LanguageModel::FromImage(c.bytes), roz::Error);
    }
}

TEST(MendingModelImage, AnyDamageRefusedOrReadWithinTheBytes) {
    const std::string image = MakeModelImage(kUnigrams, kBigrams, kTrigrams);
    // Every truncation is refused. Every byte changed is refused or gives a
    // model whose every lookup stays inside the bytes (the sanitizers'
    // build checks that): a changed count or letter reads as another table.
    for (std::size_t size = 0; size < image.size(); ++size)
        EXPECT_THROW(LanguageModel::FromImage(image.substr(0, size)), roz::Error) << size;
    for (std::size_t at = 0; at < image.size(); ++at) {
        for (const char change : {'\x01', '\x80', '\xff'}) {
            std::string damaged = image;
            damaged[at] = static_cast<char>(damaged[at] ^ change);
            try {
                const LanguageModel lm = LanguageModel::FromImage(damaged);
                for (const char* token : {"<s>", "a", "b", "c", "z", "y"}) {
                    const TokenId id = lm.Find(token);
                    for (TokenId h = 0; h < 8; ++h)
                        EXPECT_FALSE(std::isnan(lm.Score(id, h, id + h)));
                }
            } catch (const roz::Error&) {
            }
        }
    }
}

}  // namespace
