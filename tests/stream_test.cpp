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

// Random cut points: single bytes (splitting UTF-8 sequences and CR LF pairs),
// empty chunks, and long stretches.
std::vector<std::string_view> Chunks(std::string_view text, std::mt19937& random) {
    std::vector<std::string_view> chunks;
    while (!text.empty()) {
        const std::size_t kinds[] = {0, 1, 2, 7, 64, 1000};
        const std::size_t n = std::min(text.size(), kinds[random() % std::size(kinds)]);
        chunks.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return chunks;
}

template <typename Stream>
std::string Streamed(Stream& stream, const std::vector<std::string_view>& chunks) {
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
    std::mt19937 random(5);
    TransformSettings settings[4];
    settings[1].CaseMode = TCaseMode::Random;
    settings[2].CaseMode = TCaseMode::Off;
    settings[3] = testing::AllOff();
    for (const std::string& text : texts) {
        for (const TransformSettings& s : settings) {
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                const auto chunks = Chunks(text, random);
                auto g1 = Generator::Fixed(seed);
                auto g2 = Generator::Fixed(seed);
                const std::string expected = reference::MangleText(text, s, Builtin(), g1);
                MangleStream mangle(s, Builtin(), g2);
                ASSERT_EQ(Streamed(mangle, chunks), expected) << "seed " << seed;
                RestoreStream restore(s, Builtin());
                ASSERT_EQ(Streamed(restore, chunks), reference::RestoreText(text, s, Builtin()));
            }
        }
    }
}

TEST(Streams, ChanceRowFiresOnceAcrossChunks) {
    // The one row fires in about half the runs, fed byte by byte; its first
    // occurrence is in the third line, and only that one is replaced.
    VocabularyStore store;
    store.ForwardRules = RuleTable(1);
    store.AddForwardRule("ab", "X", 2);
    const std::string text = "cc\ndd\nab ab\nab\n";
    const auto s = testing::RulesOnly();
    std::set<std::string> results;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        auto g = Generator::Fixed(seed);
        MangleStream stream(s, store, g);
        std::string out;
        for (const char c : text) stream.Feed(std::string_view(&c, 1), out);
        stream.Finish(out);
        results.insert(out);
    }
    EXPECT_EQ(results, (std::set<std::string>{text, "cc\ndd\nX ab\nab\n"}));
}

TEST(Streams, HeaderExample) {
    TransformSettings s;
    RestoreStream restore(s, Builtin());
    std::string out;
    restore.Feed("Shkola ye\nhust", out);
    EXPECT_EQ(out, "škola je\n");
    restore.Feed("aaa", out);
    EXPECT_EQ(out, "škola je\n");
    restore.Finish(out);
    EXPECT_EQ(out, "škola je\nhustá");
}

TEST(Streams, DivisionByZeroWritesNothing) {
    TransformSettings s = testing::AllOff();
    s.CaseMode = TCaseMode::Random;
    s.CaseModulus = 0;
    auto g = Generator::Fixed(1);
    MangleStream stream(s, Builtin(), g);
    std::string out = "kept";
    EXPECT_THROW(
        {
            stream.Feed("\n\nahoj\n", out);
            stream.Finish(out);
        },
        DivisionByZero);
    EXPECT_EQ(out, "kept");

    MangleStream empty(s, Builtin(), g);
    std::string none;
    empty.Feed("", none);
    empty.Finish(none);
    EXPECT_EQ(none, "");
}

TEST(Streams, LineBreakInAPatternKeepsTheWholeText) {
    VocabularyStore store;
    store.ReverseRules = RuleTable(2);
    store.AddReverseRule("a\nb", "-", 1);
    store.AddReverseRule("b", "a", 1);
    TransformSettings s = testing::RulesOnly();
    RestoreStream stream(s, store);
    std::string out;
    stream.Feed("a\n", out);
    stream.Feed("b\nb", out);
    EXPECT_EQ(out, "");  // nothing is known before the end
    stream.Finish(out);
    EXPECT_EQ(out, "-\na");
}

}  // namespace
}  // namespace roz
