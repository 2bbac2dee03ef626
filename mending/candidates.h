// SPDX-License-Identifier: MIT
// The words a typed word may have been: the forms of the dictionary and the
// counted words that share the WordKey of either reading of it (as typed,
// and as the reverse rows restored it), and both readings themselves. Each
// with what the channel needs to weigh it against either reading.
//   CandidateFinder finder(forms, counts, lm);
//   finder.Find("pise", "pise") holds "píše" and "pise"
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/compiled.h"
#include "mending/channel.h"
#include "mending/form_source.h"
#include "mending/language_model.h"
#include "mending/word_counts.h"

namespace roz::mending {

struct Candidate {
    std::string lower;        // lower case, with its diacritics
    std::string spelling;     // the dictionary's spelling when it has the word only with capitals
    bool dictionary = false;  // a form of the dictionary
    bool counted = false;     // in the word counts
    const WordCount* count = nullptr;  // its counts, when counted as one word
    TokenId id = kUnknown;             // in the language model (of the second word of two)
    TokenId first = kNoToken;          // the first of two words the rows made of one ("to je")
    Differences typed;                 // against the word as typed
    Differences rows;                  // against the reverse rows' reading
    // A counted word whose round trip (the forward rows, no chance row
    // fired, then the reverse rows) gives the rows' reading's key: "best"
    // for "nejlepší"; `rows` then compares with that round trip.
    bool round_trip = false;
};

class CandidateFinder {
public:
    // All must outlive the finder. With `vocabulary` (both rule tables) the
    // counted words' round trips are indexed too (tens of milliseconds).
    CandidateFinder(const FormSource& forms, const WordCounts& counts, const LanguageModel& lm,
                    const CompiledVocabulary* vocabulary = nullptr);

    // `typed` and `rows` in lower case. The word as typed comes first; at
    // most kMost candidates, the most frequent kept. A word longer than
    // kLongest bytes has itself alone.
    std::vector<Candidate> Find(std::string_view typed, std::string_view rows) const;

    static constexpr std::size_t kMost = 8;
    static constexpr std::size_t kLongest = 60;

private:
    void Add(std::vector<Candidate>& out, std::string_view lower, std::string_view spelling,
             bool dictionary) const;

    const FormSource& forms_;
    const WordCounts& counts_;
    const LanguageModel& lm_;
    std::unordered_map<std::string, std::vector<std::string_view>> by_key_;
    struct RoundTrip {
        std::string_view word;
        std::string damaged;
    };
    std::unordered_map<std::string, std::vector<RoundTrip>> round_trips_;  // by the damage's key
};

}  // namespace roz::mending
