// SPDX-License-Identifier: MIT
// The noisy channel: how likely the writer typed a reading of a word when
// they meant a candidate, as a natural logarithm. Leaving out háčky and
// čárky is cheap where the writer types none, the letters the reverse rows
// lose (ě ť ň ď) are cheap in chat, and a chat rewrite (w for v, y for
// j, sh for š, aaa for á) is likely only where the line shows chat marks.
//   Differences d = Compare("pise", "píše");   // two accents left out
//   Channel(d, {.stripped = true}) > Channel(d, {.stripped = false})
#pragma once

#include <string_view>

namespace roz::mending {

// What a reading lacks or has otherwise than a candidate.
struct Differences {
    int lossy_drops = 0;     // ě ť ň ď typed without the accent
    int other_drops = 0;     // any other accent left out
    int accent_changes = 0;  // an accent typed that the candidate has not, or another
    int rewrites = 0;        // letters changed, added or left out, accents aside
    int edits = 0;           // of them, those that are no chat rewrite (WordKey differs)
};

// How the line the word stands in was written.
struct Writing {
    bool stripped = false;  // no accents at all: the writer types none
    bool chatty = false;    // chat marks: mixed case, w, x, q, sh, cz, tripled letters
};

// `reading` and `candidate` in lower case.
Differences Compare(std::string_view reading, std::string_view candidate);

// ln P(reading | candidate). The reverse rows' reading (`rows`) lacks the
// letters they lose wherever the writer typed them; an accent it has that
// the candidate lacks is as dear as one typed (Kudrnej wrote it out:
// "podaaa" is "podá").
double Channel(const Differences& differences, const Writing& writing, bool rows = false) noexcept;

// What a reading costs beyond its differences when the reverse rows change
// the word: in chat the rows' reading is the likelier one (Kudrnej wrote
// the word), elsewhere the word as typed ("taxikem", not "tachikem").
double ReadingCost(bool rows, const Writing& writing) noexcept;

// The chat mark a word (as typed, with its case) shows: strong, mixed case,
// a tripled letter, cz or w; weak, x, q or sh alone, which foreign and
// some Czech words have as well ("box", "shoda", "quiz").
//   MarkOf("shell") == ChatMark::kWeak; MarkOf("wiz") == ChatMark::kStrong
enum class ChatMark { kNone, kWeak, kStrong };
ChatMark MarkOf(std::string_view word);

// True for a word that shows a chat mark (unless `strong`, a weak one too).
inline bool HasChatMark(std::string_view word, bool strong = false) {
    const ChatMark mark = MarkOf(word);
    return strong ? mark == ChatMark::kStrong : mark != ChatMark::kNone;
}

// True when `word` has a letter with an accent.
bool HasAccent(std::string_view word);

}  // namespace roz::mending
