// The straightforward transformations, kept as the model the fast engine is
// checked against: one whole-text pass per rule slot, each pass re-folding and
// re-copying the whole text, exactly as the transformations are written.
// Only tests link this; it is slow on purpose and must stay simple, and it
// shares no code with what it checks beyond the case mapping and the
// segmentation into characters (which fuzz_text checks on their own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"

namespace roz::reference {

enum class ReplaceMode { Every, FirstOnly };

// Leftmost non-overlapping occurrences of `pattern` (ignoring case) that cover
// whole characters, replaced by `replacement` as written; FirstOnly replaces
// the first occurrence alone. `replaced` (when given) tells whether any was:
//   ReplaceText("aabb", "ab", "a") == "aab"
std::string ReplaceText(std::string_view text, std::string_view pattern,
                        std::string_view replacement, ReplaceMode mode = ReplaceMode::Every,
                        bool* replaced = nullptr);

// The random case change lower-cases a position when r + 1 is a whole multiple
// of m, in 64-bit arithmetic so that r = 2^31 - 1 and m = -1 are ordinary
// cases. Throws DivisionByZero for m = 0.
bool RandomCaseLowers(std::int32_t r, std::int32_t m);

// Reseed; every forward slot in table order (Chance >= 2 draws, fires on 0 and
// then replaces the first occurrence only); smiley; babble; case change of every
// character position. Throws DivisionByZero like roz::MangleText. With
// KeepLinks the text is cut at its links (reference/links.h): each piece
// between them is rewritten as a text of its own, the links are copied, and
// the case change counts and draws for the pieces' characters only.
std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const VocabularyStore& store, Generator& generator);

// Lower-case when LowerCaseFirst is on, then every reverse slot in table order;
// with KeepLinks each piece between the links on its own, the links copied.
std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const VocabularyStore& store);

// Every slot of `table` in table order, replacing every occurrence; a forward
// table's chance rows (Chance >= 2) are left out, as if none fired.
std::string ApplyRules(std::string_view text, const RuleTable& table, Direction direction);

}  // namespace roz::reference
