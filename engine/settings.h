// What a run is told and what it may raise: the settings read from the window's
// controls (or kudrnej's options) and the errors a transformation reports.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace roz {

enum class TCaseMode { Off, Alternating, Random };

// The option values a run reads. The defaults are those the window opens with.
struct TransformSettings {
    TCaseMode CaseMode = TCaseMode::Alternating;
    std::int32_t RandomRange = 4;  // N of the random case change
    std::int32_t CaseModulus = 2;  // M of the random case change
    bool ReplaceCharacters = true;
    bool AppendSmiley = true;
    bool AppendBabble = true;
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
