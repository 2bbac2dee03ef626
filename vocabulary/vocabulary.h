// SPDX-License-Identifier: MIT
// The built-in vocabulary as plain data: rule rows and the two phrase lists.
//
// Nothing here knows how the rows are applied; the engine appends them to its
// store in table order (forward rows, then reverse rows) and the transformations
// walk them in that order. All texts are UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace roz::vocabulary {

struct Row {
    std::string_view Pattern;      // searched for, ignoring case; never empty here
    std::string_view Replacement;  // inserted exactly as written; may be empty
    std::uint8_t Chance;           // 0 or 1: always; n >= 2: one run in n, first match only
};

inline constexpr std::size_t kForwardRowCount = 186;
inline constexpr std::size_t kReverseRowCount = 408;
inline constexpr std::size_t kBabbleCount = 41;
inline constexpr std::size_t kSmileyCount = 17;

extern const std::array<Row, kForwardRowCount> kForwardRows;
extern const std::array<Row, kReverseRowCount> kReverseRows;
extern const std::array<std::string_view, kBabbleCount> kBabble;
extern const std::array<std::string_view, kSmileyCount> kSmileys;

}  // namespace roz::vocabulary
