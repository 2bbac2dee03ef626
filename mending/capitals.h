// SPDX-License-Identifier: MIT
// Capitals as part of the choice: the chosen word written with the capitals
// the writer gave it where the line's case can be trusted, else with those a
// sentence start, a name's initial, the dictionary or the counts give it.
//   Spell(praha, "praha", counts, {.sentence_start = false}) == "Praha"
//   Spell(je, "JE", counts, {.typed_case = true}) == "JE"
#pragma once

#include <string>
#include <string_view>

#include "mending/candidates.h"
#include "mending/word_counts.h"

namespace roz::mending {

enum class Shape { kLower, kCapitalised, kUpper, kMixed };

// The case of a word's letters: "praha", "Praha", "PRAHA" (two letters or
// more), else mixed ("iPhone", "MoCiNkY").
Shape ShapeOf(std::string_view word);

struct Place {
    bool sentence_start = false;  // the first word of a sentence
    bool initial = false;         // a lone letter before a full stop and a word
    bool typed_case = false;      // the line's case is the writer's, not noise
    bool joined = false;          // joined by a hyphen to another word: a name
};

// `typed` as written; the result has the letters of `chosen.lower`. A word
// of a name joined by a hyphen ("debian-installer") takes no capitals from
// the dictionary or the counts; an unknown word of two to five letters
// without a vowel is an acronym ("lvm" -> "LVM").
std::string Spell(const Candidate& chosen, std::string_view typed, const WordCounts& counts,
                  const Place& place);

}  // namespace roz::mending
