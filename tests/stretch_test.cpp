// SPDX-License-Identifier: MIT
// A stretch that no byte cuts, too long to hold, streamed rule by rule: the
// bytes of the whole stretch rewritten as one piece, however it is fed (the
// stream over such a stretch: Streams.LongLineIsCutWhereNoPatternReaches).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/compiled.h"
#include "engine/internal/stretch_rewriter.h"
#include "engine/text.h"
#include "reference/compare.h"
#include "reference/reference.h"
#include "table_maker.h"
#include "test_support.h"

namespace roz {
namespace {

using detail::PieceRewriter;
using detail::RuleSet;
using detail::StretchRewriter;

// `rules` over `text` as one piece, and streamed in random chunks (single
// bytes that split characters, empty chunks, long ones), both starting with
// the chance rules of `off` switched off: the outputs and the chance rules
// spent must agree, and what the stream hands on must end at a character's end.
::testing::AssertionResult SameAsOnePiece(const std::shared_ptr<const RuleSet>& rules,
                                          const std::string& text, bool lower,
                                          const std::vector<std::int32_t>& off,
                                          std::mt19937& random) {
    PieceRewriter whole(rules);
    PieceRewriter streamed(rules);
    for (const std::int32_t rule : off) {
        whole.Disable(static_cast<std::size_t>(rule));
        streamed.Disable(static_cast<std::size_t>(rule));
    }
    std::string expected;
    whole.Rewrite(text, lower, expected);
    StretchRewriter stretch(rules.get(), &streamed, lower);
    std::string out;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t sizes[] = {0, 1, 2, 7, 64, 1000, 70000};
        const std::size_t n = std::min(rest.size(), sizes[random() % std::size(sizes)]);
        stretch.Feed(rest.substr(0, n), out);
        rest.remove_prefix(n);
        if (out.size() > expected.size() || out != expected.substr(0, out.size()) ||
            !IsCharStart(expected.data(), expected.size(), out.size())) {
            return ::testing::AssertionFailure()
                   << "handed on " << reference::Escaped(out) << ", not a start of whole "
                   << "characters of " << reference::Escaped(expected);
        }
    }
    stretch.Finish(out);
    if (out != expected) {
        return ::testing::AssertionFailure()
               << "text " << reference::Escaped(text) << "\n  streamed " << reference::Escaped(out)
               << "\n  one piece " << reference::Escaped(expected);
    }
    for (const RuleSet::Draw& draw : rules->Draws()) {
        if (draw.Rule < 0) continue;
        const auto rule = static_cast<std::size_t>(draw.Rule);
        if (whole.Active(rule) != streamed.Active(rule)) {
            return ::testing::AssertionFailure() << "chance rule " << rule << " spent differently";
        }
    }
    return ::testing::AssertionSuccess();
}

// Random tables over the hostile alphabet: lead bytes that complete with
// continuation bytes a rule writes, empty replacements, replacements holding
// later patterns, chance rows.
TEST(LongStretch, RandomTablesGiveTheBytesOfOnePiece) {
    testing::TableMaker maker(2718);
    std::mt19937 random(9);
    for (int round = 0; round < 400; ++round) {
        const VocabularyStore store = maker.Store(round % 10 == 9);
        const CompiledRules tables[] = {CompiledRules::Forward(store.ForwardRules),
                                        CompiledRules::Reverse(store.ReverseRules)};
        std::string text;
        const std::size_t tokens = 1 + maker.Below(600);
        for (std::size_t i = 0; i < tokens; ++i) {
            const char* wide[] = {"€", "😀", "\xe2\x82", "\xf0\x9f\x98"};
            text += maker.Below(10) == 0 ? wide[maker.Below(4)] : maker.Piece(2, false);
        }
        for (const CompiledRules& table : tables) {
            std::vector<std::int32_t> off;
            for (const RuleSet::Draw& draw : table.Set()->Draws()) {
                if (draw.Rule >= 0 && maker.Below(2) == 0) off.push_back(draw.Rule);
            }
            for (const bool lower : {false, true}) {
                ASSERT_TRUE(SameAsOnePiece(table.Set(), text, lower, off, random))
                    << "round " << round;
            }
        }
    }
}

// The built-in tables over the stretches a user can make: a letter that is an
// occurrence at every byte, punctuation that no rule cuts at, chat text with
// its cuts left out.
TEST(LongStretch, BuiltInTablesGiveTheBytesOfOnePiece) {
    std::string chat;
    for (const char c : testing::CzechSample()) {
        if (!testing::Compiled().Forward().Set()->Cuts(c)) chat += c;
        if (chat.size() > 20000) break;
    }
    chat += "€😀č€";
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"every_byte_an_occurrence", std::string(5000, 'x')},
        {"capitals_of_it", std::string(3001, 'X')},
        {"dots", std::string(5000, '.')},
        {"czech_text_without_its_cuts", chat},
    };
    std::mt19937 random(4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CompiledVocabulary& v = testing::Compiled();
        ASSERT_TRUE(SameAsOnePiece(v.Forward().Set(), row.text, false, {}, random));
        ASSERT_TRUE(SameAsOnePiece(v.Reverse().Set(), row.text, true, {}, random));
        ASSERT_TRUE(SameAsOnePiece(v.Reverse().Set(), row.text, false, {}, random));
    }
}

}  // namespace
}  // namespace roz
