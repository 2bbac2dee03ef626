/*
 * Turns a difference between the model and the engine into short, readable text for a test's
 * message. Mismatch decides whether there is one: it compares failure first, then the text, then
 * the next draw, and returns an empty string when the two agree. FirstDifference finds the byte
 * where the texts part and shows both through Escaped, while the Describe functions print the
 * settings and rules of a case.
 */
#include "reference/compare.h"

#include <cstdio>
#include <sstream>

namespace roz::reference {

std::string Escaped(std::string_view text, std::size_t limit) {
    std::string out;
    for (const char c : text.substr(0, limit)) {
        // Where char is signed, a byte such as 0xC4 would be negative and print as FFFFFFC4.
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\\') {
            // Doubled, so that a backslash followed by n in the text is not read as a line break.
            out += "\\\\";
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

std::string FirstDifference(std::string_view expected, std::string_view actual) {
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    // Starts up to 40 bytes early for context: a difference at 100 shows from 60, one at 25 from
    // 0. The test also keeps the unsigned subtraction from wrapping.
    const std::size_t from = i > 40 ? i - 40 : 0;
    std::ostringstream out;
    out << "sizes " << expected.size() << " / " << actual.size() << ", first difference at byte "
        << i << "\n  expected: " << Escaped(expected.substr(from), 100)
        << "\n  actual:   " << Escaped(actual.substr(from), 100);
    return out.str();
}

std::string Describe(const TransformSettings& s) {
    std::ostringstream out;
    out << "case " << static_cast<int>(s.CaseMode) << " N " << s.RandomRange << " M "
        << s.CaseModulus << " smiley " << s.AppendSmiley << " babble " << s.AppendBabble
        << " lower-first " << s.LowerCaseFirst << " rules " << s.ReplaceCharacters << " keep-links "
        << s.KeepLinks;
    return out.str();
}

std::string Describe(const RuleTable& table, std::size_t limit) {
    // A larger table gives an empty string, not a shortened list.
    if (table.Capacity() > limit) return {};
    std::string out;
    for (const Tnahrad& rule : table) {
        out += " [" + Escaped(rule.Pattern) + " -> " + Escaped(rule.Replacement) + " / " +
               std::to_string(rule.Chance) + "]";
    }
    return out;
}

std::string Mismatch(const Outcome& model, const Outcome& engine) {
    if (model.failed != engine.failed) {
        return std::string("the model ") + (model.failed ? "failed" : "returned") +
               ", the engine " + (engine.failed ? "failed" : "returned") + "\n" +
               FirstDifference(model.text, engine.text);
    }
    if (model.text != engine.text) return FirstDifference(model.text, engine.text);
    // Equal text can hide an extra draw; the next value reveals it.
    if (!model.failed && model.next != engine.next) return "the draws differ in number";
    return {};
}

}  // namespace roz::reference
