// SPDX-License-Identifier: MIT
// The dictionary mode ("mending"): gives correct Czech back from Kudrnej's
// output, from Czech typed without háčky and čárky, and from chat as people
// write it. Each word as typed and as the reverse rows restore it brings its
// candidates (candidates.h); a noisy channel (channel.h) and a trigram model
// (language_model.h) choose among them over the line (decoder.h); capitals
// come from the same choice (capitals.h). Only the letters of words change:
// marks, numbers, links, e-mail addresses, emoticons (":D", "xD", "<3") and
// emoji pass exactly as typed, and no piece is split or joined; the smiley
// and phrase Kudrnej appends to a message are left out (appended.h).
//   Mender mender(forms, WordCounts::Builtin(), LanguageModel::Builtin(), vocabulary);
//   mender.Mend("ze jsem to pise :D") == "Že jsem to píše :D"
// A Stream mends text as it comes, a line at a time, in time linear in the
// text and memory bounded whatever its size.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/compiled.h"
#include "mending/appended.h"
#include "mending/candidates.h"
#include "mending/decoder.h"
#include "mending/form_source.h"
#include "mending/language_model.h"
#include "mending/word_counts.h"

namespace roz::mending {

class Mender {
public:
    // `vocabulary` must hold both rule tables; everything must outlive the
    // mender.
    Mender(const FormSource& forms, const WordCounts& counts, const LanguageModel& lm,
           const CompiledVocabulary& vocabulary);

    class Stream;
    // Without `rows` the reverse rows bring no reading (kudrnej's --no-replace).
    Stream Start(bool rows = true) const;
    // A stream that only counts the letters of words (Stream::Counted), as
    // a stream fed the same text would, and gives no text: cheap, as it
    // decodes nothing. Read after a line break, the counts of a State.
    Stream Counter() const;

    // The whole text at once. With `explain`, appends one line per changed word:
    //   "pise -> píše: píše (channel -0.1, context -9.2), pise (channel 0.0, context -14.0)"
    std::string Mend(std::string_view text, std::string* explain = nullptr) const;

private:
    friend class Stream;
    // The word's reading by the reverse rows, lower case; the word itself
    // when they give no single word.
    std::string RowsReadingOf(const std::string& lower) const;

    // A name's initial: the letter the most capitalised counted words begin
    // with among the candidates ("y." before a name is "J.").
    const Candidate& Initial(const std::vector<Candidate>& candidates,
                             const Candidate& chosen) const;

    // The language model's token of a mark.
    TokenId MarkId(std::string_view mark) const;

    const WordCounts& counts_;
    std::array<TokenId, 128> ascii_marks_{};                   // of the marks of one byte
    std::unordered_map<std::string, std::uint64_t> initials_;  // letter -> capitalised words
    const LanguageModel& lm_;
    CandidateFinder finder_;
    Decoder decoder_;
    Appended appended_;
    CompiledRules reverse_;
};

class Mender::Stream {
public:
    // Appends to `out` the mended text of every complete line fed so far
    // (or of a long stretch without a line break, cut between pieces).
    void Feed(std::string_view text, std::string& out, std::string* explain = nullptr);
    // Appends the rest.
    void Finish(std::string& out, std::string* explain = nullptr);

    // The longest stretch kept waiting for a line break.
    static constexpr std::size_t kLongestLine = 64 * 1024;

    // The letters of words fed so far, and those of them that carry an
    // accent: what tells text typed without accents from text with them.
    struct Counts {
        std::uint64_t letters = 0, accented = 0;
    };
    Counts Counted() const { return {letters_, accented_}; }

    // All the stream carries from one line to the next, read right after a
    // line break (nothing is waiting then): the language model's history,
    // whether a sentence starts, the counts. The memo is a cache only.
    struct State {
        History history;
        bool sentence_start = true;
        Counts counts;
        bool operator==(const State& other) const;
    };
    State Now() const;
    // Goes on as a stream that was in `state` right after a line break. So
    // a text cut right after line breaks can be mended piece by piece, each
    // piece restarted with the state at its start, and the pieces' outputs
    // are the whole's; after a blank line the state is {} bar the counts:
    //   piece.Restart(whole.Now());
    void Restart(const State& state);

    // The most words the stream remembers the candidates of (a cache: the
    // output is the same whatever its size); streams side by side share
    // the default between them, so that memory stays bounded.
    static constexpr std::size_t kMemo = 100000;
    void LimitMemo(std::size_t words) { memo_most_ = words < 1 ? 1 : words; }

private:
    friend class Mender;
    Stream(const Mender& mender, bool rows, bool counting = false)
        : mender_(&mender), rows_(rows), counting_(counting) {}

    struct Word {
        std::string rows;
        std::vector<Candidate> candidates;
    };
    const Word& Look(std::string_view typed);
    // `line` without its break, which `end` holds; `line_end` when the line
    // ends there (not cut for its length).
    void Line(std::string_view line, std::string_view end, bool line_end, std::string& out,
              std::string* explain);

    const Mender* mender_;
    bool rows_;
    bool counting_;  // only counts the letters of words
    std::string pending_;
    History history_;
    bool sentence_start_ = true;
    bool glued_ = false;  // the last stretch was cut inside a run of letters
    std::uint64_t letters_ = 0, accented_ = 0;
    std::unordered_map<std::string, Word> memo_;
    std::size_t memo_most_ = kMemo;
    Word long_;  // the last word too long for the memo
};

}  // namespace roz::mending
