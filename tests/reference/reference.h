// The straightforward transformations, kept as the model the fast engine is
// checked against: one whole-text pass per rule slot, each pass re-folding and
// re-copying the whole text, exactly as the transformations are written.
// Only tests link this; it is slow on purpose and must stay simple.
#pragma once

#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/store.h"
#include "engine/text.h"
#include "engine/transform.h"

namespace roz::reference {

// Leftmost non-overlapping occurrences of `pattern` (ignoring case) that cover
// whole characters, replaced by `replacement` as written:
//   ReplaceText("aabb", "ab", "a") == "aab"
std::string ReplaceText(std::string_view text, std::string_view pattern,
                        std::string_view replacement, ReplaceMode mode = ReplaceMode::Every);

// Reseed; every forward slot in table order (Chance >= 2 draws, fires on 0 and
// then replaces the first occurrence only); smiley; babble; case change of every
// character position. Throws DivisionByZero like roz::MangleText.
std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const VocabularyStore& store, Generator& generator);

// Lower-case when CaseMode is not Off, then every reverse slot in table order.
std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const VocabularyStore& store);

}  // namespace roz::reference
