// SPDX-License-Identifier: MIT
#include "mending/capitals.h"

#include "mending/key.h"

namespace roz::mending {
namespace {

// Decides the capitals of a chosen word. ShapeOf classifies the case as typed, and Spell tries its
// sources in order of precedence, returning at the first that settles it: the writer's own case,
// the word's place, the acronym test, the dictionary's spelling, the counted texts and last the
// sentence start. Moving a rule therefore changes which source wins.
bool IsAcronym(std::string_view lower) {
    if (lower.size() < 2 || lower.size() > 5) return false;
    for (const char c : lower)
        if (static_cast<unsigned char>(c) >= 0x80 ||
            std::string_view("aeiouy").find(c) != std::string_view::npos)
            return false;
    return true;
}

}  // namespace

Shape ShapeOf(std::string_view word) {
    std::size_t letters = 0, upper_rest = 0;
    bool first_upper = false;
    for (std::size_t i = 0, n = 0; i < word.size(); i += n) {
        const char32_t c = DecodeAt(word, i, n);
        const bool upper = LowerLetter(c) != c;
        if (letters++ == 0) {
            first_upper = upper;
        } else {
            upper_rest += upper;
        }
    }
    // An empty word ends here as lower. A single capital has nothing after it, so it is
    // capitalised and not upper.
    if (!first_upper && upper_rest == 0) return Shape::kLower;
    if (first_upper && upper_rest == 0) return Shape::kCapitalised;
    // The first letter is not in upper_rest, hence the one added: "PRAHA" has 5 letters and 4 + 1
    // capitals. A digit is no capital, so "MP3" gives 1 + 1 against 3 and is mixed.
    if (first_upper && upper_rest + 1 == letters) return Shape::kUpper;
    return Shape::kMixed;
}

std::string Spell(const Candidate& chosen, std::string_view typed, const WordCounts& counts,
                  const Place& place) {
    const std::string& lower = chosen.lower;
    if (place.typed_case) {
        switch (ShapeOf(typed)) {
            case Shape::kCapitalised:
                return CapitaliseWord(chosen.spelling.empty() ? lower : chosen.spelling);
            case Shape::kUpper:
                return UpperWord(lower);
            case Shape::kMixed:
                // A mixed pattern fits only the letters it was typed on; when another word was
                // chosen, the rules below decide, as they do for a word typed in lower case.
                if (LowerWord(typed) == lower) return std::string(typed);
                break;
            case Shape::kLower:
                break;
        }
    }
    if (place.initial) return UpperWord(lower);
    if (place.joined) return place.sentence_start ? CapitaliseWord(lower) : lower;
    if (!chosen.dictionary && !chosen.counted && IsAcronym(lower)) return UpperWord(lower);
    const WordCount* count = chosen.count ? chosen.count : counts.Find(lower);
    const bool mostly_lower = count && count->lower > count->capitalised + count->upper;
    // Stays 0 without counts, so the `written >= 3` tests below also keep a null `count` from
    // being read.
    const std::uint64_t written =
        count ? std::uint64_t{count->lower} + count->capitalised + count->upper : 0;
    std::size_t first = 0;
    DecodeAt(lower, 0, first);
    // Needs more than half of at least three occurrences in capitals, and more than one letter.
    // Counts of 1 lower, 1 capitalised and 3 upper give 3 * 2 = 6 > 5, so the word is shouted.
    const bool shouted =
        written >= 3 && !mostly_lower && first < lower.size() && count->upper * 2 > written;
    if (!chosen.spelling.empty() && !mostly_lower) {
        // The texts' capitals beat the dictionary's other case ("Mb" -> "MB").
        if (shouted) return UpperWord(lower);
        return place.sentence_start ? CapitaliseWord(chosen.spelling) : chosen.spelling;
    }
    // A word the dictionary has in lower case is not shouted ("pravda").
    const bool lower_form = chosen.dictionary && chosen.spelling.empty();
    if (shouted && !lower_form) return UpperWord(lower);
    // The same majority for a leading capital: 2 capitalised of 3 pass (4 > 3), 2 of 4 do not (4 >
    // 4).
    if (written >= 3 && !mostly_lower && first < lower.size() && count->capitalised * 2 > written)
        return CapitaliseWord(lower);
    if (place.sentence_start) return CapitaliseWord(lower);
    return lower;
}

}  // namespace roz::mending
