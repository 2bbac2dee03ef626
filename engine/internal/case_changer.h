// SPDX-License-Identifier: MIT
// The case change of a forward run, character by character, carried from one
// piece of text to the next. Internal to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/settings.h"

namespace roz::detail {

// Alternating upper-cases odd positions (the first is 1) and lower-cases even
// ones; Random draws r = RandomBelow(N) per position and lower-cases when r + 1
// is a multiple of M, upper-cases otherwise. A position is one character, of
// any kind: "😀ab" alternates to "😀aB". `settings.CaseMode` must not be Off.
class CaseChanger {
public:
    CaseChanger(const TransformSettings& settings, Generator& generator);

    // Appends `text`, case-changed, to `out`. Throws DivisionByZero before
    // writing anything when the modulus is 0 and `text` is not empty.
    void Apply(std::string_view text, std::string& out);

    // True when Apply fails for any text that is not empty (Random, M = 0).
    bool Fails() const noexcept { return mode_ == TCaseMode::Random && modulus_ == 0; }

private:
    void Alternate(std::string_view text, char* dst);

    TCaseMode mode_;
    std::int32_t range_;
    Generator& generator_;
    std::uint32_t modulus_ = 0;
    std::uint64_t divisor_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace roz::detail
