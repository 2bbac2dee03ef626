// SPDX-License-Identifier: MIT
// The dictionary mode: mends each word of a reverse run's output to the
// Czech word it most likely was.
//
// Candidates for a word are the dictionary forms that share its WordKey, the
// words of the counts whose round trip (the forward rows with no chance row
// fired, then the reverse rows) gives a word of that key, and the word
// itself. The most frequent candidate wins; a changed letter the rules keep
// needs far higher counts, and a word neither source knows stays rather than
// take one; with no counts, a candidate whose round trip gives the word, then
// the word itself, then the candidate spelt most like it. A word with no
// candidate keeps its letters, and numbers, links, e-mail addresses and
// letters run together with digits stay as they are (bar an acronym the
// counts write in capitals: "iso9660" -> "ISO9660"). A word the sources do
// not know that is a known word run together with the first word of a babble
// phrase (the reverse rows take out " :-/ " with both spaces) is split again.
//
// Capitals: a sentence start; a word the dictionary knows only capitalised
// (as the dictionary spells it) or the counts show mostly capitalised or in
// capitals; an unknown word of a few letters without a vowel ("LVM"); a lone
// letter with a full stop before a word, a name's initial ("y. werich" ->
// "J. Werich"), and the letter of a section number ("D.2"); an acronym the
// dictionary has beside a lower-case word when the counts write it so often
// enough ("CD"); a known word with a Czech ending keeps its capitals
// ("Debianem"); the keys of a shortcut ("Ctrl+Alt+Tab"), function keys
// ("F1") and the modifier letters of GNU key notation ("C-x", "M-v"); the
// name of a key after the word for key ("klávesu Super"), the label after
// the word for a button ("tlačítko Použít"); a word neither source knows
// after a name or an initial (a surname); an acronym the text spells out
// ("dhcp (dynamic host configuration protocol)": "DHCP" wherever the text
// uses it, and its spelled words capitalised unless all are Czech), and so
// is a word neither source knows alone in brackets after a word ("paralelní
// port (PLIP)"). A word of a path, a host or a
// package name, of an option or a setting, of code quoted as a manual quotes it (‘ls -l’) and an
// acronym joined by a hyphen or a slash to a lower-case word stay in lower case
// ("debian-installer", "gnome-help", "vga=normal").
// An abbreviation whose round trip is another word comes back where an
// abbreviation stands (", ty. text" -> ", tj. text").
// Sentence starts follow a sentence end (not an abbreviation's full stop:
// "např."), a blank line, a line ending in a colon, a heading (a short line
// without a closing mark, a line that begins with a section number, a line
// that underlines one: "=====", the title after a heading's number), and
// begin a quotation of several words opened with „ or " (a title). Smileys and babble
// phrases appended to a line (a message) leave its end as it was before them:
// a sentence end, or a line that runs on.
//   Mender mender(forms, WordCounts::Builtin(), vocabulary);
//   mender.Mend("nerešil to s yohnem. mel pravdu") == "Neřešil to s Johnem. Měl pravdu"
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/word_counts.h"
#include "engine/compiled.h"

namespace roz::dictionary {

// The forms of a spelling dictionary by key.
class FormSource {
public:
    virtual ~FormSource() = default;
    // Appends every form whose WordKey is `key`, spelt as the dictionary
    // spells it ("Praha", "řešení"); a form may come more than once.
    virtual void Forms(std::string_view key, std::vector<std::string>& forms) const = 0;
};

class Mender {
public:
    // `vocabulary` must hold both rule tables; the round-trip index is built
    // here (tens of milliseconds). `forms` and `counts` must outlive the mender.
    Mender(const FormSource& forms, const WordCounts& counts, const CompiledVocabulary& vocabulary);

    // The mended text. With `explain`, appends one line per mended word:
    //   "nerešil -> Neřešil: neřešil 12, nerešil 0 (most frequent; sentence start)"
    std::string Mend(std::string_view text, std::string* explain = nullptr) const;

private:
    struct Choice;
    Choice Choose(std::string_view lower) const;
    // Where a word the sources do not know splits into a known word and the
    // first word of a babble phrase ("murphypeace"), else 0.
    std::size_t GlueAt(std::string_view lower) const;
    // A word the sources do not know that is a known word spelt with
    // capitals and a Czech ending ("raidu" -> "RAIDu", "debianem" ->
    // "Debianem"): the spelling, else "".
    std::string InflectedSpelling(std::string_view lower) const;
    // Where the smileys and babble phrases the forward direction appends
    // begin at the end of `line` (its size when there are none).
    std::size_t AppendedAt(std::string_view line) const;

    const FormSource& forms_;
    const WordCounts& counts_;
    CompiledRules forward_;
    CompiledRules reverse_;
    // WordKey of a damaged round trip -> the words of the counts it came from.
    struct RoundTrip {
        std::string_view word;
        std::string damaged;
    };
    std::unordered_multimap<std::string, RoundTrip> round_trips_;
    // A letter folded as the rules lose it -> the capital letter an initial
    // most likely is: the one the most capitalised words of the counts begin
    // with ("y." before a name is "J.", "v." is "V.", not "W.").
    std::unordered_map<std::string, std::string> initials_;
    // Abbreviations whose round trip is another word ("ty" -> "tj").
    std::unordered_map<std::string, std::string> damaged_abbreviations_;
    // The first words of the babble phrases as the reverse rows give them back.
    std::vector<std::string> babble_starts_;
    // The smileys and babble phrases as the reverse rows give them back,
    // lower case, longest first.
    std::vector<std::string> appended_;
    std::array<bool, 256> appended_ends_{};  // the last bytes they may end with
    std::size_t appended_tail_ = 0;          // how much of a line's end to search
};

}  // namespace roz::dictionary
