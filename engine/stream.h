// The two transformations over text that arrives in chunks: the output is the
// same as that of MangleText / RestoreText over all chunks joined into one text,
// while only the current line, or less (and a reusable working buffer), is held.
//
//   roz::RestoreStream restore(settings, store);
//   std::string out;
//   restore.Feed("Shkola ye\nhust", out);  // out == "škola je\n"
//   restore.Feed("aaa", out);              // nothing more yet: the line is open
//   restore.Finish(out);                   // out == "škola je\nhustá"
//
// Output comes line by line: Feed appends the output of every line completed by
// the chunk (up to its last line break) and keeps the open line for later;
// Finish rewrites what is left. Any other ASCII byte that no pattern holds
// (ignoring case) ends a stretch just as well, so a long line with such bytes
// in it (digits, '?', '-' for the built-in tables) is not held whole. A rule
// table with a pattern for every ASCII byte, line break included, makes the
// whole text one stretch: such a stream keeps everything for Finish.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"

namespace roz {

class TextStream;

// Forward run in chunks. The constructor does the draws that come before the
// text matters, in the order of a whole-text run: it reseeds the generator,
// draws for every chance row (when ReplaceCharacters is on), then for the smiley
// and for the babble phrase. The draws of the random case change then follow
// character by character as the text comes; the smiley and the phrase are
// appended, case-changed at their positions, by Finish.
//
// With the Random case mode and M = 0 no output is ever written: Feed or Finish
// throws DivisionByZero as soon as the text is known to be non-empty, and
// Finish leaves `out` unchanged when it stays empty.
//
// `store` and `generator` must outlive the stream.
class MangleStream {
public:
    MangleStream(const TransformSettings& settings, const VocabularyStore& store,
                 Generator& generator);
    ~MangleStream();
    MangleStream(MangleStream&&) noexcept;
    MangleStream& operator=(MangleStream&&) noexcept;

    void Feed(std::string_view chunk, std::string& out);
    void Finish(std::string& out);

private:
    std::unique_ptr<TextStream> impl_;
};

// Reverse run in chunks: lower-case when CaseMode is not Off, then the reverse
// rules when ReplaceCharacters is on. `store` must outlive the stream.
class RestoreStream {
public:
    RestoreStream(const TransformSettings& settings, const VocabularyStore& store);
    ~RestoreStream();
    RestoreStream(RestoreStream&&) noexcept;
    RestoreStream& operator=(RestoreStream&&) noexcept;

    void Feed(std::string_view chunk, std::string& out);
    void Finish(std::string& out);

private:
    std::unique_ptr<TextStream> impl_;
};

}  // namespace roz
