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
    // Both directions: web and e-mail addresses and @mentions (links.h) pass
    // through byte for byte. The text on either side of one is rewritten as
    // if the address were a line break: no rule matches in it or across its
    // edges, and none joins the text before it with the text after it. A
    // chance row fires at its first occurrence outside addresses. The case
    // change skips their characters (Alternating goes on after one with the
    // parity it had before it, Random draws nothing for them), and so does
    // the reverse run's lower-casing. Off: every result as without it.
    bool KeepLinks = false;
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
