// SPDX-License-Identifier: MIT
// A transformation over text that arrives in chunks: the output is the same as
// that of MangleText / RestoreText over all chunks joined into one text, while
// only the open stretch, up to 1 MiB of it (and a reusable working buffer), is
// held.
//
//   auto restore = roz::TransformStream::Reverse(settings, vocabulary);
//   std::string out;
//   restore.Feed("Shkola ye\nhust", out);  // out == "škola je\n"
//   restore.Feed("aaa", out);              // nothing more yet: the stretch is open
//   restore.Finish(out);                   // out == "škola je\nhustá"
//
// Output comes stretch by stretch. A stretch ends at a byte the rules cannot
// act across: a line break, or any other ASCII byte that no pattern holds
// (ignoring case; digits, '?' and '-' for the built-in tables), so a long line
// is not held whole either. Feed appends the output of every stretch the chunk
// completes and keeps the open one; Finish rewrites what is left. A stretch
// that grows past 1 MiB is rewritten rule by rule as it comes instead, and
// Feed also appends the part of its output that no byte still to come can
// change (ending at a character's end); a rule table with a pattern for every
// ASCII byte, line break included, makes the whole text one such stretch.
//
// With KeepLinks the input is also held until a character that no link can
// hold (whitespace, < > ] } or a closing quote: LinkCut in links.h), so that a
// link cut by the chunks, or on a line longer than a chunk, is found as in the
// whole text; a text without any such character is kept for Finish.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace roz {

class TransformStream {
public:
    // Forward run in chunks. Does the draws that come before the text
    // matters, in the order of a whole-text run: it reseeds the generator,
    // draws for every chance row (when ReplaceCharacters is on), then for the
    // smiley and for the babble phrase. The draws of the random case change
    // then follow character by character as the text comes; the smiley and
    // the phrase are appended, case-changed at their positions, by Finish.
    //
    // With the Random case mode and M = 0 no output is ever written: Feed or
    // Finish throws DivisionByZero as soon as the text is known to be
    // non-empty, and Finish leaves `out` unchanged when it stays empty. With
    // KeepLinks the same holds for the text outside links; the links are kept
    // back until Finish, which writes them when no other character came.
    // `generator` must outlive the stream; the stream keeps what it needs of
    // `vocabulary` (every stream does).
    static TransformStream Forward(const TransformSettings& settings,
                                   const CompiledVocabulary& vocabulary, Generator& generator);

    // Reverse run in chunks: lower-case when LowerCaseFirst is on, then the
    // reverse rules when ReplaceCharacters is on. Draws nothing.
    static TransformStream Reverse(const TransformSettings& settings,
                                   const CompiledVocabulary& vocabulary);

    // The rule rows of `rules` alone, in table order: no chance row fires, no
    // case change, nothing appended, no draws. See ApplyRules.
    static TransformStream Rules(const CompiledRules& rules);

    // A forward run cut into blocks that are rewritten apart (ParallelStream,
    // parallel.h) is put together from the three pieces below: the draws
    // before the text (Open), the rules of each block (ForwardRules) and the
    // case change of each block (CaseChange). Forward is the same as
    //   Opening o = Open(settings, vocabulary, g);
    //   ForwardRules(settings, vocabulary, o.Fired) over the text, o.Ending
    //   appended, then CaseChange(settings, o.Cases, 0) over the whole.
    struct Opening {
        std::vector<std::int32_t> Fired;  // the chance rows that fired, for ForwardRules
        std::string Ending;               // the smiley and the babble phrase, as drawn
        Generator Cases;                  // the generator before the case change's first draw
    };
    // Reseeds `generator` and makes the draws Forward makes before the text.
    static Opening Open(const TransformSettings& settings, const CompiledVocabulary& vocabulary,
                        Generator& generator);

    // The forward rules alone (when ReplaceCharacters is on; with KeepLinks
    // around the links) with only the chance rows `live` firing, each at its
    // first occurrence in what this stream is fed, at its turn: no case
    // change, nothing appended, no draws. Spent tells which of `live` made
    // their one replacement.
    static TransformStream ForwardRules(const TransformSettings& settings,
                                        const CompiledVocabulary& vocabulary,
                                        std::span<const std::int32_t> live);

    // The case change of `settings.CaseMode` alone (not Off), as if the text
    // fed started at character `position` (0-based) of the output:
    // Alternating goes on with the parity of `position`; Random draws from
    // `generator`, which must stand where `position` draws of the whole run
    // would leave it (Opening::Cases skipped by `position`). No links are kept.
    static TransformStream CaseChange(const TransformSettings& settings, Generator& generator,
                                      std::uint64_t position);

    // The rows of ForwardRules' `live` that have made their replacement so
    // far; empty for every other stream.
    std::vector<std::int32_t> Spent() const;

    // Whether `byte` ends a stretch of this stream: a text fed in two parts,
    // the first ending with such a byte, gives the output of the first part
    // at once, and the second part is rewritten as if it came alone (save for
    // the chance rows spent and the case change's position).
    bool Cuts(char byte) const;

    ~TransformStream();
    TransformStream(TransformStream&&) noexcept;
    TransformStream& operator=(TransformStream&&) noexcept;

    void Feed(std::string_view chunk, std::string& out);
    void Finish(std::string& out);

private:
    class Run;
    explicit TransformStream(std::unique_ptr<Run> run);

    std::unique_ptr<Run> run_;
};

}  // namespace roz
