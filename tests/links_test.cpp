// SPDX-License-Identifier: MIT
// The spans KeepLinks protects, as the engine's finder and the model's own
// plain finder see them: web and e-mail addresses (the extended autolinks of
// GitHub Flavored Markdown, with ftp:// and mailto:), Czech quotation marks
// around them, and @mentions.
#include "engine/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/links.h"

namespace roz {
namespace {

// The text with each span between ⟨ and ⟩.
std::string Marked(std::string_view text, const std::vector<LinkSpan>& spans) {
    std::string out;
    // `at` is the byte just past the last span copied, so the text between spans is taken over
    // unchanged. The spans have to come in ascending order without overlap: a Begin below `at`
    // would wrap the unsigned length to a huge number and copy the whole rest of the text. For
    // "(@a)" with the span 1 to 3 this gives "(", "⟨@a⟩" and then ")".
    std::size_t at = 0;
    for (const LinkSpan& span : spans) {
        out.append(text.substr(at, span.Begin - at));
        out += "⟨";
        out.append(text.substr(span.Begin, span.End - span.Begin));
        out += "⟩";
        at = span.End;
    }
    // Without spans `at` is still 0 and the whole text is returned as it was, which is why a row
    // with no link repeats its text in the marked column. A span ending at the end of the text
    // leaves an empty remainder, which substr allows.
    out.append(text.substr(at));
    return out;
}

// Brings the model's pairs of byte offsets, end exclusive, into the engine's type, so that one
// Marked and one expected column serve both finders.
std::vector<LinkSpan> ModelSpans(std::string_view text) {
    std::vector<LinkSpan> spans;
    for (const auto& [begin, end] : reference::FindLinks(text)) spans.push_back({begin, end});
    return spans;
}

// The expected spans are written as brackets in the text, so one comparison checks their number,
// order and edges together.
struct Row {
    const char* name;
    const char* text;
    const char* marked;
};

// Two tests share these rows: one compares with the marked column, the other uses only the text
// and splits it at many places. Neighbouring rows often differ in one detail that decides the
// result: "&hl;" at the end is dropped as an entity, while "&hl=en" stays in the link.
const Row kRows[] = {
    // The extended autolinks of GitHub Flavored Markdown.
    {"www link", "www.commonmark.org", "⟨www.commonmark.org⟩"},
    {"www link with a path in a sentence", "Visit www.commonmark.org/help for more information.",
     "Visit ⟨www.commonmark.org/help⟩ for more information."},
    {"final full stop outside", "Visit www.commonmark.org.", "Visit ⟨www.commonmark.org⟩."},
    {"full stop inside the path kept", "Visit www.commonmark.org/a.b.",
     "Visit ⟨www.commonmark.org/a.b⟩."},
    {"balanced parentheses kept", "www.google.com/search?q=Markup+(business)",
     "⟨www.google.com/search?q=Markup+(business)⟩"},
    {"unbalanced closing parentheses dropped", "www.google.com/search?q=Markup+(business)))",
     "⟨www.google.com/search?q=Markup+(business)⟩))"},
    {"link in parentheses", "(www.google.com/search?q=Markup+(business))",
     "(⟨www.google.com/search?q=Markup+(business)⟩)"},
    {"opening parenthesis left open", "(www.google.com/search?q=Markup+(business)",
     "(⟨www.google.com/search?q=Markup+(business)⟩"},
    {"parentheses inside the path", "www.google.com/search?q=(business))+ok",
     "⟨www.google.com/search?q=(business))+ok⟩"},
    {"ampersand kept", "www.google.com/search?q=commonmark&hl=en",
     "⟨www.google.com/search?q=commonmark&hl=en⟩"},
    {"trailing entity dropped", "www.google.com/search?q=commonmark&hl;",
     "⟨www.google.com/search?q=commonmark⟩&hl;"},
    {"trailing asterisk, underscore and tilde dropped", "*www.a.cz/b_*~ x", "*⟨www.a.cz/b⟩_*~ x"},
    {"semicolon without an entity kept", "www.x.cz/a;", "⟨www.x.cz/a;⟩"},
    {"less-than ends the link", "www.commonmark.org/he<lp", "⟨www.commonmark.org/he⟩<lp"},
    {"http", "http://commonmark.org", "⟨http://commonmark.org⟩"},
    {"https in parentheses", "(Visit https://encrypted.google.com/search?q=Markup+(business))",
     "(Visit ⟨https://encrypted.google.com/search?q=Markup+(business)⟩)"},
    {"ftp", "ftp://ftp.cvut.cz/pub/", "⟨ftp://ftp.cvut.cz/pub/⟩"},
    {"scheme and www in capitals", "HTTPS://WWW.SEZNAM.CZ a WWW.IDNES.CZ",
     "⟨HTTPS://WWW.SEZNAM.CZ⟩ a ⟨WWW.IDNES.CZ⟩"},
    {"Czech path, trailing punctuation", "https://cs.wikipedia.org/wiki/Praha_(město)?!",
     "⟨https://cs.wikipedia.org/wiki/Praha_(město)⟩?!"},
    {"several punctuation marks in a row", "viz www.seznam.cz, www.idnes.cz!",
     "viz ⟨www.seznam.cz⟩, ⟨www.idnes.cz⟩!"},
    {"underscore in the last two segments", "www.a_b.cz http://x.y_z.cz http://a_b.x.cz",
     "www.a_b.cz http://x.y_z.cz ⟨http://a_b.x.cz⟩"},
    {"one segment after the scheme", "http://localhost:8080/ a http://x",
     "http://localhost:8080/ a http://x"},
    {"only after whitespace or a delimiter", "xwww.seznam.cz *www.a.cz _www.b.cz ~www.c.cz",
     "xwww.seznam.cz *⟨www.a.cz⟩ _⟨www.b.cz⟩ ~⟨www.c.cz⟩"},
    {"straight quote is no opener", "\"www.seznam.cz\"", "\"www.seznam.cz\""},
    // E-mail addresses.
    {"e-mail", "foo@bar.baz", "⟨foo@bar.baz⟩"},
    {"plus before the at sign only",
     "hello@mail+xyz.example isn't valid, but hello+xyz@mail.example is.",
     "hello@mail+xyz.example isn't valid, but ⟨hello+xyz@mail.example⟩ is."},
    {"final full stop outside the address", "napiš na jana.novakova@seznam.cz.",
     "napiš na ⟨jana.novakova@seznam.cz⟩."},
    {"dash and underscore in the name", "a.b-c_d@a.b", "⟨a.b-c_d@a.b⟩"},
    {"ending in a dash or an underscore", "a.b-c_d@a.b- a.b-c_d@a.b_", "a.b-c_d@a.b- a.b-c_d@a.b_"},
    {"double dot ends the domain", "jana@seznam..cz", "jana@seznam..cz"},
    {"name after a Czech letter", "žjana@seznam.cz", "ž⟨jana@seznam.cz⟩"},
    {"mailto", "mailto:foo@bar.baz", "⟨mailto:foo@bar.baz⟩"},
    {"mailto in capitals after a quote", "„MAILTO:Foo@Bar.cz“", "„⟨MAILTO:Foo@Bar.cz⟩“"},
    {"mailto without an address", "mailto:foo", "mailto:foo"},
    {"two at signs", "a@b.cz@c.cz", "⟨a@b.cz⟩@c.cz"},
    // Czech quotation marks and brackets.
    {"low and high double quotes", "„www.seznam.cz“", "„⟨www.seznam.cz⟩“"},
    {"single quotes", "‚https://x.cz/a‘", "‚⟨https://x.cz/a⟩‘"},
    {"guillemets both ways", "»www.x.cz/a« «www.y.cz»", "»⟨www.x.cz/a⟩« «⟨www.y.cz⟩»"},
    {"brackets, braces and angle brackets", "[www.x.cz] {www.y.cz} <www.z.cz>",
     "[⟨www.x.cz⟩] {⟨www.y.cz⟩} <⟨www.z.cz⟩>"},
    {"quote around an address", "„jana@seznam.cz“", "„⟨jana@seznam.cz⟩“"},
    // Mentions.
    {"mention at the start", "@jana ahoj", "⟨@jana⟩ ahoj"},
    {"mention without its final dots", "ahoj @jana.novak..", "ahoj ⟨@jana.novak⟩.."},
    {"mention in parentheses", "(@jana_n)", "(⟨@jana_n⟩)"},
    {"mention after an emoji", "😀@jana", "😀⟨@jana⟩"},
    {"no mention after a letter or digit", "x@jana č@jana 1@jana _@jana",
     "x@jana č@jana 1@jana _@jana"},
    {"mention after × (no letter)", "×@jana", "×⟨@jana⟩"},
    {"mention stops at a dash", "@jana-novak", "⟨@jana⟩-novak"},
    {"mention and an at sign after it", "@a@b", "⟨@a⟩@b"},
    // Several, touching, almost.
    {"spans in a row", "www.a.cz www.b.cz @c d@e.cz", "⟨www.a.cz⟩ ⟨www.b.cz⟩ ⟨@c⟩ ⟨d@e.cz⟩"},
    {"spans touching through a less-than", "www.a.cz<www.b.cz", "⟨www.a.cz⟩<⟨www.b.cz⟩"},
    {"address right after a mention", "@jana-novak@seznam.cz", "⟨@jana⟩⟨-novak@seznam.cz⟩"},
    {"almost links", "www www. a@b @ e-mail@ http:// @.", "www www. a@b @ e-mail@ http:// @."},
    {"empty text", "", ""},
};

// Both finders are held to the marks written by hand, not just to each other, so a mistake they
// have in common still shows.
TEST(Links, FinderTable) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Marked(row.text, FindLinks(row.text)), row.marked);
        EXPECT_EQ(Marked(row.text, ModelSpans(row.text)), row.marked) << "the model";
    }
}

TEST(Links, BytesBeforeTheStartAreContextOnly) {
    const struct {
        const char* name;
        std::string text;
        // Counted in bytes of UTF-8, not in characters: "„" takes three, so the text after it
        // starts at 3, and "ř" takes two.
        std::size_t from;
        const char* marked;
    } rows[] = {
        {"after a letter: no web link", "xwww.a.cz", 1, "xwww.a.cz"},
        {"after a space", " www.a.cz", 1, " ⟨www.a.cz⟩"},
        {"after a low quote", "„www.a.cz", 3, "„⟨www.a.cz⟩"},
        {"a name starts at the start", "a-b@c.cz", 1, "a⟨-b@c.cz⟩"},
        {"no mention after a Czech letter", "ř@jana", 2, "ř@jana"},
        {"a span before the start is not found", "www.a.cz www.b.cz", 9, "www.a.cz ⟨www.b.cz⟩"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Marked(row.text, FindLinks(row.text, row.from)), row.marked);
    }
}

TEST(Links, CutAfterTheLastCharacterNoSpanHolds) {
    const struct {
        const char* name;
        std::string text;
        std::size_t from;
        // Lies behind all the bytes of the character: in "a“b" the quote fills bytes 1 to 3, so
        // the cut is 4.
        std::size_t cut;
    } rows[] = {
        {"after the last space", "ahoj www.x", 0, 5},
        {"none", "www.seznam.cz/a(b)", 0, 0},
        {"none after the start", "a b", 2, 2},
        {"after a high quote", "a“b", 0, 4},
        {"after a guillemet", "a»b", 0, 3},
        {"after a closing bracket", "a]b>c}d", 0, 6},
        {"a quote before the start does not count", "“b", 1, 1},
        {"a line break", "x\ny", 0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LinkCut(row.text, row.from), row.cut);
    }
}

// Whatever follows a cut, the spans before it stay: the finder over the
// start and over the rest (with the start as context) gives those of the whole.
TEST(Links, SplitAtCutsGivesTheWholeTextSpans) {
    for (const Row& row : kRows) {
        const std::string text = row.text;
        const std::vector<LinkSpan> whole = FindLinks(text);
        // Each prefix stands for the text that has arrived so far, from nothing to everything,
        // including prefixes that end inside a link or inside a character of several bytes.
        for (std::size_t end = 0; end <= text.size(); ++end) {
            const std::size_t cut = LinkCut(std::string_view(text).substr(0, end));
            std::vector<LinkSpan> parts;
            // This call sees nothing past the cut, so a span that needed later bytes would come
            // out short or be lost. When the cut is 0 it gets an empty text and the next call does
            // all the work.
            FindLinks(std::string_view(text).substr(0, cut), 0, parts);
            // Appends to the same vector, which keeps the spans in text order. It takes the whole
            // text and an offset, as a substring would shift the offsets and hide the bytes in
            // front.
            FindLinks(text, cut, parts);
            ASSERT_EQ(parts, whole) << row.name << ", cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace roz
