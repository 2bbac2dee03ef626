// SPDX-License-Identifier: MIT
// What a run is told and what it may raise: its direction, the settings read
// from the window's controls (or kudrnej's options) and the errors a
// transformation reports.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace roz {

enum class Direction {
    Forward,  // plain Czech to chat style: MangleText, "Kudrnej"
    Reverse,  // back to plain Czech: RestoreText, "Dekudrnej"
};

enum class TCaseMode { Off, Alternating, Random };

// The option values a run reads. The defaults are those the window opens with.
struct TransformSettings {
    // Forward run only: the case change and the appended parts.
    TCaseMode CaseMode = TCaseMode::Alternating;
    std::int32_t RandomRange = 4;  // N of the random case change
    std::int32_t CaseModulus = 2;  // M of the random case change
    bool AppendSmiley = true;
    bool AppendBabble = true;
    // Reverse run only: lower-case the whole text before the rules (the case
    // box checked on the reverse tab; kudrnej -r unless --case=off).
    bool LowerCaseFirst = true;
    // Both directions: run the rule table.
    bool ReplaceCharacters = true;
};

// Base of the errors a transformation raises; what() is the message shown to the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Random case change with a modulus of 0.
class DivisionByZero : public Error {
public:
    DivisionByZero() : Error("Division by zero") {}
};

}  // namespace roz
