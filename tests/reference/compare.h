// SPDX-License-Identifier: MIT
// How the fast engine's outcome is set against the model's, and how a
// difference is shown: shared by the differential tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"

namespace roz::reference {

// Bytes as C escapes (\n, \r, \\ and \xNN for any other byte outside printable
// ASCII), at most `limit` of them and then "...":
//   Escaped("a\nč") == "a\\n\\xC4\\x8D"
std::string Escaped(std::string_view text, std::size_t limit = 300);

// Where two texts part, with some context, instead of two whole texts:
//   "sizes 5 / 6, first difference at byte 3\n  expected: ...\n  actual:   ..."
std::string FirstDifference(std::string_view expected, std::string_view actual);

// One line naming every field of the settings, for failure messages.
std::string Describe(const TransformSettings& settings);

// The rows of a rule table as [pattern -> replacement / chance], for failure
// messages; empty for a table of more than `limit` slots.
std::string Describe(const RuleTable& table, std::size_t limit = 40);

// What a run gave: its output, or the message of the error it raised. With a
// generator, also the generator's next value after the run: as every step of
// the generator is a bijection of its state, two generators started alike give
// the same next value exactly when their runs made the same number of draws.
struct Outcome {
    std::string text;
    bool failed = false;
    std::uint32_t next = 0;
};

// Runs `run` (returning the output), catching the errors a transformation raises.
template <typename Run>
Outcome Capture(Run&& run) {
    try {
        return {run(), false, 0};
    } catch (const Error& e) {
        return {e.what(), true, 0};
    }
}

// The same, and the next value of `generator` afterwards.
template <typename Run>
Outcome Capture(Run&& run, Generator& generator) {
    Outcome outcome = Capture(run);
    outcome.next = generator.Next();
    return outcome;
}

// Empty when the engine's outcome is the model's; otherwise what differs:
// one failed and the other not, the text (FirstDifference), or the number of
// draws (compared only for runs that did not fail).
std::string Mismatch(const Outcome& model, const Outcome& engine);

}  // namespace roz::reference
