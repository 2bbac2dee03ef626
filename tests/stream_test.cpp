// SPDX-License-Identifier: MIT
// Feeding a transformation in chunks gives the same output as one whole-text
// run of the straightforward model, however the input is cut.
#include "engine/stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "reference/reference.h"
#include "test_support.h"

namespace roz {
namespace {

using testing::Builtin;
using testing::Compiled;

// Random cut points: single bytes (splitting UTF-8 sequences and CR LF pairs),
// empty chunks, and long stretches.
std::vector<std::string_view> Chunks(std::string_view text, std::mt19937& random) {
    std::vector<std::string_view> chunks;
    // A drawn size of 0 adds an empty chunk and leaves the text as it is, so the loop goes on
    // until other draws have used it up. An empty text gives no chunk at all.
    while (!text.empty()) {
        const std::size_t kinds[] = {0, 1, 2, 7, 64, 1000};
        // The last chunk is cut to what is left: with 5 bytes remaining, a draw of 64 takes 5. The
        // chunks are views, so the text must outlive them.
        const std::size_t n = std::min(text.size(), kinds[random() % std::size(kinds)]);
        chunks.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return chunks;
}

// Feed and Finish both append to the same string. Finish has to come last, as it writes what the
// stream still held back; for a text without chunks it is the only call.
std::string Streamed(TransformStream& stream, const std::vector<std::string_view>& chunks) {
    std::string out;
    for (const auto chunk : chunks) stream.Feed(chunk, out);
    stream.Finish(out);
    return out;
}

TEST(Streams, AnyChunkingGivesTheWholeTextResult) {
    const std::string& czech = testing::CzechSample();
    const std::string texts[] = {
        czech,
        "",
        "no line break at all",
        "ends with a break\n",
        "\n\n\r\n",
        "kv\xc4\n\x8d\xc4"
        "č\r\nXxX ch!\n😀\xf0\x9f",
        std::string(3000, 'a') + "\n" + std::string(700, 'v'),
    };
    // A fixed seed makes the same cuts in each run of the test, so a failure can be repeated.
    std::mt19937 random(5);
    // The first element keeps the default settings; the others change the case mode or switch
    // parts off.
    TransformSettings settings[4];
    settings[1].CaseMode = TCaseMode::Random;
    settings[2].CaseMode = TCaseMode::Off;
    settings[2].LowerCaseFirst = false;
    settings[3] = testing::AllOff();
    for (const std::string& text : texts) {
        for (const TransformSettings& s : settings) {
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                const auto chunks = Chunks(text, random);
                // The model and the stream each use up draws, so each gets its own generator with
                // the same seed. Sharing one would give the second run different draws.
                auto g1 = Generator::Fixed(seed);
                auto g2 = Generator::Fixed(seed);
                const std::string expected = reference::MangleText(text, s, Builtin(), g1);
                auto mangle = TransformStream::Forward(s, Compiled(), g2);
                ASSERT_EQ(Streamed(mangle, chunks), expected) << "seed " << seed;
                auto restore = TransformStream::Reverse(s, Compiled());
                ASSERT_EQ(Streamed(restore, chunks), reference::RestoreText(text, s, Builtin()));
            }
        }
        // The rules-only stream takes neither settings nor a generator, so it runs once per text
        // and direction, outside the loops above, with fresh cuts.
        for (const Direction direction : {Direction::Forward, Direction::Reverse}) {
            const bool forward = direction == Direction::Forward;
            auto rules =
                TransformStream::Rules(forward ? Compiled().Forward() : Compiled().Reverse());
            ASSERT_EQ(
                Streamed(rules, Chunks(text, random)),
                reference::ApplyRules(
                    text, forward ? Builtin().ForwardRules : Builtin().ReverseRules, direction));
        }
    }
}

TEST(Streams, ChanceRowFiresOnceAcrossChunks) {
    // The one row fires in about half the runs, fed byte by byte; its first
    // occurrence is in the third line, and only that one is replaced.
    VocabularyStore store;
    store.ForwardRules = RuleTable(1);
    store.ForwardRules.Append("ab", "X", 2);
    const CompiledVocabulary vocabulary(store);
    const std::string text = "cc\ndd\nab ab\nab\n";
    const auto s = testing::RulesOnly();
    std::set<std::string> results;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        // A new generator and stream for each seed: whether the row has fired is state of one run
        // and must not reach the next.
        auto g = Generator::Fixed(seed);
        auto stream = TransformStream::Forward(s, vocabulary, g);
        std::string out;
        // The view points at the loop variable, which is gone after the iteration, so Feed has to
        // be done with the byte when it returns.
        for (const char c : text) stream.Feed(std::string_view(&c, 1), out);
        stream.Finish(out);
        results.insert(out);
    }
    // Equality with exactly these two texts shows that both outcomes occur in 40 seeds, and that
    // neither the second "ab" of the third line nor the one in the fourth is ever replaced.
    EXPECT_EQ(results, (std::set<std::string>{text, "cc\ndd\nX ab\nab\n"}));
}

// A line with no line break is still written as it comes when it holds bytes
// that no pattern holds: the text can be cut there like at a line break. One
// without them is still written as it comes once past a mebibyte: its rules
// run as a chain of streams, with the chance rows, the case change's draws
// and the text after it going on from it.
TEST(Streams, LongLineIsCutWhereNoPatternReaches) {
    std::string sentences;  // "?" and digits are in no pattern of the built-in tables
    while (sentences.size() < 20000) sentences += "Jak se máš? Mám 3 kvítka, Vole! ";
    VocabularyStore letters;  // only a, b and c are in a pattern: z cuts
    letters.ForwardRules = RuleTable(2);
    letters.ForwardRules.Append("ab", "b", 1);
    letters.ForwardRules.Append("BC", "a", 2);
    letters.ReverseRules = letters.ForwardRules;
    std::string abc;
    while (abc.size() < 20000) abc += "aabcz";
    VocabularyStore uncut;  // every letter of the text is in a pattern
    uncut.ForwardRules = RuleTable(4);
    uncut.ForwardRules.Append("x", "xxx", 1);
    uncut.ForwardRules.Append("xxxxč", "Č", 2);
    uncut.ForwardRules.Append("čx", "\xc4", 1);  // a lead byte the next bytes complete
    uncut.ForwardRules.Append("ab", "", 1);
    uncut.ReverseRules = uncut.ForwardRules;
    std::string stretch;
    while (stretch.size() < (std::size_t{3} << 20)) stretch += "xxaabbčxx\x8d\x8dxaXč";
    stretch += "\nabx";
    TransformSettings random;
    random.CaseMode = TCaseMode::Random;
    struct Case {
        const char* name;
        const VocabularyStore& store;
        const std::string& text;
        TransformSettings settings;
    };
    const Case cases[] = {
        {"built-in tables, Czech sentences", Builtin(), sentences, testing::RulesOnly()},
        {"a letter no pattern holds", letters, abc, testing::RulesOnly()},
        {"no byte cuts, past a mebibyte", uncut, stretch, random},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompiledVocabulary vocabulary(c.store);
        for (std::uint32_t seed = 0; seed < 4; ++seed) {
            const TransformSettings& s = c.settings;
            auto g1 = Generator::Fixed(seed);
            auto g2 = Generator::Fixed(seed);
            auto mangle = TransformStream::Forward(s, vocabulary, g2);
            auto restore = TransformStream::Reverse(s, vocabulary);
            std::string mangled;
            std::string restored;
            for (std::size_t i = 0; i < c.text.size(); i += 1000) {
                mangle.Feed(std::string_view(c.text).substr(i, 1000), mangled);
                restore.Feed(std::string_view(c.text).substr(i, 1000), restored);
                if (i + 1000 >= c.text.size() / 2 && i < c.text.size() / 2) {
                    EXPECT_GT(mangled.size(), c.text.size() / 4) << "half is fed";
                    EXPECT_GT(restored.size(), c.text.size() / 4) << "half is fed";
                }
            }
            EXPECT_GT(mangled.size(), c.text.size() / 2)
                << "most of the line is out before the end";
            EXPECT_GT(restored.size(), c.text.size() / 2);
            mangle.Finish(mangled);
            restore.Finish(restored);
            ASSERT_EQ(mangled, reference::MangleText(c.text, s, c.store, g1)) << "seed " << seed;
            ASSERT_EQ(restored, reference::RestoreText(c.text, s, c.store));
        }
    }
}

TEST(Streams, HeaderExample) {
    TransformSettings s;
    auto restore = TransformStream::Reverse(s, Compiled());
    std::string out;
    restore.Feed("Shkola ye\nhust", out);
    // The line break lets the first line out at once, while "hust" is held, as bytes still to come
    // may belong to a match with it.
    EXPECT_EQ(out, "škola je\n");
    restore.Feed("aaa", out);
    EXPECT_EQ(out, "škola je\n");
    // Finish tells the stream that nothing follows. Only then are the held "hust" and "aaa" turned
    // into "hustá" together.
    restore.Finish(out);
    EXPECT_EQ(out, "škola je\nhustá");
}

TEST(Streams, DivisionByZeroWritesNothing) {
    TransformSettings s = testing::AllOff();
    s.CaseMode = TCaseMode::Random;
    s.CaseModulus = 0;
    auto g = Generator::Fixed(1);
    auto stream = TransformStream::Forward(s, Compiled(), g);
    // Output is appended, so text already in the string shows whether the failing run wrote or
    // cleared anything.
    std::string out = "kept";
    EXPECT_THROW(
        {
            stream.Feed("\n\nahoj\n", out);
            stream.Finish(out);
        },
        DivisionByZero);
    EXPECT_EQ(out, "kept");

    // With no text and no appended parts there is no character to draw for, so the zero modulus is
    // never divided by.
    auto empty = TransformStream::Forward(s, Compiled(), g);
    std::string none;
    empty.Feed("", none);
    empty.Finish(none);
    EXPECT_EQ(none, "");
}

TEST(Streams, LineBreakInAPatternKeepsTheWholeText) {
    VocabularyStore store;
    store.ReverseRules = RuleTable(2);
    // Because this pattern spans a line break, a line break is no longer a place where the text
    // can be cut.
    store.ReverseRules.Append("a\nb", "-", 1);
    store.ReverseRules.Append("b", "a", 1);
    TransformSettings s = testing::RulesOnly();
    auto stream = TransformStream::Reverse(s, CompiledVocabulary(store));
    std::string out;
    // The cut falls inside the match: "a\n" ends one chunk and "b" starts the next. The whole text
    // "a\nb\nb" becomes "-\nb" by the first row and "-\na" by the second.
    stream.Feed("a\n", out);
    stream.Feed("b\nb", out);
    EXPECT_EQ(out, "");  // nothing is known before the end
    stream.Finish(out);
    EXPECT_EQ(out, "-\na");
}

}  // namespace
}  // namespace roz
