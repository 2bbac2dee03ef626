// SPDX-License-Identifier: MIT
#include "mending/candidates.h"

#include <algorithm>

#include "engine/transform.h"
#include "mending/key.h"

namespace roz::mending {

// Builds a short list of the words a typed word may have been and compares each with both readings
// of it. The constructor prepares two indexes: counted words by their WordKey and, when a
// vocabulary is given, the same words by the key of what the rule tables leave of them. Find seeds
// the list with the readings, looks both indexes and the dictionary up by key, cuts the list down
// and only then fills in the comparisons. Entries go through Add, which keeps one per lower-case
// word, so a word reached by several ways gathers its facts in one place.
CandidateFinder::CandidateFinder(const FormSource& forms, const WordCounts& counts,
                                 const LanguageModel& lm, const CompiledVocabulary* vocabulary)
    : forms_(forms), counts_(counts), lm_(lm) {
    by_key_.reserve(counts.Words().size());
    for (const std::string_view word : counts.Words()) by_key_[WordKey(word)].push_back(word);
    if (!vocabulary) return;
    // Every counted word between spaces on a line of its own, as it stands
    // in a sentence: no row holds a line break, so the lines stay apart.
    std::string words;
    // The whole list goes through the rules as one text, so each table is applied once. The loop
    // further down walks the same words with the same length test and takes the next line for
    // each; if the two tests differed, every later word would get another word's damage.
    for (const std::string_view word : counts.Words()) {
        if (word.size() > kLongest) continue;
        words += ' ';
        words += word;
        words += " \n";
    }
    const std::string damaged =
        ApplyRules(ApplyRules(words, vocabulary->Forward()), vocabulary->Reverse());
    std::size_t line = 0;
    for (const std::string_view word : counts.Words()) {
        if (word.size() > kLongest) continue;
        const std::size_t end = damaged.find('\n', line);
        // Fewer lines than words means the pairing has run out, so the remaining words get no
        // round trip.
        if (end == std::string::npos) break;
        std::string_view back = std::string_view(damaged).substr(line, end - line);
        line = end + 1;
        // A usable line still has the space on each side that was put there. The size test comes
        // first so that one lone space is not taken for both of them.
        if (back.size() < 2 || back.front() != ' ' || back.back() != ' ') continue;
        back = back.substr(1, back.size() - 2);
        const std::string lower = LowerWord(back);
        // A word that came back unchanged, vanished or fell apart into several words tells nothing
        // about a single damaged word.
        if (lower == word || lower.empty() || lower.find(' ') != std::string::npos) continue;
        const std::string key = WordKey(lower);
        // With an equal key the word is found through by_key_ anyway, so only damage that moves it
        // to another key is stored.
        if (key == WordKey(word)) continue;
        round_trips_[key].push_back({word, lower});
    }
}

void CandidateFinder::Add(std::vector<Candidate>& out, std::string_view lower,
                          std::string_view spelling, bool dictionary) const {
    // A second arrival of the same word can only raise what is known of it: the first dictionary
    // form brings its spelling, a later one in lower case clears it, and a later one with other
    // capitals changes nothing.
    for (Candidate& known : out) {
        if (known.lower != lower) continue;
        if (dictionary && !known.dictionary) {
            known.dictionary = true;
            known.spelling = spelling;
        } else if (dictionary && spelling.empty()) {
            known.spelling.clear();  // the dictionary has it in lower case too
        }
        return;
    }
    Candidate candidate;
    candidate.lower = lower;
    candidate.spelling = spelling;
    candidate.dictionary = dictionary;
    candidate.count = counts_.Find(lower);
    candidate.counted = candidate.count != nullptr;
    candidate.id = lm_.Find(lower);
    out.push_back(std::move(candidate));
}

std::vector<Candidate> CandidateFinder::Find(std::string_view typed, std::string_view rows) const {
    std::vector<Candidate> out;
    Add(out, typed, "", false);
    // For an overlong word the key lookups are skipped. Its `typed` differences stay zero, as it
    // would be compared with itself.
    if (typed.size() > kLongest) {
        out[0].rows = Compare(rows, typed);
        return out;
    }
    // The rows' reading must be added right after the typed word: the trimming below takes the
    // first one or two entries for the readings and never drops them.
    if (rows != typed && rows.size() <= kLongest) Add(out, rows, "", false);
    std::vector<std::string> forms;
    const std::string keys[] = {WordKey(typed), WordKey(rows)};
    for (const std::string& key : keys) {
        // The address tells the second key from the first; when both readings share a key, the
        // second lookup would only repeat the first.
        if (&key != keys && key == keys[0]) break;
        forms.clear();
        forms_.Forms(key, forms);
        for (const std::string& form : forms) {
            const std::string lower = LowerWord(form);
            Add(out, lower, lower == form ? std::string_view() : std::string_view(form), true);
        }
        const auto counted = by_key_.find(key);
        if (counted != by_key_.end())
            for (const std::string_view word : counted->second) Add(out, word, "", false);
    }
    // Words the forward rows make into the rows' reading ("best").
    std::vector<std::pair<std::size_t, std::string_view>> damaged;
    // Only the rows' key is looked up here, because the index is keyed by text that has been
    // through the reverse rows too.
    const auto trips = round_trips_.find(keys[1]);
    if (trips != round_trips_.end()) {
        for (const RoundTrip& trip : trips->second) {
            Add(out, trip.word, "", false);
            for (std::size_t i = 0; i < out.size(); ++i)
                if (out[i].lower == trip.word) damaged.emplace_back(i, trip.damaged);
        }
    }
    for (const auto& [index, form] : damaged) out[index].round_trip = true;
    if (out.size() > kMost) {
        // The readings stay; of the rest the most frequent.
        const std::size_t readings = rows != typed && rows.size() <= kLongest ? 2 : 1;
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(readings), out.end(),
                         [&](const Candidate& a, const Candidate& b) {
                             // Being in the dictionary counts as one more occurrence, so of two
                             // words with equal counts the dictionary's goes first; the stable
                             // sort leaves full ties in the order they were found.
                             return lm_.Count(a.id) + a.dictionary > lm_.Count(b.id) + b.dictionary;
                         });
        out.resize(kMost);
    }
    for (Candidate& candidate : out) {
        const std::size_t space = candidate.lower.find(' ');
        if (space != std::string::npos) {
            // The language model knows single words, so "to je" is looked up as "to" (first) and
            // "je" (id), and it is counted only if both halves are.
            const std::string_view two = candidate.lower;
            candidate.first = lm_.Find(two.substr(0, space));
            candidate.id = lm_.Find(two.substr(space + 1));
            candidate.counted =
                counts_.Find(two.substr(0, space)) && counts_.Find(two.substr(space + 1));
        }
        candidate.typed = Compare(typed, candidate.lower);
        candidate.rows = Compare(rows, candidate.lower);
        if (!candidate.round_trip) continue;
        // The rows' reading against the word's round trip; a word that is a
        // candidate anyway keeps the plain comparison where it is as close.
        candidate.round_trip = false;
        for (const auto& [index, form] : damaged) {
            if (out[index].lower != candidate.lower) continue;
            const Differences trip = Compare(rows, form);
            const Writing chat{false, true};
            if (Channel(trip, chat, true) > Channel(candidate.rows, chat, true)) {
                candidate.rows = trip;
                candidate.round_trip = true;
            }
        }
    }
    return out;
}

}  // namespace roz::mending
