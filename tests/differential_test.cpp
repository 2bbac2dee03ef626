// SPDX-License-Identifier: MIT
// The fast engine against the straightforward model: byte-identical output for
// every input, setting and seed, on real Czech text, synthetic text crowded with
// the letters the rules touch, emoji, invalid bytes and random rule tables.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/compiled.h"
#include "engine/internal/rule_set.h"
#include "engine/links.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "reference/compare.h"
#include "reference/reference.h"
#include "table_maker.h"
#include "test_support.h"

namespace roz {
namespace {

using reference::Capture;
using reference::Describe;
using reference::Escaped;
using reference::Mismatch;
using reference::Outcome;
using testing::CzechSample;
using testing::TableMaker;

// A store and the same store compiled: the model reads the one, the engine the other.
struct Vocabulary {
    // `compiled` is built from the member `store`, not from the parameter, which has been moved
    // from by then. This relies on `store` being declared before `compiled`, because members are
    // initialised in order of declaration. Swapping the two declarations would compile an
    // unconstructed store.
    explicit Vocabulary(VocabularyStore s) : store(std::move(s)), compiled(store) {}
    VocabularyStore store;
    CompiledVocabulary compiled;
};

// Built on the first call and shared by the tests from then on, so the built-in tables are
// compiled once per run. It is const, so no test can change what a later one sees.
const Vocabulary& Builtin() {
    static const Vocabulary vocabulary(testing::Builtin());
    return vocabulary;
}

::testing::AssertionResult SameMangle(const std::string& text, const TransformSettings& s,
                                      std::uint32_t seed, const Vocabulary& v) {
    // Each side draws from its own generator, started at the same seed. With one shared generator
    // the second run would start where the first had stopped, and the two could differ without any
    // difference in the rules.
    auto g1 = Generator::Fixed(seed);
    auto g2 = Generator::Fixed(seed);
    const Outcome model = Capture([&] { return reference::MangleText(text, s, v.store, g1); }, g1);
    const Outcome engine = Capture([&] { return MangleText(text, s, v.compiled, g2); }, g2);
    // An empty string from Mismatch means the two outcomes agree; otherwise it holds the reason,
    // which is kept for the message together with the seed and the input needed to repeat the run.
    if (const std::string why = Mismatch(model, engine); !why.empty()) {
        return ::testing::AssertionFailure()
               << "seed " << seed << ", input " << Escaped(text, 200) << "\n"
               << why << Describe(v.store.ForwardRules);
    }
    return ::testing::AssertionSuccess();
}

// RestoreText, and ApplyRules with either table.
::testing::AssertionResult SameRestore(const std::string& text, const TransformSettings& s,
                                       const Vocabulary& v) {
    // All six results are computed here, before the first comparison. `table` is a reference into
    // `v.store`, used only to print the rules behind a difference. The settings reach RestoreText
    // alone: ApplyRules takes no settings, so those two rows are the same for any `s`.
    const struct {
        const char* what;
        std::string model, engine;
        const RuleTable& table;
    } runs[] = {
        {"RestoreText", reference::RestoreText(text, s, v.store), RestoreText(text, s, v.compiled),
         v.store.ReverseRules},
        {"ApplyRules forward",
         reference::ApplyRules(text, v.store.ForwardRules, Direction::Forward),
         ApplyRules(text, v.compiled.Forward()), v.store.ForwardRules},
        {"ApplyRules reverse",
         reference::ApplyRules(text, v.store.ReverseRules, Direction::Reverse),
         ApplyRules(text, v.compiled.Reverse()), v.store.ReverseRules},
    };
    // The first row that differs is reported and the later ones are not looked at, so a failure in
    // RestoreText can hide one in ApplyRules.
    for (const auto& run : runs) {
        if (run.model != run.engine) {
            return ::testing::AssertionFailure()
                   << run.what << ", input " << Escaped(text, 200) << "\n"
                   << reference::FirstDifference(run.model, run.engine) << Describe(run.table);
        }
    }
    return ::testing::AssertionSuccess();
}

// Every combination of the switches, with a few (N, M) pairs for the random case
// change, M = 0 among them.
std::vector<TransformSettings> AllSettings() {
    // The list has 30 entries: three case modes times eight switch patterns, then six number
    // pairs. Several tests pick `settings[round % settings.size()]`, so adding entries changes how
    // many rounds each setting gets and which text it meets.
    std::vector<TransformSettings> all;
    for (const TCaseMode mode : {TCaseMode::Off, TCaseMode::Alternating, TCaseMode::Random}) {
        // The three low bits of `bits` are the three switches. For example 5, binary 101, replaces
        // characters and appends babble but no smiley.
        for (int bits = 0; bits < 8; ++bits) {
            TransformSettings s;
            s.CaseMode = mode;
            s.LowerCaseFirst = mode != TCaseMode::Off;  // both ways meet every switch
            s.ReplaceCharacters = (bits & 1) != 0;
            s.AppendSmiley = (bits & 2) != 0;
            s.AppendBabble = (bits & 4) != 0;
            all.push_back(s);
        }
    }
    // The first number goes to RandomRange and the second to CaseModulus. The pairs cover zero,
    // negative values and the largest 32-bit integer, where careless arithmetic would overflow or
    // divide by zero. The other switches keep their defaults in these six settings.
    for (const auto& [n, m] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {3, 2}, {1, 1}, {0, 2}, {-1, -1}, {4, 0}, {2147483647, -2}}) {
        TransformSettings s;
        s.CaseMode = TCaseMode::Random;
        s.RandomRange = n;
        s.CaseModulus = m;
        all.push_back(s);
    }
    return all;
}

// Random text from tokens: single letters the rules touch in both cases,
// digraphs, line breaks, emoji, stray and truncated UTF-8, and whole patterns
// and replacements of the built-in rows so that word rules fire too.
class TextMaker {
public:
    // The single space is listed three times, which makes it three times as likely as any other
    // entry. Some stray bytes complete each other when drawn in a row: \xc4 then \x8d gives č,
    // \xc3 then \xa1 gives á, and \xc3 then \x81 gives Á. So whole characters also arise across
    // token borders.
    explicit TextMaker(std::uint32_t seed) : random_(seed) {
        tokens_ = {"a",    "A",    "á",    "Á",    "aa",   "aaa",      "č",           "Č",  "c",
                   "cz",   "v",    "V",    "w",    "W",    "x",        "X",           "ch", "Ch",
                   "CH",   "h",    "!",    "!!!",  " ",    " ",        " ",           "  ", "\n",
                   "\r\n", ".",    ",",    ". ",   ", ",   "e",        "é",           "ě",  "i",
                   "í",    "iii",  "y",    "ý",    "j",    "J",        "s",           "š",  "sh",
                   "Š",    "z",    "ž",    "zh",   "r",    "ř",        "rz",          "u",  "ú",
                   "ů",    "uuu",  "o",    "ó",    "k",    "kv",       "q",           "t",  "t ",
                   "d",    "ď",    "n",    "ň",    "xd",   "XD",       "😀",           "漢", "\xff",
                   "\xc4", "\x8d", "\xc3", "\xa1", "\x81", "\xe2\x82", "\xf0\x9f\x98"};
        // Both tables feed one list, so a text meant for the forward rules also holds what the
        // reverse rules look for, and the other way round.
        for (const auto* table : {&Builtin().store.ForwardRules, &Builtin().store.ReverseRules}) {
            for (const Tnahrad& rule : *table) {
                // A row with an empty pattern is passed over whole, its replacement included. Such
                // a row would only add empty words, or text that no rule of its own looks for.
                if (rule.Pattern.empty()) continue;
                words_.push_back(rule.Pattern);
                words_.push_back(UpperText(rule.Pattern));
                if (!rule.Replacement.empty()) words_.push_back(rule.Replacement);
            }
        }
    }

    // `tokens` counts draws, not bytes, and 0 gives an empty text. One draw in four takes a whole
    // word from the rule tables, the others a short token. `words_` must not be empty, which holds
    // as long as the built-in tables have one row with a pattern.
    std::string Text(std::size_t tokens) {
        std::string out;
        for (std::size_t i = 0; i < tokens; ++i) {
            if (Below(4) == 0) {
                out += words_[Below(words_.size())];
            } else {
                out += tokens_[Below(tokens_.size())];
            }
        }
        return out;
    }

    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

private:
    std::mt19937 random_;
    std::vector<std::string> tokens_;
    std::vector<std::string> words_;
};

// Pieces of links and of what comes near them: whole addresses and mentions,
// their prefixes alone, quotes, brackets and the punctuation trimmed from
// their ends.
const std::vector<std::string>& LinkTokens() {
    // The first eight entries are whole addresses and mentions, and the rest are fragments.
    // KeepLinksCzechTextWithLinks takes an index modulo 8 and counts on that order, so a new
    // fragment belongs after them.
    static const std::vector<std::string> tokens = {
        "www.seznam.cz",
        "https://www.idnes.cz/zpravy/volby-2025.A250101_jkl",
        "http://cs.wikipedia.org/wiki/Praha_(město)",
        "ftp://ftp.cvut.cz",
        "mailto:Kvet@Vole.cz",
        "jana.novakova@seznam.cz",
        "@jana",
        "@kv.v",
        "www.",
        "http://",
        "mailto:",
        "@",
        "www",
        "kv@w",
        ".cz",
        "/",
        "„",
        "“",
        "‚",
        "‘",
        "»",
        "«",
        "(",
        ")",
        "[",
        "]",
        "<",
        ">",
        "?",
        "&amp;",
        ";",
        "_",
        " ",
    };
    return tokens;
}

// Text from `maker` with link tokens among its own.
std::string LinkText(TextMaker& maker, std::size_t tokens) {
    std::string out;
    for (std::size_t i = 0; i < tokens; ++i) {
        if (maker.Below(3) == 0) {
            out += LinkTokens()[maker.Below(LinkTokens().size())];
        } else {
            out += maker.Text(1);
        }
    }
    return out;
}

TEST(Differential, KeepLinksSyntheticTextEverySetting) {
    TextMaker maker(1111);
    auto settings = AllSettings();
    // 300 rounds over 30 settings give each setting ten different texts.
    for (int round = 0; round < 300; ++round) {
        const std::string text = LinkText(maker, maker.Below(80));
        // A copy, because KeepLinks is switched on in it while the list keeps its own value.
        TransformSettings s = settings[static_cast<std::size_t>(round) % settings.size()];
        s.KeepLinks = true;
        // The trace adds the settings to any failure message below it. ASSERT_TRUE leaves the
        // whole test at the first failure, so later rounds are not run after one.
        SCOPED_TRACE(Describe(s));
        for (std::uint32_t seed = 0; seed < 4; ++seed) {
            // Multiplying the round by 31 keeps the seeds of different rounds apart, since only 0
            // to 3 is added. Round 2 with seed 3 gives 65, and round 3 starts at 93.
            ASSERT_TRUE(
                SameMangle(text, s, static_cast<std::uint32_t>(round) * 31u + seed, Builtin()));
        }
        ASSERT_TRUE(SameRestore(text, s, Builtin()));
    }
}

TEST(Differential, KeepLinksCzechTextWithLinks) {
    // Links after every few words of the real text.
    std::string text;
    std::size_t words = 0;
    // The sample is copied byte by byte, yet no character is split, because a link goes in only
    // after a space.
    for (const char c : CzechSample()) {
        text += c;
        // `words` grows only on a space, since the left side of && is tested first. After every
        // seventh space a link follows: space 7 takes entry 1, space 49 entry 7 and space 56 entry
        // 0 again. When the count also divides by 3, as at 21, the link is followed by a full
        // stop, which tests where its end is found.
        if (c == ' ' && ++words % 7 == 0) {
            text += LinkTokens()[words / 7 % 8] + (words % 3 == 0 ? ". " : " ");
        }
    }
    // Checks that the inserted links are recognised as links. Without this the test could pass on
    // a text in which KeepLinks has nothing to keep.
    ASSERT_GT(FindLinks(text).size(), 20u);
    for (TransformSettings s : AllSettings()) {
        s.KeepLinks = true;
        SCOPED_TRACE(Describe(s));
        for (std::uint32_t seed = 0; seed < 3; ++seed) {
            // The product wraps modulo 2^32, which is well defined for unsigned numbers. Seeds 0,
            // 1 and 2 become 0, 2654435761 and 1013904226, so the generators start far apart.
            ASSERT_TRUE(SameMangle(text, s, seed * 2654435761u, Builtin()));
        }
        ASSERT_TRUE(SameRestore(text, s, Builtin()));
    }
}

// Where there is no link, keeping links changes nothing.
TEST(Differential, KeepLinksWithoutLinksIsTheSame) {
    TextMaker maker(77);
    const auto settings = AllSettings();
    for (int round = 0; round < 200; ++round) {
        // Round 0 takes the whole Czech sample and the others up to 99 random tokens.
        const std::string text = round == 0 ? CzechSample() : maker.Text(maker.Below(100));
        // A precondition, not the thing tested: if a text did hold a link, the two settings could
        // rightly differ. A new token in TextMaker that can form a link would stop the test here.
        ASSERT_TRUE(FindLinks(text).empty());
        TransformSettings off = settings[static_cast<std::size_t>(round) % settings.size()];
        TransformSettings on = off;
        on.KeepLinks = true;
        SCOPED_TRACE(Describe(off));
        for (std::uint32_t seed = 0; seed < 3; ++seed) {
            // Here the engine is compared with itself, KeepLinks off against on, and the model
            // takes no part. Equal seeds are still needed, or the random choices alone would make
            // the outputs differ.
            auto g1 = Generator::Fixed(seed);
            auto g2 = Generator::Fixed(seed);
            const Outcome a =
                Capture([&] { return MangleText(text, off, Builtin().compiled, g1); }, g1);
            const Outcome b =
                Capture([&] { return MangleText(text, on, Builtin().compiled, g2); }, g2);
            ASSERT_EQ(Mismatch(a, b), "") << Escaped(text);
        }
        ASSERT_EQ(RestoreText(text, off, Builtin().compiled),
                  RestoreText(text, on, Builtin().compiled));
    }
}

TEST(Differential, ReplaceTextOnHostileInput) {
    TextMaker maker(7);
    // The list has the two bytes of č apart and together, and a letter followed by a lone lead
    // byte. A search for such a pattern may match in the middle of a character, and both versions
    // must then cut it at the same place.
    const char* patterns[] = {"a",     "á",    "Á",  "aa", "ch",   "\xc4", "\x8d", "\xc4\x8d",
                              "a\xc3", "\xa1", "!!", " ",  "\r\n", "kv",   "😀",    "\xff"};
    for (int round = 0; round < 300; ++round) {
        const std::string text = maker.Text(maker.Below(60));
        const std::string pattern = patterns[maker.Below(std::size(patterns))];
        // Zero to two tokens, so about one round in three has an empty replacement and deletes the
        // pattern.
        const std::string replacement = maker.Text(maker.Below(3));
        ASSERT_EQ(ReplaceText(text, pattern, replacement),
                  reference::ReplaceText(text, pattern, replacement))
            << Escaped(text) << " / " << Escaped(pattern) << " -> " << Escaped(replacement);
    }
}

TEST(Differential, CzechTextEverySettingManySeeds) {
    const std::string& text = CzechSample();
    // An empty or nearly empty sample would make every comparison below succeed without testing
    // much, so the size is checked first.
    ASSERT_GT(text.size(), 1000u);
    for (const TransformSettings& s : AllSettings()) {
        SCOPED_TRACE(Describe(s));
        // Settings that replace characters get four times as many seeds, since rows with a chance
        // can turn out differently from seed to seed.
        const std::uint32_t seeds = s.ReplaceCharacters ? 12 : 3;
        for (std::uint32_t seed = 0; seed < seeds; ++seed) {
            ASSERT_TRUE(SameMangle(text, s, seed * 2654435761u, Builtin()));
        }
        ASSERT_TRUE(SameRestore(text, s, Builtin()));
    }
}

TEST(Differential, ChatTextBackToCzech) {
    // The reverse rules meet what the forward run writes, in every case mode.
    const std::string& text = CzechSample();
    for (const TransformSettings& forward : AllSettings()) {
        // The mangling below is called directly, not through Capture as in SameMangle, so it has
        // to return a text. The one setting with M = 0 is left out for that reason, and 29 remain.
        if (forward.CaseModulus == 0) continue;
        auto g = Generator::Fixed(99);
        // The engine alone writes the chat text, as it serves only as input here. What is compared
        // is how model and engine restore it.
        const std::string chat = MangleText(text, forward, Builtin().compiled, g);
        for (const bool lower : {false, true}) {
            TransformSettings s;
            s.LowerCaseFirst = lower;
            SCOPED_TRACE(Describe(forward) + " then lower-first " + std::to_string(lower));
            ASSERT_TRUE(SameRestore(chat, s, Builtin()));
        }
    }
}

// A stretch without a byte that cuts is one piece, whose scan walks it in
// parts side by side (eight parts of a fixed length for a piece of 1 KiB and
// more, a few parts for what is left) and then walks each part's start again
// from the step before it. Phrases repeated from several offsets put
// patterns across the seams between parts and between chunks of eight.
TEST(Differential, LongPiecesWalkedInParts) {
    const struct {
        const char* name;
        std::string phrase;
    } rows[] = {
        {"Czech words", "žluťoučký kůň úpěl ďábelské ódy, kvě chce taky vodu a večeři! "},
        {"chat words", "shkola ye hustaaa, kwetina w zahradze! toe vodvazzz vole! "},
        {"long patterns and deletions", "xd mtmmmmmr tokio hotel rulez! vole nevíííš! neniii "},
    };
    const std::size_t lengths[] = {1023, 1024, 1031, 1087, 1088, 1151, 1152, 1217,
                                   1280, 1295, 1500, 2047, 2048, 2600, 4099};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char c : row.phrase) {
            ASSERT_FALSE(Builtin().compiled.Forward().Set()->Cuts(c));
            ASSERT_FALSE(Builtin().compiled.Reverse().Set()->Cuts(c));
        }
        std::string longText;
        while (longText.size() < 5000) longText += row.phrase;
        // Where a character starts, at or before `at`.
        const auto start = [&](std::size_t at) {
            while (at > 0 && (static_cast<unsigned char>(longText[at]) & 0xC0) == 0x80) --at;
            return at;
        };
        for (const std::size_t length : lengths) {
            for (const std::size_t skip :
                 {start(0), start(5), start(11), start(17), start(23), start(29), start(37)}) {
                SCOPED_TRACE("length " + std::to_string(length) + " from " + std::to_string(skip));
                const std::string text = longText.substr(skip, start(skip + length) - skip);
                ASSERT_TRUE(SameMangle(text, testing::RulesOnly(), 1, Builtin()));
                ASSERT_TRUE(SameRestore(text, TransformSettings{}, Builtin()));
            }
        }
    }
}

TEST(Differential, EachLineOnItsOwn) {
    // Short texts put the chance rows' first occurrences and the appended parts
    // at every kind of place.
    std::istringstream lines(CzechSample());
    TransformSettings s;
    std::uint32_t seed = 0;
    // getline removes the "\n", so these texts hold no line feed and the appended parts come right
    // after the last word of the line.
    for (std::string line; std::getline(lines, line);) {
        // `seed` is not reset between lines, so no two runs share one. The case mode repeats every
        // three seeds and the lower-case switch every two, so any six seeds in a row meet all six
        // pairings and the eight for each line are enough.
        for (int k = 0; k < 8; ++k, ++seed) {
            s.CaseMode = static_cast<TCaseMode>(seed % 3);
            s.LowerCaseFirst = seed % 2 == 0;
            ASSERT_TRUE(SameMangle(line, s, seed, Builtin()));
        }
        ASSERT_TRUE(SameRestore(line, s, Builtin()));
    }
}

TEST(Differential, SyntheticTextEverySetting) {
    TextMaker maker(2024);
    const auto settings = AllSettings();
    // 150 rounds over 30 settings give five texts to each setting, and six seeds to each text. The
    // factor 977 keeps the seeds of different rounds apart.
    for (int round = 0; round < 150; ++round) {
        const std::string text = maker.Text(maker.Below(120));
        const TransformSettings& s = settings[static_cast<std::size_t>(round) % settings.size()];
        SCOPED_TRACE(Describe(s));
        for (std::uint32_t seed = 0; seed < 6; ++seed) {
            ASSERT_TRUE(
                SameMangle(text, s, static_cast<std::uint32_t>(round) * 977u + seed, Builtin()));
        }
        ASSERT_TRUE(SameRestore(text, s, Builtin()));
    }
}

TEST(Differential, EdgeTexts) {
    // These are the smallest texts for each kind of border: nothing at all, only line breaks, one
    // half of a character, and a pattern right before or after a break. In "\xc4\n\x8d" the two
    // bytes of č stand on either side of a line break and must not be taken for one character. The
    // emoji followed by \xf0 ends in a lead byte with nothing after it.
    const std::string texts[] = {
        "",
        "\n",
        "\r\n\r\n",
        "a",
        "\xc4",
        "\x8d",
        "ch\n",
        "\nch",
        "x\r\nx",
        "   ",
        "!!!!!!!!!",
        "aaaaaaaaaaa",
        "😀😀😀",
        "\xc4\n\x8d",
        "v\xc4\x8d",
        "kv\xc3",
        "\xf0\x9f\x98\x80\xf0",
        ". , . , ",
        "xxxxxxx",
        "chchchch",
    };
    for (const std::string& text : texts) {
        for (const TransformSettings& s : AllSettings()) {
            SCOPED_TRACE(Describe(s));
            for (std::uint32_t seed = 0; seed < 4; ++seed) {
                ASSERT_TRUE(SameMangle(text, s, seed, Builtin()));
            }
            ASSERT_TRUE(SameRestore(text, s, Builtin()));
        }
    }
}

// One-character rules are fused into character maps and may run before longer
// rules they cannot interfere with; each row is a table where a wrong fusion or
// a wrong move would show.
// The case mappings and the alternating case change take long texts sixteen
// (or thirty-two) bytes at a time: characters cut by those blocks, blocks of ASCII only and
// blocks with bytes that are no whole two-byte character.
TEST(Differential, CaseChangeAcrossSixteenByteBlocks) {
    const auto repeat = [](const std::string& s, int times) {
        std::string out;
        for (int k = 0; k < times; ++k) out += s;
        return out;
    };
    // The lengths put a two-byte letter across a block edge. After 15 letters č takes bytes 15 and
    // 16; after 47 it takes bytes 47 and 48, where the first wide block ends (16 + 32); after 79 Ž
    // takes bytes 79 and 80, the next such edge. "\xc4" and "abc" are separate literals because a,
    // b and c are hex digits and would be read as part of the escape.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"ASCII only", repeat("Ahoj svete, jak se mas? ", 5)},
        {"accented letter cut by a block edge",
         std::string(15, 'a') + "čŘžÁ" + std::string(20, 'b')},
        {"accented letters at every offset", repeat("žluťoučký kůň ÚPĚL ", 5) + "ďábelské ódy"},
        {"stray continuation byte in a long run",
         std::string(20, 'x') + "\x8d" + std::string(20, 'Y')},
        {"lead byte without its second byte",
         std::string(10, 'q') + "\xc4" + "abc" + std::string(20, 'R')},
        {"three- and four-byte characters", "€ abc 😀 def € ghi 😀 jkl MNO pqr STU vwx yz"},
        {"line breaks", repeat("ab\r\ncd\n", 8)},
        {"lead byte at the very end", std::string(31, 'a') + "\xc5"},
        // Blocks of thirty-two bytes after the first sixteen where the
        // processor has the instructions.
        {"accented letter cut by a wide block edge",
         std::string(47, 'a') + "čŘžÁ" + std::string(40, 'b')},
        {"capital cut by the second wide block edge",
         std::string(79, 'x') + "ŽŠ" + std::string(33, 'Y')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const TransformSettings& s : AllSettings()) {
            SCOPED_TRACE(Describe(s));
            for (std::uint32_t seed = 0; seed < 3; ++seed) {
                ASSERT_TRUE(SameMangle(row.text, s, seed, Builtin()));
            }
            ASSERT_TRUE(SameRestore(row.text, s, Builtin()));
        }
    }
}

TEST(Differential, CharacterRulesAmongOtherRules) {
    struct Rule {
        std::string pattern;
        std::string replacement;
        std::uint8_t chance;
    };
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        std::string text;
    };
    const std::string nul("x\0y", 3);
    const std::vector<Case> cases = {
        {"character rules chained", {{"v", "w", 1}, {"w", "W", 1}, {"W", "vv", 1}}, "vVwW vw"},
        {"a character rule writes what a later longer rule finds",
         {{"j", "y", 1}, {"eyt", "8", 1}},
         "ejt EJT eyt"},
        {"a character rule writes what an earlier longer rule would have found",
         {{"ey", "8", 1}, {"j", "y", 1}},
         "ej ey EJ"},
        {"a longer rule writes what a later character rule finds",
         {{"v", "w", 1}, {"ab", "v!", 1}, {"v", "z", 1}},
         "v ab AB"},
        {"a longer rule's pattern holds a later character rule's character",
         {{"kw", "q", 1}, {"w", "v", 1}},
         "kw w kvw"},
        {"a character rule moves back past rules it leaves alone",
         {{"v", "w", 1},
          {"kw", "q", 1},
          {"ý", "yyy", 1},
          {"eyt", "8", 1},
          {"ě", "e", 1},
          {"á", "aaa", 1},
          {"ť", "t", 1}},
         "kvěyt kwýt eýt ÁĚŤ eyť ějt"},
        {"a character rule moves back past a rule that holds what it writes, where no occurrence "
         "can overlap it",
         {{"v", "w", 1}, {"kw", "q", 1}, {"eyt", "8", 1}, {"ý", "yyy", 1}},
         "eýt eyt ýeyt eyýt ÝEYT kwý"},
        {"a character rule whose image can start a longer rule's pattern stays after it",
         {{"v", "w", 1}, {"ab", "X", 1}, {"c", "bab", 1}},
         "acb ac abc cab"},
        {"a character rule whose image can end a longer rule's pattern stays after it",
         {{"v", "w", 1}, {"ab", "X", 1}, {"c", "aa", 1}},
         "cb acb ab"},
        {"ASCII characters swapped after the map, with their capitals",
         {{"v", "w", 1}, {"j", "y", 1}, {"á", "aaa", 1}, {"kw", "q", 1}},
         "vVjJ áv Vá kv KV wyWY"},
        {"an ASCII character that is no letter swapped after the map",
         {{"!", "?", 1}, {"v", "w", 1}, {"ě", "e", 1}},
         "v!V! ?ě! !!"},
        {"an image that holds a character keeps it out of the swap",
         {{"v", "w", 1}, {"x", "vv", 1}},
         "xvXV vx"},
        {"more ASCII characters than one pass swaps",
         {{"a", "b", 1},
          {"c", "d", 1},
          {"e", "f", 1},
          {"g", "h", 1},
          {"i", "k", 1},
          {"l", "m", 1},
          {"n", "o", 1},
          {"p", "q", 1}},
         "aAcCeEgGiIlLnNpP bdfhkmoq"},
        {"swapped characters over several blocks and a short last one",
         {{"v", "w", 1}, {"j", "y", 1}, {"č", "cz", 1}},
         [] {
             std::string text;
             for (int k = 0; k < 40; ++k) text += "vjč VJČ x";
             return text + "vj";
         }()},
        {"a deleting rule joins the halves of a character for a later rule",
         {{"x", "", 1}, {"á", "a", 1}},
         "\xc3x\xa1 \xc3\xa1"},
        {"a replacement that is no whole character joins with its neighbour",
         {{"x", "\xc3", 1}, {"á", "a", 1}},
         "x\xa1 xá"},
        {"an image longer than sixteen bytes",
         {{"a", "bcdefghijklmnopqrstuvwxyz", 1}, {"b", "BB", 1}},
         "aAb"},
        {"an image holding a NUL byte", {{"n", nul, 1}, {"x", "xx", 1}}, "nNx"},
        {"characters of three and four bytes",
         {{"€", "EUR", 1}, {"😀", ":-)", 1}, {"-", "_", 1}},
         "€😀€ \xe2\x82 \xf0\x9f\x98 -"},
        {"both letters of a case pair", {{"Č", "cz", 1}, {"z", "ž", 1}}, "čČzZ"},
        {"chance rows between character rules",
         {{"v", "w", 1}, {", ", " woe, ", 2}, {"w", "W", 1}, {"e", "é", 3}},
         "v, w, e, v\nv, e"},
        {"a line break as the character", {{"\n", " ", 1}, {"a", "b", 1}}, "a\na\n"},
        // Found by fuzz_rules: only the capital is swapped after the map
        // (the small letter is in an image), and its swap to a NUL byte
        // must not take the small letter along.
        {"a capital swapped for a NUL byte leaves its small letter in a later image",
         {{"a", std::string(1, '\0'), 3}, {"w", "&a", 3}},
         "w wA aW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VocabularyStore store;
        store.ForwardRules = RuleTable(c.rules.size());
        store.ReverseRules = RuleTable(c.rules.size());
        for (const Rule& rule : c.rules) {
            store.ForwardRules.Append(rule.pattern, rule.replacement, rule.chance);
            store.ReverseRules.Append(rule.pattern, rule.replacement, rule.chance);
        }
        const Vocabulary v(std::move(store));
        const TransformSettings s = testing::RulesOnly();
        for (std::uint32_t seed = 0; seed < 12; ++seed) {
            ASSERT_TRUE(SameMangle(c.text, s, seed, v));
        }
        ASSERT_TRUE(SameRestore(c.text, s, v));
    }
}

// One row of the small tables below, each compiled into one group.
struct GroupRule {
    std::string pattern;
    std::string replacement;
    std::uint8_t chance = 1;
};

// `rules` as the table of both directions. A group of a few rules finds them
// by their bytes, a larger one through its automaton: with `automaton`, rules
// that never occur make the group larger.
Vocabulary OneGroup(std::vector<GroupRule> rules, bool automaton) {
    if (automaton) {
        for (const std::string n : {"1", "2", "3"}) rules.push_back({"[" + n + "]", "(" + n + ")"});
    }
    VocabularyStore store;
    store.ForwardRules = RuleTable(rules.size());
    store.ReverseRules = RuleTable(rules.size());
    for (const GroupRule& rule : rules) {
        store.ForwardRules.Append(rule.pattern, rule.replacement, rule.chance);
        store.ReverseRules.Append(rule.pattern, rule.replacement, rule.chance);
    }
    return Vocabulary(std::move(store));
}

// `rules` as one group, with its automaton or without, give the model's
// output on `text` forward (three seeds) and backward, lowered first and as
// it is.
void ExpectSameInOneGroup(const std::vector<GroupRule>& rules, const std::string& text,
                          bool automaton) {
    const Vocabulary v = OneGroup(rules, automaton);
    const auto& stages = v.compiled.Reverse().Set()->Stages();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].Group->Patterns().Built(), automaton);
    TransformSettings s = testing::RulesOnly();
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
        ASSERT_TRUE(SameMangle(text, s, seed, v));
    }
    for (const bool lower : {true, false}) {
        s.LowerCaseFirst = lower;
        ASSERT_TRUE(SameRestore(text, s, v));
    }
}

TEST(Differential, IndependentRulesAtTheEndOfAGroup) {
    // Rules at the end of a group that make no occurrence of one another
    // replace all their occurrences at once, unless two overlap.
    struct Case {
        const char* name;
        std::vector<GroupRule> rules;
        std::size_t tail;  // the first rule of the group's independent end
        std::string text;
    };
    std::string longText;  // several pieces, occurrences at every offset
    for (int k = 0; k < 700; ++k) {
        longText += std::string(static_cast<std::size_t>(k % 7), 'a') + "chx t ahoj";
        if (k % 50 == 49) longText += "\n";
    }
    std::string stretches;  // occurrences 0 to 48 bytes apart, at both ends
    for (std::size_t k = 0; k <= 48; ++k) stretches += std::string(k, 'a') + (k % 2 ? "qu" : "zi");
    const std::vector<Case> cases = {
        {"occurrences of several rules side by side",
         {{"ahoj", "cau", 1}, {"x", "xxx", 1}, {"ch", "x", 1}, {"t ", "th ", 1}},
         0,
         "chata x chlapec ahoj, chuť tx ch t CH T Xch ahojch"},
        {"overlapping occurrences: the earlier rule takes the bytes",
         {{"ab", "X", 1}, {"bc", "Y", 1}},
         0,
         "abc bcab abcabc ABC"},
        {"overlapping occurrences: the later rule starts first",
         {{"bc", "Y", 1}, {"ab", "X", 1}},
         0,
         "abc abcd bcab"},
        {"a rule's own occurrences overlap", {{"aa", "b", 1}, {"cd", "e", 1}}, 0, "aaa aaaa aacd"},
        {"a later pattern over the same bytes at the end of a replacement",
         {{"ale ", "ae ", 1}, {" moc ", " mocinky ", 1}},
         0,
         "ale moc ale  moc  moc ale ALE MOC "},
        {"a later pattern across two replacements",
         {{"xa", "ya", 1}, {"bx", "by", 1}, {"ab", "AB", 1}},
         0,
         "bxab xab bxa xabx xa ab bx"},
        {"a rule that makes a later rule's pattern stays out",
         {{"ch", "x", 1}, {"x", "xxx", 1}, {"t ", "th ", 1}},
         1,
         "chx ch t xt "},
        {"a deleting rule stays out",
         {{"ab", "", 1}, {"cd", "e", 1}, {"fg", "h", 1}},
         1,
         "acdb abcd cabd fcdg"},
        {"chance rules",
         {{"to je", "toe", 1}, {"ale", "ae", 2}, {"moc", "mocinky", 3}},
         0,
         "ale moc to je ale moc, ale"},
        {"a text of several pieces",
         {{"ahoj", "cau", 1}, {"x", "xxx", 1}, {"ch", "x", 1}, {"t ", "th ", 1}},
         0,
         longText},
        {"stretches of every length up to three blocks and a long replacement",
         {{"qu", "0123456789ABCDEFGHIJ", 1}, {"zi", "Z", 1}},
         0,
         stretches},
        {"adjacent occurrences: empty stretches between replacements",
         {{"ab", "X", 1}, {"cd", "Y", 1}},
         0,
         "cdcdabcd abcdcdab cd"},
    };
    for (const bool automaton : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (automaton ? ", through the automaton" : ""));
            const Vocabulary v = OneGroup(c.rules, automaton);
            const auto& stages = v.compiled.Forward().Set()->Stages();
            ASSERT_EQ(stages.size(), 1u);
            EXPECT_EQ(stages[0].Group->Patterns().Built(), automaton);
            EXPECT_EQ(stages[0].Group->Tail(), c.tail);
            const TransformSettings s = testing::RulesOnly();
            for (std::uint32_t seed = 0; seed < 12; ++seed) {
                ASSERT_TRUE(SameMangle(c.text, s, seed, v));
            }
            ASSERT_TRUE(SameRestore(c.text, s, v));
        }
    }
}

TEST(Differential, RuleSearchAndMovingBounds) {
    // A rule is searched for by two of its bytes at once, in blocks of 64
    // places and 2 KiB at a time; the bounds of the rules still to run move
    // with what the rules before them removed and added; a lowered piece is
    // its own folded form until a replacement holds a capital.
    struct Case {
        const char* name;
        std::vector<GroupRule> rules;
        std::string text;
    };
    // One stretch of over 5 KiB without a byte that cuts it: occurrences at
    // every offset of a block, across blocks and across 2 KiB.
    std::string dense;
    for (std::size_t k = 0; k < 150; ++k) {
        const char* const kinds[] = {"eq", "qe", "eqe", "EQ", "qE"};
        dense += std::string(k % 70, 'z') + kinds[k % 5];
    }
    // Replacements of none to nine bytes, 0 to 8 bytes apart, the last one at
    // the very end: each up to eight bytes is merged into the word at its
    // place, whose other bytes may still be to move.
    std::string close;
    for (std::size_t k = 0; k < 200; ++k) {
        const char* const kinds[] = {"abc", "de", "f", "gh", "ij", "kl"};
        close += std::string(k % 9, 'z') + kinds[k % 6];
    }
    close += "dekl";
    std::string moved = "bd";  // bd and db only at both ends and in the middle
    for (std::size_t k = 0; k < 300; ++k) moved += k == 150 ? "dbd" : k % 3 ? "aaax" : "xaaaa";
    moved += "db";
    const std::vector<Case> cases = {
        {"the second byte before the anchor and after it",
         {{"eq", "E"}, {"qe", "F"}, {"[z]", "Z"}},
         dense},
        {"a pattern of one byte and a long one over the same stretch",
         {{"zzzzzzzzzzeq", "-"}, {"q", "Q"}, {"[e]", "E"}},
         dense},
        {"bounds after a rule that removed bytes before and between",
         {{"aaa", "\xc3\xa1"}, {"db", "B"}, {"bd", "D"}},
         moved},
        {"bounds after a rule that added bytes, then one that removed them",
         {{"xa", "xyza"}, {"aa", "a"}, {"db", "B"}, {"bd", "D"}},
         moved},
        {"short replacements close together and at the end: none, shorter, as long, longer",
         {{"abc", ""}, {"de", "D"}, {"kl", "Mn"}, {"f", "fffffff"}},
         close},
        {"replacements of eight and nine bytes close together and at the end",
         {{"gh", "12345678"}, {"ij", "123456789"}, {"zd", "zzd"}, {"kl", "m"}},
         close},
        {"a replacement with a capital, then a rule over its folded form",
         {{"qq", "qqq"}, {"q", "Q"}, {"qb", "!"}, {"qa", "ok"}},
         "qa QA xqa qb bqbq qqa\nqbqa QB"},
    };
    for (const bool automaton : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (automaton ? ", through the automaton" : ""));
            ExpectSameInOneGroup(c.rules, c.text, automaton);
        }
    }
}

TEST(Differential, ScanResumedWhereARuleWrote) {
    // After a rule writes, the scan resumes at each replacement and stops at
    // the first byte after it whose step is the one recorded for the old
    // text: what ends from there on ended there before.
    struct Case {
        const char* name;
        std::vector<GroupRule> rules;
        std::string text;
    };
    std::string dense;  // replacements 0 to 9 bytes apart, many to a piece
    for (std::size_t k = 0; k < 400; ++k) {
        const char* const kinds[] = {"wa", "wad ", "waed", "waeve", "wawad "};
        dense += std::string(k % 10, 'e') + kinds[k % 5];
    }
    const std::vector<Case> cases = {
        {"a later pattern over the replacement's end by the old bytes, ending further on",
         {{"ale ", "ae "}, {"e moc", "E MOC"}, {"ae", "ale"}},
         "ale moc, ale  moc ale mo ALE MOC"},
        {"later patterns that the replacement and the bytes after it make",
         {{"wa", "v"}, {"ved", "věd"}, {"vd ", "!"}, {"eve", "EVE"}},
         dense},
        {"a scan that runs on into the next replacement",
         {{"xy", "ab"}, {"babab", "-"}, {"bab", "+"}},
         "xyxyxy xybxybxy axyxyxya xyxy\nbxybxyb"},
        {"a replacement whose step is at once the old one",
         {{"ys", "js"}, {"sj", "S"}, {"jst", "J"}},
         "yst ysj yys sys ysys"},
    };
    for (const bool automaton : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (automaton ? ", through the automaton" : ""));
            ExpectSameInOneGroup(c.rules, c.text, automaton);
        }
    }
}

TEST(Differential, KeepLinksRandomRuleTables) {
    // Rows over a hostile alphabet that hold no link: they must still leave
    // the links alone and see the text around them in pieces.
    TableMaker maker(4242);
    // Only its random numbers are used, to pick link tokens. Having a second generator means these
    // draws do not shift the tables made by `maker`, and the order in which the two operands of +
    // below are evaluated cannot change the text.
    TextMaker links(4243);
    const auto settings = AllSettings();
    for (int round = 0; round < 600; ++round) {
        // Every tenth table has a pattern with a line break at its end, and maybe replacements
        // with one.
        const Vocabulary store(maker.Store(round % 10 == 9));
        TransformSettings s = settings[static_cast<std::size_t>(round) % settings.size()];
        // This overrides the value from the list in both directions: three rounds in four replace
        // characters, and the fourth does not.
        s.ReplaceCharacters = round % 4 != 0;
        s.KeepLinks = true;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + Describe(s));
        for (int t = 0; t < 3; ++t) {
            std::string text;
            for (int k = 0; k < 4; ++k) {
                // Each of the four links touches the random text before it, and the last one ends
                // the whole text. No space is added, so the rules meet links at borders that may
                // not be word borders.
                text += maker.Text() + LinkTokens()[links.Below(LinkTokens().size())];
            }
            for (std::uint32_t seed = 0; seed < 2; ++seed) {
                ASSERT_TRUE(
                    SameMangle(text, s, static_cast<std::uint32_t>(round * 7 + t) + seed, store));
            }
            ASSERT_TRUE(SameRestore(text, s, store));
        }
    }
}

TEST(Differential, RandomRuleTables) {
    TableMaker maker(31337);
    const auto settings = AllSettings();
    for (int round = 0; round < 1500; ++round) {
        const Vocabulary store(maker.Store(round % 10 == 9));
        TransformSettings s = settings[static_cast<std::size_t>(round) % settings.size()];
        // Rounds divisible by 4 keep whatever the setting says, and the others always replace
        // characters. Otherwise many of the 1500 random tables would never be applied in the
        // mangling run.
        if (round % 4 != 0) s.ReplaceCharacters = true;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + Describe(s));
        for (int t = 0; t < 3; ++t) {
            const std::string text = maker.Text();
            for (std::uint32_t seed = 0; seed < 3; ++seed) {
                ASSERT_TRUE(
                    SameMangle(text, s, static_cast<std::uint32_t>(round * 7 + t) + seed, store));
            }
            ASSERT_TRUE(SameRestore(text, s, store));
        }
    }
}

}  // namespace
}  // namespace roz

namespace roz {
namespace {

// True when a rule group of the compiled table goes without an automaton.
bool SomeGroupWithoutAutomaton(const CompiledRules& rules) {
    // A stage may have no group, so the pointer is tested before use. Such a stage counts neither
    // for nor against.
    for (const detail::RuleSet::Stage& stage : rules.Set()->Stages()) {
        if (stage.Group && !stage.Group->Patterns().Built()) return true;
    }
    return false;
}

// True when every rule group of the compiled table has an automaton.
bool EveryGroupWithAutomaton(const CompiledRules& rules) {
    // The exact opposite of SomeGroupWithoutAutomaton. A table without any group also gives true.
    for (const detail::RuleSet::Stage& stage : rules.Set()->Stages()) {
        if (stage.Group && !stage.Group->Patterns().Built()) return false;
    }
    return true;
}

TEST(Differential, AutomatonOfEveryRowWidth) {
    // The scan finds a state's row by scaling its step by eight, and rows are
    // as wide as the byte values of the patterns (padded to at least 8): one
    // byte value, a few dozen, nearly all of them.
    const struct {
        const char* name;
        int values;  // byte values the rules and the text are made of
    } rows[] = {
        {"one_byte_value_rows_of_eight", 1},
        {"forty_byte_values_rows_of_sixty_four", 40},
        {"two_hundred_fifty_byte_values_rows_of_two_hundred_fifty_six", 250},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Seeded anew for each row, so changing one row leaves the data of the others as it was.
        std::mt19937 random(11);
        std::string alphabet;  // 'a' first, then on through every byte value but 0
        // The sum runs from 97, which is 'a', up to 255 and goes on at 1: k = 158 gives 255 and k
        // = 159 gives 1. Zero cannot come out, and the values do not repeat for fewer than 256 of
        // them. With 250 values only the bytes 92 to 96 and 0 are absent.
        for (int k = 0; k < row.values; ++k) alphabet += static_cast<char>(1 + (96 + k) % 255);
        // Takes the remainder of the raw generator output, which the standard fixes, so this data
        // is the same with every standard library. It captures `alphabet` by reference and needs
        // it to be filled already.
        const auto some = [&](std::size_t n) {
            std::string out;
            for (std::size_t i = 0; i < n; ++i) out += alphabet[random() % alphabet.size()];
            return out;
        };
        VocabularyStore store;
        store.ForwardRules = RuleTable(120);
        store.ReverseRules = RuleTable(120);
        for (std::size_t r = 0; r < 120; ++r) {
            // The first rules hold every byte value between them.
            std::string pattern;
            for (std::size_t k = 0; k < 3; ++k) pattern += alphabet[(3 * r + k) % alphabet.size()];
            // Keeps one to three bytes of the window and adds up to three random ones, so a
            // pattern has one to six bytes and is never empty. Rule 11 keeps 3 and adds 3, and
            // gets a one-byte replacement and a forward chance of 3. Every fifth rule has an empty
            // replacement and deletes.
            pattern = pattern.substr(0, 1 + r % 3) + some(r % 4);
            const std::string replacement = some(r % 5);
            store.ForwardRules.Append(pattern, replacement, static_cast<std::uint8_t>(r % 4));
            store.ReverseRules.Append(pattern, replacement, 1);
        }
        const Vocabulary v(std::move(store));
        // Without an automaton the row width would not matter and the test would pass without
        // reaching what it is for.
        ASSERT_TRUE(EveryGroupWithAutomaton(v.compiled.Forward()));
        ASSERT_TRUE(EveryGroupWithAutomaton(v.compiled.Reverse()));
        const TransformSettings s = testing::RulesOnly();
        for (int t = 0; t < 3; ++t) {
            const std::string text = some(3000);
            for (std::uint32_t seed = 0; seed < 3; ++seed)
                ASSERT_TRUE(SameMangle(text, s, seed, v));
            ASSERT_TRUE(SameRestore(text, s, v));
        }
    }
}

TEST(Differential, TableTooLargeForTheAutomaton) {
    // Over 32768 trie states: every rule is then a candidate everywhere.
    std::mt19937 random(3);
    VocabularyStore store;
    store.ForwardRules = RuleTable(3200);
    store.ReverseRules = RuleTable(3200);
    std::string text;
    for (std::size_t r = 0; r < 3200; ++r) {
        std::string pattern;
        // Sixteen letters from a to t. 3200 such patterns make at most 51200 trie states, and the
        // few first letters they share do not bring that under the limit.
        for (int k = 0; k < 16; ++k) pattern += static_cast<char>('a' + random() % 20);
        // Every third rule deletes its pattern, and the others keep its first one to five letters:
        // rule 7 keeps three. No rule lengthens the text.
        const std::string replacement = r % 3 == 0 ? "" : pattern.substr(0, 1 + r % 5);
        store.ForwardRules.Append(pattern, replacement, static_cast<std::uint8_t>(r % 4));
        store.ReverseRules.Append(pattern, replacement, 1);
        // Plants eight of the patterns, rules 0, 400 and so on to 2800, because a random text
        // would hardly ever contain sixteen given letters in a row. Half of them are followed by a
        // line break and half by a space.
        if (r % 400 == 0) text += pattern + (r % 800 == 0 ? "\n" : " ");
    }
    // Ends the text with stretches that no rule matches, since four letters are too few and x is
    // in no pattern.
    text += "aaaa bbbb\nxx";
    const Vocabulary v(std::move(store));
    // Makes sure the table really goes past the limit. If the limit were raised, the comparisons
    // would still pass but would no longer test a group without an automaton.
    ASSERT_TRUE(SomeGroupWithoutAutomaton(v.compiled.Reverse()));
    const TransformSettings s = testing::RulesOnly();
    for (std::uint32_t seed = 0; seed < 3; ++seed) ASSERT_TRUE(SameMangle(text, s, seed, v));
    ASSERT_TRUE(SameRestore(text, s, v));
}

}  // namespace
}  // namespace roz
