// SPDX-License-Identifier: MIT
#include "mending/key.h"

namespace roz::mending {

// Moves words between UTF-8 bytes and code points to change their case, strip their accents or
// fold them into a lookup key. The word functions walk the bytes with DecodeAt, map each code
// point, and write it back through AppendUtf8 or as plain ASCII. A byte that does not decode comes
// through as U+FFFD, written as three bytes, so a result can be longer than its input. The accent
// table for Latin-1 holds small letters only, which is why Lower runs before BaseLetter.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For ř (0x159) the top bits give 0xC0 | 5 = 0xC5 and the low six give 0x80 | 0x19 = 0x99.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

void Append(std::string& out, char32_t c) { AppendUtf8(out, c); }

}  // namespace

char32_t LowerLetter(char32_t c) noexcept {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form; ß
    // (0xDF) lies just past the range and stays as it is.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A: pairs at even/odd code points, except 0x130..0x148 and
    // 0x179..0x17E, where the capital is odd.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // Here the odd code point is the capital, so c | 1 would leave it unchanged: 0x139 must give
    // 0x13A, and 0x13A itself.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    // The capital Ÿ is in Latin Extended-A, but its small letter is back in Latin-1, so no offset
    // or parity rule reaches it.
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    return c;
}

namespace {

char32_t Lower(char32_t c) noexcept { return LowerLetter(c); }

char32_t Upper(char32_t c) noexcept {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137) return c & ~char32_t{1};
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
    if (c >= 0x14A && c <= 0x177) return c & ~char32_t{1};
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
    return c;
}

// The ASCII letter a small letter of Latin-1 or Latin Extended-A is written
// on, or 0 when it has none (æ, þ, ...).
char BaseLetter(char32_t c) noexcept {
    if (c < 0x80) return static_cast<char>(c);
    // The \0 entries hold the place of characters without a base letter; dropping one would shift
    // every letter after it.
    static constexpr const char* kLatin1 =  // U+00E0..U+00FF
        "aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
    if (c >= 0xE0 && c <= 0xFF) return kLatin1[c - 0xE0];
    static constexpr const char* kExtendedA =  // U+0100..U+017F
        "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii\0\0jjkkklllll"
        "lllllnnnnnnnnnoooooo\0\0rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
    if (c >= 0x100 && c <= 0x17F) return kExtendedA[c - 0x100];
    return 0;
}

}  // namespace

// Needs i < text.size(), since the first byte is read unchecked. `size` stays 1 until the whole
// sequence has been verified, so a caller stepping by it moves on by one byte after a failure and
// always ends.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& size) noexcept {
    const auto b = static_cast<unsigned char>(text[i]);
    size = 1;
    if (b < 0x80) return b;
    // Lead bytes below 0xC2 are either continuation bytes or could only start an overlong two-byte
    // form, so they give 0.
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return 0xFFFD;
    // The mask keeps the lead byte's payload: for n = 2 it is 0x1F, so 0xC5 leaves 5, and a
    // following 0x99 makes 5 * 64 + 25 = 0x159, ř.
    char32_t c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (d & 0x3F);
    }
    size = n;
    return c;
}

bool IsWordLetter(char32_t c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
}

std::string LowerWord(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (std::size_t i = 0, n = 0; i < word.size(); i += n)
        Append(out, Lower(DecodeAt(word, i, n)));
    return out;
}

std::string CapitaliseWord(std::string_view word) {
    // DecodeAt must not be called on an empty word.
    if (word.empty()) return {};
    std::size_t n = 0;
    std::string out;
    Append(out, Upper(DecodeAt(word, 0, n)));
    // Only the first code point changes; the remaining bytes are copied undecoded, so inner
    // capitals survive.
    out.append(word.substr(n));
    return out;
}

std::string UpperWord(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (std::size_t i = 0, n = 0; i < word.size(); i += n)
        Append(out, Upper(DecodeAt(word, i, n)));
    return out;
}

std::string Unaccented(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (std::size_t i = 0, n = 0; i < word.size(); i += n) {
        const char32_t c = Lower(DecodeAt(word, i, n));
        const char base = BaseLetter(c);
        if (base == 0) {
            Append(out, c);
        } else {
            out += base;
        }
    }
    return out;
}

// The digraph tests look at the last letter already folded, not at the typed one, so accents and
// case are gone by then: "rzeka" and "řeka" both give "reka". Stored forms and looked-up words
// have to go through the same folding, or their keys no longer meet.
std::string WordKey(std::string_view word) {
    std::string folded;
    folded.reserve(word.size());
    for (std::size_t i = 0, n = 0; i < word.size(); i += n) {
        const char32_t c = Lower(DecodeAt(word, i, n));
        const char base = BaseLetter(c);
        if (base == 0) {
            Append(folded, c);
            continue;
        }
        switch (base) {
            case 'w':
                folded += 'v';
                break;
            case 'q':
                folded += "kv";
                break;
            case 'j':
                folded += 'y';
                break;
            case 'h':
                // sh, zh, cz, rz: the second letter of a digraph the forward
                // rows write for š, ž, č, ř goes; so does the h of th, which
                // some rows write for t and ť ("neboť j" gives "neboth y").
                if (!folded.empty() &&
                    (folded.back() == 's' || folded.back() == 'z' || folded.back() == 't')) {
                    break;
                }
                // An h after c is kept, so "ch" stays two letters in the key.
                folded += 'h';
                break;
            case 'z':
                if (!folded.empty() && (folded.back() == 'c' || folded.back() == 'r')) break;
                folded += 'z';
                break;
            default:
                folded += base;
        }
    }
    return folded;
}

}  // namespace roz::mending
