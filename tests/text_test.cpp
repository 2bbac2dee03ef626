// SPDX-License-Identifier: MIT
#include "engine/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace roz {
namespace {

// One case of the ReplaceText table. Only `name` stays a C string, since it serves just as the
// trace label; the other four are std::string, so they can hold stray bytes and are passed and
// compared by value.
struct ReplaceRow {
    const char* name;
    std::string text, pattern, replacement, expected;
};

// Matching runs left to right over the source text only, ignoring the case of the pairs. For
// "aabb" with "ab" to "a", the match at 1 gives "a" + "a" + "b" = "aab"; looking again at the
// output would find another "ab" and give "aa". An empty pattern matches nowhere, and a pattern
// made of a stray byte must not match part of a valid character.
TEST(ReplaceText, Table) {
    const ReplaceRow rows[] = {
        {"replacement as written, rest keeps its case", "KVAK", "kv", "q", "qAK"},
        {"leftmost first, no overlap", "aaa", "aa", "b", "ba"},
        {"replacement plus next char is not rescanned", "aabb", "ab", "a", "aab"},
        {"replacement holding the pattern ends", "kvkv", "kv", "kv kv", "kv kvkv kv"},
        {"empty pattern, every", "abc", "", "x", "abc"},
        {"empty text", "", "a", "b", ""},
        {"pattern longer than text", "ab", "abc", "x", "ab"},
        {"empty replacement deletes", "xdXDxD", "xd", "", ""},
        {"accented capital matches small", "Čeština", "č", "cz", "czeština"},
        {"c is not č", "cecek", "č", "cz", "cecek"},
        {"š in both cases", "ŠKOLA škola", "š", "sh", "shKOLA shkola"},
        {"a is not á nor ä", "a á ä Á", "á", "1", "a 1 ä 1"},
        {"× and ÷ are no case pair", "× ÷", "÷", "d", "× d"},
        {"pattern at the very end", "ahoj", "oj", "oy", "ahoy"},
        {"emoji around a match survive", "😀kv😀", "KV", "q", "😀q😀"},
        {"invalid bytes are copied",
         "\xff"
         "kv\x80",
         "kv", "q",
         "\xff"
         "q\x80"},
        {"stray continuation byte does not match inside č", "č", "\x8d", "x", "č"},
        {"stray lead byte does not match the start of č", "č", "\xc4", "x", "č"},
        {"lone lead byte before a valid č",
         "\xc4"
         "č",
         "č", "c",
         "\xc4"
         "c"},
        {"stray continuation byte matches itself",
         "a\x8d"
         "b",
         "\x8d", "x", "axb"},
    };
    // The checks are EXPECT, so one failing row does not hide those after it, and the trace names
    // the row that failed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReplaceText(row.text, row.pattern, row.replacement), row.expected);
    }
}

// 26 ASCII letters and 40 accented ones make the 66 pairs. The two strings list them in the same
// order, so one comparison covers them all.
TEST(CaseMapping, AllSixtySixPairs) {
    const std::string small = "abcdefghijklmnopqrstuvwxyzáâăäąćçčďđéęëěíîĺľłńňóôőöŕřśşšţťúůűüýźżž";
    const std::string capital =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZÁÂĂÄĄĆÇČĎĐÉĘËĚÍÎĹĽŁŃŇÓÔŐÖŔŘŚŞŠŢŤÚŮŰÜÝŹŻŽ";
    // Counted in characters, because the accented letters take two bytes each and size() would
    // give 26 + 2 * 40 = 106. Without the count, a pair dropped from both strings would go
    // unnoticed.
    ASSERT_EQ(testing::CharCount(small), 66u);
    EXPECT_EQ(UpperText(small), capital);
    EXPECT_EQ(LowerText(capital), small);
    // Text already in the wanted case must stay as it is. A function that swapped the case would
    // pass the two checks above and fail here.
    EXPECT_EQ(UpperText(capital), capital);
    EXPECT_EQ(LowerText(small), small);
}

// Some of these sit where a plain offset would go wrong: × is U+00D7 and ÷ is U+00F7, 0x20 apart
// just like Á and á. Such a rule would turn one sign into the other, so the mapping has to leave
// them out.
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
    // Each row goes through both directions, since a character could be left alone by one and
    // changed by the other.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UpperText(row.text), row.text);
        EXPECT_EQ(LowerText(row.text), row.text);
    }
}

// Long texts are mapped many bytes at a time; one character alone is mapped
// byte by byte. Every two-byte sequence of the three lead bytes that hold the
// accented pairs, and those leads before ASCII and before each other, at every
// offset within a block, must map as each character does alone.
TEST(CaseMapping, LongTextMapsAsEachCharacterAlone) {
    std::vector<std::string> characters;
    // Leads 0xC3 to 0xC5 hold the accented pairs; 0xC2 and 0xC6 are their neighbours on either
    // side. Second bytes run from two ASCII values below the continuation range 0x80 to 0xBF up to
    // the leads above it, so both edges are covered. That makes 5 * 73 = 365 strings.
    for (int lead = 0xC2; lead <= 0xC6; ++lead) {
        for (int second = 0x7E; second <= 0xC6; ++second) {
            characters.push_back({static_cast<char>(lead), static_cast<char>(second)});
        }
    }
    // The filler moves the first sequence from position 0 to 32. It is a capital K so that it is
    // mapped too: it stays in the upper text and becomes k in the lower one.
    for (std::size_t offset = 0; offset < 33; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        std::string text(offset, 'K');
        std::string upper(offset, 'K');
        std::string lower(offset, 'k');
        for (const std::string& c : characters) {
            // A separator after each, so that no character joins the next.
            text += c + "|";
            // The expected text comes from the same functions, called on two bytes at a time. This
            // test therefore shows only that long and short inputs agree; that the pairs
            // themselves are right rests on AllSixtySixPairs.
            upper += UpperText(c) + "|";
            lower += LowerText(c) + "|";
        }
        EXPECT_EQ(UpperText(text), upper);
        EXPECT_EQ(LowerText(text), lower);
    }
}

// ASCII letters, accented letters and spaces alternate here within one call, as they do in
// ordinary text.
TEST(CaseMapping, CzechSentence) {
    EXPECT_EQ(UpperText("žluťoučký kůň úpěl ďábelské ódy"), "ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY");
    EXPECT_EQ(LowerText("ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY"), "žluťoučký kůň úpěl ďábelské ódy");
}

// Each byte that is not part of a valid sequence is a character of its own;
// CR and LF are a character each.
TEST(Characters, CharSizeSplitsTheText) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::size_t> sizes;
    } rows[] = {
        {"ASCII, two and three bytes", "kůň€", {1, 2, 2, 3}},
        {"CR LF is two characters", "a\r\nb", {1, 1, 1, 1}},
        {"emoji", "😀", {4}},
        {"empty", "", {}},
        {"truncated two-byte sequence at the end", "a\xc4", {1, 1}},
        {"overlong encoding of slash", "\xc0\xaf", {1, 1}},
        {"overlong three-byte form", "\xe0\x9f\xbf", {1, 1, 1}},
        {"surrogate half", "\xed\xa0\x80", {1, 1, 1}},
        {"last three-byte form before the surrogates", "\xed\x9f\xbf", {3}},
        {"above U+10FFFF", "\xf4\x90\x80\x80", {1, 1, 1, 1}},
        {"U+10FFFF itself", "\xf4\x8f\xbf\xbf", {4}},
        {"overlong four-byte form", "\xf0\x8f\xbf\xbf", {1, 1, 1, 1}},
        {"truncated four-byte sequence", "\xf0\x9f\x98", {1, 1, 1}},
        {"lone continuation", "\x80", {1}},
        {"lead byte that begins nothing", "\xf5\x80", {1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::size_t> sizes;
        // The step reads the size that the body has just pushed, so back() is never called on an
        // empty vector: for empty text the body and the step are both skipped. For "kůň€" the
        // starts are 0, 1, 3 and 5, and the loop ends at 8.
        for (std::size_t i = 0; i < row.text.size(); i += sizes.back()) {
            sizes.push_back(CharSize(row.text, i));
        }
        EXPECT_EQ(sizes, row.sizes);
    }
}

// Looking at the byte alone is not enough: 0x82 is inside a character after a fitting lead, but a
// start of its own once "x" has broken the sequence. `at` may equal the size, which counts as a
// start.
TEST(Characters, IsCharStart) {
    const struct {
        const char* name;
        std::string text;
        std::size_t at;
        bool start;
    } rows[] = {
        {"the second byte of č", "č", 1, false},
        {"after č", "čx", 2, true},
        {"the end counts as a start", "č", 2, true},
        {"a stray continuation byte", "a\x8d", 1, true},
        {"a continuation byte after a truncated sequence", "\xe2\x82x\x82", 3, true},
        {"the last byte of an emoji", "😀", 3, false},
        {"a continuation byte four bytes after its lead", "😀\x80", 4, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsCharStart(row.text.data(), row.text.size(), row.at), row.start);
    }
}

}  // namespace
}  // namespace roz
