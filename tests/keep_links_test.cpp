// SPDX-License-Identifier: MIT
// Both transformations with KeepLinks: web and e-mail addresses and @mentions
// pass through byte for byte, the text around them is rewritten as if each
// were a line break, the case change skips them, and a stream cut anywhere
// gives the whole-text result.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/stream.h"
#include "engine/transform.h"
#include "reference/reference.h"
#include "test_support.h"

namespace roz {
namespace {

using testing::AllOff;
using testing::Builtin;
using testing::Compiled;

TransformSettings Keeping(TransformSettings s) {
    s.KeepLinks = true;
    return s;
}

std::string Restore(const std::string& text, const TransformSettings& s,
                    const CompiledVocabulary& vocabulary = Compiled()) {
    return RestoreText(text, s, vocabulary);
}

const std::string kIdnes =
    "https://www.idnes.cz/zpravy/domaci/volby-2025.A250101_123456_domaci_jkl";

// Texts with links at the start, at the end, next to punctuation, brackets and
// Czech quotes, several in a row and touching what the rules look for.
const std::vector<std::string>& LinkTexts() {
    static const std::vector<std::string> texts = {
        kIdnes,
        "Ahoj, čti " + kIdnes + " a napiš @jana.novakova nebo na jana.novakova@seznam.cz.",
        "Kvak www.seznam.cz vole, viz jana.novakova@seznam.cz. Jo!",
        "„www.kvak.cz/vole“ (viz https://cs.wikipedia.org/wiki/Praha_(město)) »@kvetak« jo",
        "www.a.cz www.b.cz @vole v@kvak.cz kvwww.c.cz ftp://ftp.cz mailto:Kvet@Vole.cz!!!",
        "Čau!@vavra,mailto:x@y.cz;www.z.cz?www",
        "kv<www.vole.cz>kv [http://q.cz/kv]kv {@kv} ěýé@kv",
        "almost: www www. a@b @ e-mail@ http:// vole",
    };
    return texts;
}

// The text with every link replaced by `with`, and the links in order.
std::pair<std::string, std::vector<std::string>> WithoutLinks(const std::string& text,
                                                              const std::string& with) {
    std::string rest;
    std::vector<std::string> links;
    std::size_t at = 0;
    for (const LinkSpan& span : FindLinks(text)) {
        rest += text.substr(at, span.Begin - at) + with;
        links.push_back(text.substr(span.Begin, span.End - span.Begin));
        at = span.End;
    }
    rest += text.substr(at);
    return {rest, links};
}

// `text` with its k-th line break replaced by links[k].
std::string PutBack(const std::string& text, const std::vector<std::string>& links) {
    std::string out;
    std::size_t k = 0;
    for (const char c : text) {
        if (c == '\n' && k < links.size()) {
            out += links[k++];
        } else {
            out += c;
        }
    }
    EXPECT_EQ(k, links.size());
    return out;
}

TEST(KeepLinks, AlternatingCaseSkipsLinksAndKeepsItsParity) {
    const TransformSettings s = [] {
        TransformSettings alternating = Keeping(AllOff());
        alternating.CaseMode = TCaseMode::Alternating;
        return alternating;
    }();
    const struct {
        const char* name;
        std::string text, expected;
    } rows[] = {
        {"link inside", "ahoj www.seznam.cz svete", "AhOj www.seznam.cz SvEtE"},
        {"link at the start", "www.A.cz ab", "www.A.cz aB"},
        {"mention at the end", "ab @Jana", "Ab @Jana"},
        {"e-mail next to a full stop", "Pis Jana@Seznam.CZ. ok", "PiS Jana@Seznam.CZ. Ok"},
        {"almost an address", "a@b", "A@B"},
        {"only a link", kIdnes, kIdnes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(testing::Mangle(row.text, s, 1), row.expected);
    }
}

// The rules see each side of a link as if the link were a line break (no
// built-in row holds one), in both directions and for every draw of the
// chance rows.
TEST(KeepLinks, RulesSeeALineBreakInPlaceOfALink) {
    const TransformSettings forward = Keeping(testing::RulesOnly());
    TransformSettings reverse = Keeping(testing::RulesOnly());
    reverse.LowerCaseFirst = true;
    for (const std::string& text : LinkTexts()) {
        SCOPED_TRACE(text);
        const auto [broken, links] = WithoutLinks(text, "\n");
        ASSERT_EQ(text.find('\n'), std::string::npos);
        TransformSettings off = forward;
        off.KeepLinks = false;
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
            ASSERT_EQ(testing::Mangle(text, forward, seed),
                      PutBack(testing::Mangle(broken, off, seed), links))
                << "seed " << seed;
        }
        off = reverse;
        off.KeepLinks = false;
        EXPECT_EQ(Restore(text, reverse), PutBack(Restore(broken, off), links));
    }
}

TEST(KeepLinks, LinksSurviveBothDirectionsByteForByte) {
    TransformSettings forward = Keeping(TransformSettings());  // the window's defaults
    TransformSettings reverse = Keeping(TransformSettings());
    for (const std::string& text : LinkTexts()) {
        SCOPED_TRACE(text);
        const auto [rest, links] = WithoutLinks(text, "");
        for (std::uint32_t seed = 0; seed < 10; ++seed) {
            forward.CaseMode = seed % 2 == 0 ? TCaseMode::Alternating : TCaseMode::Random;
            const std::string chat = testing::Mangle(text, forward, seed);
            const std::string back = Restore(chat, reverse);
            std::size_t inChat = 0;
            std::size_t inBack = 0;
            for (const std::string& link : links) {
                inChat = chat.find(link, inChat);
                inBack = back.find(link, inBack);
                ASSERT_NE(inChat, std::string::npos) << link << " in " << chat;
                ASSERT_NE(inBack, std::string::npos) << link << " in " << back;
                inChat += link.size();
                inBack += link.size();
            }
        }
    }
}

TEST(KeepLinks, ReverseRunLeavesLinksAsTheyAre) {
    const TransformSettings s = Keeping(TransformSettings());
    EXPECT_EQ(Restore("Shkola ye hustaaa WWW.Idnes.CZ/jkl?q=1 Jana.Novakova@Seznam.CZ @Pepa_Q", s),
              "škola je hustá WWW.Idnes.CZ/jkl?q=1 Jana.Novakova@Seznam.CZ @Pepa_Q");
    TransformSettings off = s;
    off.KeepLinks = false;
    EXPECT_EQ(Restore("https://www.idnes.cz/jkl?q=1", off), "https://www.idnes.cz/jkl?kv=1");
}

// The case change counts and draws for the characters outside links only: the
// result is that of the text without its links, with the links put back, and
// the draws are as many.
TEST(KeepLinks, CaseChangeDrawsNothingForLinks) {
    for (const TCaseMode mode : {TCaseMode::Alternating, TCaseMode::Random}) {
        TransformSettings s = AllOff();
        s.CaseMode = mode;
        s.AppendSmiley = true;
        s.AppendBabble = true;
        for (const std::string& text : LinkTexts()) {
            SCOPED_TRACE(text);
            const auto [rest, links] = WithoutLinks(text, "");
            for (std::uint32_t seed = 0; seed < 8; ++seed) {
                auto g1 = Generator::Fixed(seed);
                auto g2 = Generator::Fixed(seed);
                const std::string kept = MangleText(text, Keeping(s), Compiled(), g1);
                std::string expected = MangleText(rest, s, Compiled(), g2);
                // The case change keeps every byte where it is: put the links
                // back at their offsets.
                for (const LinkSpan& span : FindLinks(text)) {
                    expected.insert(span.Begin, text.substr(span.Begin, span.End - span.Begin));
                }
                ASSERT_EQ(kept, expected) << "seed " << seed;
                ASSERT_EQ(g1.Next(), g2.Next()) << "the draws differ in number";
            }
        }
    }
}

// A small table of rows that would match inside a link or across its edges.
struct SmallVocabulary {
    explicit SmallVocabulary(std::vector<Tnahrad> rows) {
        store.ForwardRules = RuleTable(rows.size());
        store.ReverseRules = RuleTable(rows.size());
        for (const Tnahrad& row : rows) {
            store.ForwardRules.Append(row.Pattern, row.Replacement, row.Chance);
            store.ReverseRules.Append(row.Pattern, row.Replacement, row.Chance);
        }
        compiled.emplace(store);
    }
    VocabularyStore store;
    std::optional<CompiledVocabulary> compiled;
};

TEST(KeepLinks, NoRuleMatchesInsideOrAcrossALink) {
    const SmallVocabulary v({{"<>", "JOINED", 1},
                             {"z>", "Z?", 1},
                             {"a<w", "Q", 1},
                             {"w.x", "W", 1},
                             {"<", "(", 1},
                             {">", ")", 1}});
    const TransformSettings s = Keeping(testing::RulesOnly());
    EXPECT_EQ(testing::Mangle("a<www.x.cz>b", s, 0, *v.compiled), "a(www.x.cz)b");
    EXPECT_EQ(Restore("a<www.x.cz>b", s, *v.compiled), "a(www.x.cz)b");
    EXPECT_EQ(testing::Mangle("a<ww.x.cz>b", s, 0, *v.compiled), "QW.cZ?b") << "no link";
}

TEST(KeepLinks, ChanceRowFiresAtItsFirstOccurrenceOutsideLinks) {
    const SmallVocabulary v({{"a", "X", 2}});
    const TransformSettings s = Keeping(testing::RulesOnly());
    EXPECT_EQ(testing::MangleResults("www.a.cz a a", s, 40, *v.compiled),
              (std::set<std::string>{"www.a.cz a a", "www.a.cz X a"}));
    EXPECT_EQ(testing::MangleResults("@jana, a", s, 40, *v.compiled),
              (std::set<std::string>{"@jana, a", "@jana, X"}));
}

TEST(KeepLinks, RandomCaseWithModulusZero) {
    TransformSettings s = Keeping(AllOff());
    s.CaseMode = TCaseMode::Random;
    s.CaseModulus = 0;
    // No character is case-changed: nothing divides.
    EXPECT_EQ(testing::Mangle("www.a.cz", s, 1), "www.a.cz");
    EXPECT_THROW(testing::Mangle("www.a.cz b", s, 1), DivisionByZero);
    // A stream writes nothing before it fails, not even the link.
    auto g = Generator::Fixed(1);
    auto stream = TransformStream::Forward(s, Compiled(), g);
    std::string out;
    EXPECT_THROW(
        {
            stream.Feed("www.a.cz ", out);
            stream.Feed("b", out);
            stream.Finish(out);
        },
        DivisionByZero);
    EXPECT_EQ(out, "");
}

std::string Streamed(TransformStream stream, std::string_view text, std::size_t block) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += block)
        stream.Feed(text.substr(at, block), out);
    stream.Finish(out);
    return out;
}

// Links cut by the blocks, and on a line far longer than a block, are found
// as in the whole text; model and engine agree.
TEST(KeepLinks, StreamInSmallBlocksGivesTheWholeTextResult) {
    std::vector<std::string> texts = LinkTexts();
    std::string longLine;
    for (int k = 0; longLine.size() < 20000; ++k) {
        longLine += "kvak vole " + kIdnes + "?! „jana" + std::to_string(k) + "@seznam.cz“ @pepa.";
    }
    texts.push_back(longLine);
    texts.push_back(std::string(5000, 'w') + "@seznam.cz " + std::string(3000, 'v'));
    TransformSettings forward = Keeping(TransformSettings());
    forward.CaseMode = TCaseMode::Random;
    const TransformSettings reverse = Keeping(TransformSettings());
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        auto g = Generator::Fixed(7);
        const std::string model = reference::MangleText(text, forward, Builtin(), g);
        const std::string restored = reference::RestoreText(text, reverse, Builtin());
        EXPECT_EQ(testing::Mangle(text, forward, 7), model);
        EXPECT_EQ(Restore(text, reverse), restored);
        for (const std::size_t block : {1u, 2u, 3u, 5u, 64u, 4096u}) {
            SCOPED_TRACE("block " + std::to_string(block));
            auto g2 = Generator::Fixed(7);
            ASSERT_EQ(Streamed(TransformStream::Forward(forward, Compiled(), g2), text, block),
                      model);
            ASSERT_EQ(Streamed(TransformStream::Reverse(reverse, Compiled()), text, block),
                      restored);
        }
    }
}

}  // namespace
}  // namespace roz
