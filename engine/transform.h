// SPDX-License-Identifier: MIT
// The transformations over a whole text: MangleText (plain Czech to chat style,
// "Kudrnej"), RestoreText (back again, "Dekudrnej") and ApplyRules (the rule
// rows alone). Each is a TransformStream (stream.h) fed the text in one chunk.
#pragma once

#include <string>
#include <string_view>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"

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
                       const CompiledVocabulary& vocabulary, Generator& generator);

// Reverse run: lower-case the whole text when LowerCaseFirst is on, then apply
// every reverse rule in table order when ReplaceCharacters is on. Draws nothing.
//   RestoreText("Shkola ye hustaaa", {}) == "škola je hustá"
std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const CompiledVocabulary& vocabulary);

// The rule rows of `rules` alone over `text`, in table order, every row
// replacing every occurrence: no chance row of a forward table fires, nothing
// is lower-cased, case-changed or appended, and nothing is drawn.
//   ApplyRules("Kvak, vole", vocabulary.Forward()) == "qak, wole"
//   ApplyRules("SHKOLA ye", vocabulary.Reverse()) == "šKOLA je"
std::string ApplyRules(std::string_view text, const CompiledRules& rules);

}  // namespace roz
