// The two transformations: MangleText (plain Czech to chat style, "Kudrnej")
// and RestoreText (back again, "Dekudrnej").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"

namespace roz {

// Forward run. In this order: reseed; the forward rules in table order (a rule
// with Chance n >= 2 draws RandomBelow(n) and on 0 replaces its first
// occurrence only); append a smiley (one draw); append a babble phrase (one
// draw); change the case of every character position of the whole text,
// appended parts included. Alternating upper-cases odd positions; Random draws
// r = RandomBelow(N) per position and lower-cases when r + 1 is a multiple of M.
// Throws DivisionByZero for Random with M = 0 on a non-empty text.
//   MangleText("ahoj svete", {Alternating, no rules, no appends}) == "AhOj sVeTe"
std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const VocabularyStore& store, Generator& generator);

// Reverse run: lower-case the whole text when CaseMode is not Off, then apply
// every reverse rule in table order when ReplaceCharacters is on. Draws nothing.
//   RestoreText("Shkola ye hustaaa") == "škola je hustá"
std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const VocabularyStore& store);

// Lower-cases when r + 1 is a whole multiple of m, in 64-bit arithmetic so that
// r = 2^31 - 1 and m = -1 are ordinary cases. Throws DivisionByZero for m = 0.
bool RandomCaseLowers(std::int32_t r, std::int32_t m);

}  // namespace roz
