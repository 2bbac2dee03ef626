#include "engine/text.h"

#include <gtest/gtest.h>

#include <string>

namespace roz {
namespace {

struct ReplaceRow {
    const char* name;
    std::string text, pattern, replacement;
    ReplaceMode mode;
    std::string expected;
};

TEST(ReplaceText, Table) {
    using enum ReplaceMode;
    const ReplaceRow rows[] = {
        {"replacement as written, rest keeps its case", "KVAK", "kv", "q", Every, "qAK"},
        {"first only", "Kvak kvak", "KV", "q", FirstOnly, "qak kvak"},
        {"leftmost first, no overlap", "aaa", "aa", "b", Every, "ba"},
        {"replacement plus next char is not rescanned", "aabb", "ab", "a", Every, "aab"},
        {"replacement holding the pattern ends", "kvkv", "kv", "kv kv", Every, "kv kvkv kv"},
        {"empty pattern, every", "abc", "", "x", Every, "abc"},
        {"empty pattern, first", "abc", "", "x", FirstOnly, "abc"},
        {"empty text", "", "a", "b", Every, ""},
        {"pattern longer than text", "ab", "abc", "x", Every, "ab"},
        {"empty replacement deletes", "xdXDxD", "xd", "", Every, ""},
        {"accented capital matches small", "Čeština", "č", "cz", Every, "czeština"},
        {"c is not č", "cecek", "č", "cz", Every, "cecek"},
        {"š in both cases", "ŠKOLA škola", "š", "sh", Every, "shKOLA shkola"},
        {"a is not á nor ä", "a á ä Á", "á", "1", Every, "a 1 ä 1"},
        {"× and ÷ are no case pair", "× ÷", "÷", "d", Every, "× d"},
        {"pattern at the very end", "ahoj", "oj", "oy", Every, "ahoy"},
        {"first only with no match", "abc", "x", "y", FirstOnly, "abc"},
        {"emoji around a match survive", "😀kv😀", "KV", "q", Every, "😀q😀"},
        {"invalid bytes are copied", "\xff" "kv\x80", "kv", "q", Every, "\xff" "q\x80"},
        {"stray continuation byte does not match inside č", "č", "\x8d", "x", Every, "č"},
        {"stray lead byte does not match the start of č", "č", "\xc4", "x", Every, "č"},
        {"lone lead byte before a valid č", "\xc4" "č", "č", "c", Every, "\xc4" "c"},
        {"stray continuation byte matches itself", "a\x8d" "b", "\x8d", "x", Every, "axb"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReplaceText(row.text, row.pattern, row.replacement, row.mode), row.expected);
    }
}

TEST(CaseMapping, AllSixtySixPairs) {
    const std::string small =
        "abcdefghijklmnopqrstuvwxyzáâăäąćçčďđéęëěíîĺľłńňóôőöŕřśşšţťúůűüýźżž";
    const std::string capital =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZÁÂĂÄĄĆÇČĎĐÉĘËĚÍÎĹĽŁŃŇÓÔŐÖŔŘŚŞŠŢŤÚŮŰÜÝŹŻŽ";
    ASSERT_EQ(TextLength(small), 66u);
    EXPECT_EQ(UpperText(small), capital);
    EXPECT_EQ(LowerText(capital), small);
    EXPECT_EQ(UpperText(capital), capital);
    EXPECT_EQ(LowerText(small), small);
}

TEST(CaseMapping, CharactersWithoutPartnerStay) {
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"sharp s, digits, punctuation, caron", "ß1!ˇ"},
        {"micro sign", "µ"},
        {"multiplication and division signs", "×÷"},
        {"letters outside the pairs", "ÿŸàÀñÑœŒ"},
        {"line breaks and tabs", "\r\n\t "},
        {"emoji and CJK", "😀漢字"},
        {"Cyrillic is outside the pairs", "жЖ"},
        {"invalid bytes", "\xc3\xff\x80\xed\xa0\x80\xf4\x90\x80\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UpperText(row.text), row.text);
        EXPECT_EQ(LowerText(row.text), row.text);
    }
}

TEST(CaseMapping, CzechSentence) {
    EXPECT_EQ(UpperText("žluťoučký kůň úpěl ďábelské ódy"), "ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY");
    EXPECT_EQ(LowerText("ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY"), "žluťoučký kůň úpěl ďábelské ódy");
}

TEST(Characters, LengthAndCharAt) {
    EXPECT_EQ(TextLength("kůň"), 3u);
    EXPECT_EQ(CharAt("kůň", 2), "ů");
    EXPECT_EQ(CharAt("a\r\nb", 3), "\n");
    EXPECT_EQ(TextLength("😀"), 1u);
    EXPECT_EQ(TextLength(""), 0u);
    // Each byte that is not part of a valid sequence counts once.
    const struct {
        const char* name;
        std::string text;
        std::size_t length;
    } rows[] = {
        {"truncated two-byte sequence at the end", "a\xc4", 2},
        {"overlong encoding of slash", "\xc0\xaf", 2},
        {"surrogate half", "\xed\xa0\x80", 3},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 4},
        {"truncated four-byte sequence", "\xf0\x9f\x98", 3},
        {"lone continuation", "\x80", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextLength(row.text), row.length);
    }
}

}  // namespace
}  // namespace roz
