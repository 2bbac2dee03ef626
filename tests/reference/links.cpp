// SPDX-License-Identifier: MIT
#include "reference/links.h"

#include <algorithm>
#include <string>

#include "engine/text.h"

namespace roz::reference {
namespace {

// Plain range tests, so the answer does not hang on the C locale, and a byte of a multi-byte
// character is never alphanumeric whether char is signed or not.
bool Alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool Whitespace(char c) { return OneOf(c, std::string_view(" \t\n\v\f\r")); }
bool EmailNameChar(char c) { return Alnum(c) || OneOf(c, ".+-_"); }
bool DomainChar(char c) { return Alnum(c) || OneOf(c, "_-"); }

// Changes ASCII letters only and byte for byte, so the copy is as long as `s` and offsets found in
// one hold in the other.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Which bytes of `text` start a character, by the segmentation into
// characters that the whole system shares.
std::vector<bool> CharStarts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    // Byte 0 is marked in any non-empty text; CharBefore relies on that to stop its walk back.
    for (std::size_t i = 0; i < text.size(); i += CharSize(text, i)) starts[i] = true;
    return starts;
}

// The character that ends right before byte i; empty at the start.
std::string_view CharBefore(std::string_view text, const std::vector<bool>& starts, std::size_t i) {
    // An empty view stands for the start of the text: WebMayFollow accepts it, and WordChar says
    // false.
    if (i == 0) return {};
    std::size_t start = i - 1;
    while (!starts[start]) --start;
    return text.substr(start, i - start);
}

// A letter, digit or _: ASCII, or a letter of U+00C0..U+024F (not × or ÷)
// or of U+0370..U+04FF.
bool WordChar(std::string_view ch) {
    if (ch.size() == 1) return Alnum(ch[0]) || ch[0] == '_';
    if (ch.size() != 2) return false;
    const auto a = static_cast<unsigned char>(ch[0]);
    const auto b = static_cast<unsigned char>(ch[1]);
    if (a < 0xC2 || a > 0xDF || b < 0x80 || b > 0xBF) return false;
    // Decodes two-byte UTF-8: "č" is C4 8D, so 4 * 64 + 13 = 269 = U+010D, a letter. Longer
    // characters were turned down above by their size.
    const unsigned cp = (a - 0xC0u) * 64u + (b - 0x80u);
    if (cp == 0xD7 || cp == 0xF7) return false;
    return (cp >= 0xC0 && cp <= 0x24F) || (cp >= 0x370 && cp <= 0x4FF);
}

bool WebMayFollow(std::string_view ch) {
    if (ch.empty()) return true;
    if (ch.size() == 1) return Whitespace(ch[0]) || OneOf(ch[0], "*_~([{<");
    return ch == "„" || ch == "‚" || ch == "»" || ch == "«";
}

// The domain at the start of `s`: its segments (letters, digits, _ and -
// between single dots).
std::vector<std::string> DomainSegments(std::string_view s) {
    std::size_t run = 0;
    while (run < s.size() && (DomainChar(s[run]) || s[run] == '.')) ++run;
    std::vector<std::string> segments;
    std::string segment;
    for (const char c : s.substr(0, run)) {
        if (c != '.') {
            segment += c;
            continue;
        }
        // A leading dot or a second dot in a row ends the domain; `segment` is then empty, so
        // nothing more is added below. A single trailing dot is dropped too: "a.cz." gives a and
        // cz.
        if (segment.empty()) break;
        segments.push_back(segment);
        segment.clear();
    }
    if (!segment.empty()) segments.push_back(segment);
    return segments;
}

// The bytes the segments take in the text, with one dot between neighbours: www, seznam and cz
// give 3 + 6 + 2 + 2 = 13. The empty case is set apart because size() - 1 would wrap around.
std::size_t Length(const std::vector<std::string>& segments) {
    std::size_t n = segments.empty() ? 0 : segments.size() - 1;
    for (const auto& s : segments) n += s.size();
    return n;
}

// The e-mail address "name@domain" at the start of `s`: its length, or 0.
std::size_t Email(std::string_view s) {
    std::size_t at = 0;
    while (at < s.size() && EmailNameChar(s[at])) ++at;
    if (at == 0 || at == s.size() || s[at] != '@') return 0;
    const auto segments = DomainSegments(s.substr(at + 1));
    if (segments.size() < 2) return 0;
    const char last = segments.back().back();
    if (last == '-' || last == '_') return 0;
    return at + 1 + Length(segments);
}

// The web address at the start of `s`: its length, or 0.
std::size_t Web(std::string_view s) {
    const std::string lower = Lower(s.substr(0, 8));
    std::size_t host = std::string::npos;
    for (const std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (lower.starts_with(scheme)) host = scheme.size();
    }
    if (lower.starts_with("www.")) host = 0;
    if (host == std::string::npos) return 0;
    const auto segments = DomainSegments(s.substr(host));
    if (segments.size() < 2) return 0;
    // Only the last two segments must be free of _; earlier ones may hold it.
    for (std::size_t k = segments.size() - 2; k < segments.size(); ++k) {
        if (segments[k].find('_') != std::string::npos) return 0;
    }
    std::string link(s.substr(0, host + Length(segments)));
    // Whatever follows the domain is taken up to a stop, with no slash needed. Closing punctuation
    // comes along too and is cut off by the loop below.
    for (std::size_t i = link.size(); i < s.size(); ++i) {
        const std::string_view rest = s.substr(i);
        if (Whitespace(s[i]) || OneOf(s[i], "<>]}") || rest.starts_with("“") ||
            rest.starts_with("‘") || rest.starts_with("«") || rest.starts_with("»")) {
            break;
        }
        link += s[i];
    }
    while (!link.empty()) {
        const char last = link.back();
        if (OneOf(last, "?!.,:*_~")) {
            link.pop_back();
        } else if (last == ')' && std::count(link.begin(), link.end(), ')') >
                                      std::count(link.begin(), link.end(), '(')) {
            link.pop_back();
        } else if (last == ';') {
            // An entity: & and letters or digits up to the ;.
            const std::size_t amp = link.rfind('&');
            if (amp == std::string::npos || amp + 2 >= link.size() ||
                !std::all_of(link.begin() + static_cast<std::ptrdiff_t>(amp) + 1, link.end() - 1,
                             Alnum)) {
                break;
            }
            link.erase(amp);
        } else {
            break;
        }
    }
    // The link was only extended byte by byte and cut at its end, so it is still a prefix of `s`
    // and its size is the span's length.
    return link.size();
}

// The mention at the start of `s` (which begins with @): its length, or 0.
std::size_t Mention(std::string_view s) {
    std::size_t end = 1;
    while (end < s.size() && (Alnum(s[end]) || s[end] == '_' || s[end] == '.')) ++end;
    while (end > 1 && s[end - 1] == '.') --end;
    return end > 1 ? end : 0;
}

}  // namespace

// Walks the text once from the left, trying at each byte a web address, then mailto:, then a bare
// e-mail address, then a mention; the first with a length wins. The search resumes at the end of a
// span, so spans come out ordered and never overlap.
std::vector<std::pair<std::size_t, std::size_t>> FindLinks(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t after = 0;  // the end of the last span
    const std::vector<bool> starts = CharStarts(text);
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        const std::string_view before = CharBefore(text, starts, i);
        std::size_t length = 0;
        if (WebMayFollow(before)) {
            length = Web(rest);
            if (length == 0 && Lower(rest.substr(0, 7)) == "mailto:") {
                const std::size_t email = Email(rest.substr(7));
                if (email > 0) length = 7 + email;
            }
        }
        if (length == 0 && (i == after || !EmailNameChar(text[i - 1]))) length = Email(rest);
        if (length == 0 && rest[0] == '@' && !WordChar(before)) length = Mention(rest);
        if (length == 0) {
            ++i;
            continue;
        }
        spans.emplace_back(i, i + length);
        i += length;
        after = i;
    }
    return spans;
}

}  // namespace roz::reference
