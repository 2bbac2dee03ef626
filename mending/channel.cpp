// SPDX-License-Identifier: MIT
#include "mending/channel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mending/key.h"

namespace roz::mending {
namespace {

// ln of how often each kind of difference happens.
constexpr double kDropStripped = -0.05;
constexpr double kDropLossyChat = -0.7;
constexpr double kDropTyped = -2.5;
// Kudrnej writes the long vowels, ů and the háček letters out (aaa, uuu, sh,
// cz, rz): in its chat such a letter typed plain was plain.
constexpr double kDropChat = -4.0;
constexpr double kAccentChange = -6.0;
constexpr double kRewriteChat = -1.2;
constexpr double kRewrite = -6.0;
constexpr double kEdit = -6.0;  // a letter changed that no chat rewrite explains
// Unlike the costs above, this one and the next are charged once for a word, by ReadingCost, and
// not for each difference.
constexpr double kTypedInChat = -1.0;
constexpr double kRows = -3.0;

std::u32string Decode(std::string_view word) {
    std::u32string out;
    for (std::size_t i = 0, n = 0; i < word.size(); i += n) out += DecodeAt(word, i, n);
    return out;
}

bool Lossy(char32_t c) noexcept { return c == U'ě' || c == U'ť' || c == U'ň' || c == U'ď'; }

bool Accented(char32_t c) noexcept { return c >= 0xC0; }

// Levenshtein distance; words are short (the caller bounds them).
int Distance(std::string_view a, std::string_view b) {
    // One row of the table is enough: `diagonal` keeps the value of the row above, one column
    // back, which the loop has already overwritten. The distance is counted in bytes.
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

// Works in one of two ways. When the words differ in accents alone, letters are compared place by
// place: "pise" against "píše" gives other_drops = 2. Otherwise the places no longer line up, so
// letters are measured by edit distance and accents only by their number.
Differences Compare(std::string_view reading, std::string_view candidate) {
    Differences d;
    if (reading == candidate) return d;
    const std::u32string r = Decode(reading), c = Decode(candidate);
    const std::string plain_r = Unaccented(reading), plain_c = Unaccented(candidate);
    if (plain_r == plain_c && r.size() == c.size()) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (r[i] == c[i]) continue;
            // The reading's letter is tested first, so a wrong accent such as é for ě is a change
            // and not a lossy drop.
            if (Accented(r[i])) {
                ++d.accent_changes;
            } else if (Lossy(c[i])) {
                ++d.lossy_drops;
            } else {
                ++d.other_drops;
            }
        }
        return d;
    }
    // For "pishe" against "píše" the plain forms "pishe" and "pise" are 1 apart, and the two
    // accents become lossy_drops = 2.
    d.rewrites = Distance(plain_r, plain_c);
    const std::string key_r = WordKey(reading), key_c = WordKey(candidate);
    // Edits come on top of the rewrites, so a change that alters the key is paid for twice by
    // Channel.
    if (key_r != key_c) d.edits = Distance(key_r, key_c);
    int accents_r = 0;
    for (const char32_t letter : r) accents_r += Accented(letter);
    // Beside a rewrite an accent is as likely lost as the letters the rows
    // lose: "sh" is written for "š".
    for (const char32_t letter : c) {
        // Accents cancel by number, whatever the letters: 1 in the reading against 3 in the
        // candidate leaves 2 drops, 3 against 1 leaves 2 changes.
        if (!Accented(letter)) continue;
        if (accents_r > 0) {
            --accents_r;
        } else {
            ++d.lossy_drops;
        }
    }
    d.accent_changes = accents_r;
    return d;
}

double Channel(const Differences& d, const Writing& writing, bool rows) noexcept {
    // Stripped outranks chatty, and `rows` makes only the lossy letters cheaper. The two drops of
    // "pise" for "píše" cost -0.1 in a stripped line, -5 in an ordinary one and -8 in a chatty one
    // that has accents.
    const double lossy = writing.stripped         ? kDropStripped
                         : writing.chatty || rows ? kDropLossyChat
                                                  : kDropTyped;
    const double other = writing.stripped ? kDropStripped : writing.chatty ? kDropChat : kDropTyped;
    return d.lossy_drops * lossy + d.other_drops * other + d.accent_changes * kAccentChange +
           d.rewrites * (writing.chatty ? kRewriteChat : kRewrite) + d.edits * kEdit;
}

double ReadingCost(bool rows, const Writing& writing) noexcept {
    if (rows) return writing.chatty ? 0 : kRows;
    return writing.chatty ? kTypedInChat : 0;
}

bool HasAccent(std::string_view word) {
    for (const char c : word)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

ChatMark MarkOf(std::string_view word) {
    const std::string lower = LowerWord(word);
    if (lower.find('w') != std::string::npos || lower.find("cz") != std::string::npos)
        return ChatMark::kStrong;
    for (std::size_t i = 2; i < lower.size(); ++i)
        if (lower[i] == lower[i - 1] && lower[i] == lower[i - 2] &&
            static_cast<unsigned char>(lower[i]) < 0x80) {
            return ChatMark::kStrong;
        }
    // Case that changes inside the word more than once: "MoCiNkY".
    int changes = 0;
    bool previous_upper = false;
    for (std::size_t i = 0, n = 0; i < word.size(); i += n) {
        const char32_t c = DecodeAt(word, i, n);
        const bool upper = LowerLetter(c) != c;
        // The first letter has nothing before it to differ from. "Praha" changes once and passes,
        // "iPhone" changes twice and is strong.
        if (i > 0 && upper != previous_upper) ++changes;
        previous_upper = upper;
    }
    if (changes >= 2) return ChatMark::kStrong;
    // Tested last, so a strong mark in the same word wins over a weak one.
    return lower.find_first_of("qx") != std::string::npos || lower.find("sh") != std::string::npos
               ? ChatMark::kWeak
               : ChatMark::kNone;
}

}  // namespace roz::mending
