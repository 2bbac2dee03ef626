// SPDX-License-Identifier: MIT
// Blocks on threads give the bytes of the straightforward model over the whole
// text, with blocks a few bytes long so that every dependency between blocks
// crosses a block edge: chance rows spent in the first, a middle or the last
// block, the alternating parity, the random draws, the smiley and phrase,
// M = 0, empty blocks and characters at block edges.
#include "engine/parallel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/stream.h"
#include "reference/compare.h"
#include "reference/reference.h"
#include "test_support.h"

namespace roz {
namespace {

// A small table whose rows are easy to place in the text: "ab" fires by
// chance (one run in two), "cd" too (one in three), the other rows always.
// Only a line break, '|' and digits cut.
struct Small {
    // `compiled` is built from `store`, and members are initialised in the order they are
    // declared, so `store` has to stay declared first.
    Small() : store(Make()), compiled(store) {}
    static VocabularyStore Make() {
        VocabularyStore s;
        s.Smileys = {" xD", " :-)"};
        s.Babble = {" ty vole", " bžunda"};
        s.ForwardRules = RuleTable(8);
        s.ForwardRules.Append("v", "w", 1);
        s.ForwardRules.Append("ab", "AB!", 2);
        // With no case change, "ab" first becomes "AB!"; this row then matches "B!" regardless of
        // case and leaves "Abé", the text that several rows below look for. It has to come after
        // the "ab" row to see that replacement.
        s.ForwardRules.Append("b!", "bé", 1);  // sees what the chance row wrote
        // The empty replacement deletes the match, so a block can give less output than it had
        // input: "cd|" becomes "|".
        s.ForwardRules.Append("cd", "", 3);
        s.ForwardRules.Append("č", "cz", 0);
        s.ReverseRules = RuleTable(4);
        s.ReverseRules.Append("cz", "č", 1);
        s.ReverseRules.Append("w", "v", 1);
        return s;
    }
    VocabularyStore store;
    CompiledVocabulary compiled;
};

const Small& SmallTable() {
    // Built at the first call and then shared by the tests as a constant, so the vocabulary is
    // compiled once and no test can change it for another.
    static const Small small;
    return small;
}

// How the output is taken: appended to a string (ParallelStream::AppendTo), or
// handed on piece by piece, none empty, each taken from the stream.
enum class Take { Appended, Pieces };

// Feeds `text` in chunks of `chunk` bytes (0: whole) and finishes.
std::string Drain(ParallelStream& stream, const std::string& text, std::size_t chunk,
                  Take take = Take::Appended) {
    std::string out;
    // Each piece taken, as kudrnej's writing thread takes it, so that a
    // buffer the stream used again before it was emptied would show.
    const ParallelStream::Output pieces = [&out](std::string& piece) {
        EXPECT_FALSE(piece.empty());
        std::string taken = std::move(piece);
        out.append(taken);
        piece = "left";
    };
    if (chunk == 0) chunk = text.size() + 1;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        if (take == Take::Pieces) {
            stream.Feed(text.substr(at, chunk), pieces);
        } else {
            stream.Feed(text.substr(at, chunk), ParallelStream::AppendTo(out));
        }
    }
    if (take == Take::Pieces) {
        stream.Finish(pieces);
    } else {
        stream.Finish(ParallelStream::AppendTo(out));
    }
    return out;
}

// The run fed in chunks of `chunk` bytes (0: whole), blocks of `block` bytes.
std::string Forward(const std::string& text, const TransformSettings& s, std::uint32_t seed,
                    const CompiledVocabulary& v, Parallelism use, std::size_t chunk,
                    Take take = Take::Appended) {
    // A fresh generator for each run starts the draws where the model's started for that seed. It
    // is declared before the stream and so outlives it.
    auto g = Generator::Fixed(seed);
    auto stream = ParallelStream::Forward(s, v, g, use);
    return Drain(stream, text, chunk, take);
}

std::string Reverse(const std::string& text, const TransformSettings& s,
                    const CompiledVocabulary& v, Parallelism use, std::size_t chunk,
                    Take take = Take::Appended) {
    // No generator is passed, since the reverse direction draws nothing; one run per text is
    // therefore enough, whatever the seed.
    auto stream = ParallelStream::Reverse(s, v, use);
    return Drain(stream, text, chunk, take);
}

TransformSettings Settings(TCaseMode mode, bool rules = true, bool appends = true) {
    TransformSettings s;
    s.CaseMode = mode;
    s.ReplaceCharacters = rules;
    s.AppendSmiley = appends;
    s.AppendBabble = appends;
    return s;
}

struct Row {
    const char* name;
    std::string text;
    TransformSettings settings;
    std::size_t block;
    // A text the model's output holds in some seed: the dependency the row
    // is about does occur (empty: nothing to look for).
    std::string seen = "";
};

std::vector<Row> Rows() {
    const TransformSettings off = Settings(TCaseMode::Off, true, false);
    const TransformSettings alternating = Settings(TCaseMode::Alternating);
    const TransformSettings random = Settings(TCaseMode::Random);
    TransformSettings uneven = random;
    uneven.RandomRange = 7;
    uneven.CaseModulus = 3;
    TransformSettings caseOnly = Settings(TCaseMode::Alternating, false, false);
    // Blocks of accented letters (none of them cuts, so that each block is
    // one stretch up to its '|'), each with one byte outside a character or
    // a three-byte character further on than the block before (five places
    // into the letters, or after one more ASCII letter, about the end of the
    // first 64 bytes): the case change counts each block's characters 64
    // bytes at a time up to that byte, and then one at a time.
    std::string shifting;
    std::string letters;
    for (int k = 0; k < 4; ++k) letters += "žáčďéěíňóřšťúůýabcdv";
    const std::string odd[] = {"\x80", "\xc3", "\xe2\x82\xac", "\xdf", "\xff", "😀"};
    for (std::size_t k = 0; k < 28; ++k) {
        shifting += letters.substr(0, 5 * k) + odd[k % 6] + letters.substr(5 * k) + "|";
    }
    for (std::size_t k = 58; k < 70; ++k) {
        for (const std::string& o : odd) shifting += std::string(k, 'a') + o + letters + "|";
    }
    // Longer than eight blocks without a cut: streamed on the calling thread
    // between the blocks before it and after it.
    std::string stretch;
    for (int k = 0; k < 12; ++k) stretch += "vžab\xc4";
    return {
        {"chance_row_spent_in_the_first_block_of_many", "ab|ab|ab|ab|ab|ab|", off, 3, "Abé"},
        {"chance_row_spent_in_a_middle_block", "xx|yy|ab|zz|ab|", off, 3, "Abé"},
        {"chance_row_spent_in_the_last_block_without_a_cut", "xx|yy|zz|ab", off, 3, "Abé"},
        {"chance_row_in_every_block_with_the_case_change", "ab|cd|ab|cd|ab|cd|", alternating, 3},
        {"later_rule_sees_the_chance_rows_replacement_in_a_later_block", "zz|ab|ab|", off, 3,
         "Abé"},
        {"two_chance_rows_spent_in_different_blocks", "xx|ab|xx|cd|ab|cd|", random, 3},
        {"blocks_of_one_byte", "ab|cd|\nvč|ab", alternating, 1},
        {"empty_blocks_between_cuts", "||||ab||||cd||||", alternating, 1},
        {"alternating_parity_across_blocks_of_odd_length", "abc|de|f|ghij|klmno|pq|", alternating,
         2},
        {"alternating_parity_across_two_byte_characters", "žluťoučký|kůň|úpěl|ďábelské|ódy|",
         alternating, 4},
        {"random_draws_across_blocks", "ahoj|svete|jak|se|mas|dnes|vecer|", random, 4},
        {"random_draws_with_an_uneven_share", "ahoj|svete|jak|se|mas|dnes|vecer|", uneven, 5},
        {"characters_cut_at_block_edges", "č|😀|ř|漢|č|😀|ř|漢|", alternating, 2},
        {"invalid_bytes_at_block_edges", "\xc4|\x8d|\xff|\xe2\x82|\xf0\x9f\x98|a", random, 1},
        {"case_change_alone_cuts_at_any_ascii_byte", "ahoj svete, jak se mas?", caseOnly, 3},
        {"ending_case_changed_after_the_last_block", "abc|", alternating, 2},
        {"text_ending_with_a_cut_then_the_ending", "ab|cd|\n", random, 2},
        {"only_the_ending_when_the_text_is_empty", "", alternating, 1},
        {"a_block_longer_than_its_size_for_want_of_a_cut", "abababababab|ab", off, 2, "Abé"},
        {"alternating_parity_after_long_blocks_with_odd_bytes", shifting, alternating, 100},
        {"random_draws_after_long_blocks_with_odd_bytes", shifting, random, 100},
        {"chance_row_spent_in_a_streamed_stretch", "xx|yy|" + stretch + "|ab|", off, 3, "Abé"},
        {"chance_row_spent_after_a_streamed_stretch", "cd|" + std::string(40, 'v') + "|ab|ab|", off,
         3, "Abé"},
        {"case_change_goes_on_after_a_streamed_stretch", "ab|" + stretch + "|cd|ab|v", alternating,
         3},
        {"random_draws_go_on_after_a_streamed_stretch", "ab|" + stretch + "|cd|ab|v", random, 3},
        {"a_streamed_stretch_ends_the_text_and_takes_the_ending", "ab|cd|" + stretch, random, 3},
    };
}

// For each seed the model runs once, and its text is the measure for both thread counts, the three
// ways of chunking and both ways of taking the output. None of these may change a byte.
TEST(ParallelStream, SmallBlocksGiveTheWholeTextResult) {
    const Small& small = SmallTable();
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Starts true for rows with nothing to look for. For the others at least one of the 24
        // seeds must show the text, or the row would pass without its dependency ever occurring.
        bool seen = row.seen.empty();
        for (std::uint32_t seed = 0; seed < 24; ++seed) {
            // The model uses up this generator, and Forward makes its own from the same seed; a
            // shared one would start the engine's draws where the model's ended.
            auto g = Generator::Fixed(seed);
            const std::string expected =
                reference::MangleText(row.text, row.settings, small.store, g);
            seen = seen || expected.find(row.seen) != std::string::npos;
            for (const unsigned threads : {2u, 3u}) {
                for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
                    for (const Take take : {Take::Appended, Take::Pieces}) {
                        const Parallelism use{.Threads = threads, .BlockSize = row.block};
                        ASSERT_EQ(
                            Forward(row.text, row.settings, seed, small.compiled, use, chunk, take),
                            expected)
                            << "seed " << seed << ", " << threads << " threads, chunks of " << chunk
                            << (take == Take::Pieces ? ", in pieces" : "");
                    }
                }
            }
        }
        EXPECT_TRUE(seen) << "no seed shows " << row.seen;
        const Parallelism use{.Threads = 2, .BlockSize = row.block};
        for (const Take take : {Take::Appended, Take::Pieces}) {
            // Both sides restore the row's own text, not the output of the forward run, so this
            // compares two implementations and is not a round trip.
            EXPECT_EQ(Reverse(row.text, row.settings, small.compiled, use, 1, take),
                      reference::RestoreText(row.text, row.settings, small.store));
        }
    }
}

// The built-in tables over real Czech text, every few bytes a block.
TEST(ParallelStream, CzechTextInSmallBlocks) {
    const std::string& text = testing::CzechSample();
    struct Case {
        const char* name;
        TransformSettings settings;
    };
    TransformSettings modulusThree = Settings(TCaseMode::Random);
    modulusThree.RandomRange = 10;
    modulusThree.CaseModulus = 3;
    const Case cases[] = {
        {"defaults", TransformSettings{}},
        {"random_case", Settings(TCaseMode::Random)},
        {"random_case_ten_modulus_three", modulusThree},
        {"rules_only", testing::RulesOnly()},
        {"case_only", Settings(TCaseMode::Alternating, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t block : {std::size_t{16}, std::size_t{300}, std::size_t{4096}}) {
            for (std::uint32_t seed = 0; seed < 4; ++seed) {
                auto g = Generator::Fixed(seed);
                const std::string expected =
                    reference::MangleText(text, c.settings, testing::Builtin(), g);
                const Parallelism use{.Threads = 2, .BlockSize = block};
                // Chunks of 1000 bytes do not line up with the blocks: one chunk holds several
                // blocks of 16 or 300 bytes, while a block of 4096 has to be gathered from several
                // chunks.
                ASSERT_EQ(Forward(text, c.settings, seed, testing::Compiled(), use, 1000), expected)
                    << "blocks of " << block << ", seed " << seed;
            }
            const Parallelism use{.Threads = 2, .BlockSize = block};
            ASSERT_EQ(Reverse(text, c.settings, testing::Compiled(), use, 777),
                      reference::RestoreText(text, c.settings, testing::Builtin()))
                << "blocks of " << block;
        }
    }
}

// The expected outcome is not written down here: the engine has to fail where the model fails and
// otherwise return the same text.
TEST(ParallelStream, RandomCaseWithModulusZero) {
    TransformSettings s = Settings(TCaseMode::Random);
    s.CaseModulus = 0;
    const Small& small = SmallTable();
    const Parallelism use{.Threads = 2, .BlockSize = 2};
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {{"fails_on_text", "ab|cd|ef|"}, {"empty_text_gives_empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Generator::Fixed(1);
        const reference::Outcome model =
            reference::Capture([&] { return reference::MangleText(c.text, s, small.store, g); }, g);
        std::string out;
        bool failed = false;
        try {
            out = Forward(c.text, s, 1, small.compiled, use, 1);
        } catch (const DivisionByZero&) {
            // The division may happen on another thread, so the exception has to be carried over
            // to the calling thread to arrive here. Any other exception type fails the test.
            failed = true;
        }
        EXPECT_EQ(failed, model.failed);
        // After a failure `out` was never assigned, so whatever was produced before the exception
        // is not compared.
        if (!failed) {
            EXPECT_EQ(out, model.text);
        }
    }
}

// Flush gives what TransformStream::Feed has given for the same chunks.
TEST(ParallelStream, FlushGivesWhatTheStreamGaveSoFar) {
    const Small& small = SmallTable();
    struct Case {
        const char* name;
        std::string text;
        TransformSettings settings;
    };
    const Case cases[] = {
        {"open_stretch_held_back", "ab|cd|abc", Settings(TCaseMode::Alternating)},
        {"text_ending_at_a_cut", "ab|cd|ab|", Settings(TCaseMode::Random)},
        {"no_cut_at_all", "abababab", Settings(TCaseMode::Off)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t seed = 0; seed < 8; ++seed) {
            auto g1 = Generator::Fixed(seed);
            auto g2 = Generator::Fixed(seed);
            auto plain = TransformStream::Forward(c.settings, small.compiled, g1);
            auto blocks = ParallelStream::Forward(c.settings, small.compiled, g2,
                                                  {.Threads = 2, .BlockSize = 3});
            std::string plainOut;
            std::string blockOut;
            for (std::size_t at = 0; at < c.text.size(); at += 4) {
                plain.Feed(c.text.substr(at, 4), plainOut);
                blocks.Feed(c.text.substr(at, 4), ParallelStream::AppendTo(blockOut));
                blocks.Flush(ParallelStream::AppendTo(blockOut));
                ASSERT_EQ(blockOut, plainOut) << "seed " << seed << " after " << at + 4;
            }
            plain.Finish(plainOut);
            blocks.Finish(ParallelStream::AppendTo(blockOut));
            ASSERT_EQ(blockOut, plainOut) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace roz
