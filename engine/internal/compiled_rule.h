// SPDX-License-Identifier: MIT
// One rule row compiled for the search: its pattern folded (LowerText), where
// the search anchors it, and whether its replacement can change the
// characters around it. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store.h"

namespace roz::detail {

struct CompiledRule {
    std::string Fold;         // LowerText(Pattern); never empty
    std::string Replacement;  // as written
    std::string ReplacementFold;
    // The replacement is whole, valid UTF-8 and not empty: writing it changes
    // neither the characters around it nor their folded form.
    bool ContextFree = false;
    bool ByChance = false;  // Chance >= 2: first occurrence only, when its draw is 0
    // The search looks for the pattern's least common byte, Fold[Anchor],
    // together with its next least common one, Fold[Second] (the same byte
    // for a pattern of one byte), and compares the rest around them: the
    // first eight bytes through one masked word compare (Head, HeadMask), any
    // further bytes one by one.
    std::size_t Anchor = 0;
    std::size_t Second = 0;
    std::uint64_t Head = 0;
    std::uint64_t HeadMask = 0;
};

// The row `slot` (its Pattern not empty) compiled; `byChance` for a chance row
// of the forward table:
//   CompileRule({"KV", "q", 1}, false).Fold == "kv"
CompiledRule CompileRule(const Tnahrad& slot, bool byChance);

// Whole, valid UTF-8: every character is a complete sequence.
bool IsWholeUtf8(std::string_view s) noexcept;

// Some occurrence of `pattern` in some text can share a byte with an
// occurrence of `written`: one holds the other, or an end of the one is the
// other end of the other.
//   CanOverlap("yyy", "eyt") == false;  CanOverlap("e", "eyt");  CanOverlap("ab", "bc")
bool CanOverlap(std::string_view written, std::string_view pattern);

// Writing `earlier`'s replacement where its pattern was can make an
// occurrence of `later`'s pattern that shares a byte with the replacement and
// was not there before: the pattern lies inside the replacement or holds it,
// or it overlaps one end of it by bytes that differ from the pattern's
// (compared folded). Overlapping an end by the same bytes is no new
// occurrence: the same one was there, over `earlier`'s pattern.
//   MayCreate(CompileRule({"ch", "x", 1}, false), CompileRule({"x", "xxx", 1}, false))
//   MayCreate(CompileRule({"ale ", "ae ", 1}, false), CompileRule({" moc ", "", 1}, false)) ==
//   false
bool MayCreate(const CompiledRule& earlier, const CompiledRule& later);

}  // namespace roz::detail
