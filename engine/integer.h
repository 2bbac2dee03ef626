// SPDX-License-Identifier: MIT
// Reading a number field's text as a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <string_view>

namespace roz {

// Optional leading spaces, an optional sign, then decimal digits; hexadecimal
// digits after "$", "x", "X", "0x" or "0X". Anything else, or a value outside
// the signed 32-bit range, reads as 0:
//   ReadInteger("  -12") == -12, ReadInteger("$1F") == 31, ReadInteger("4,5") == 0
std::int32_t ReadInteger(std::string_view text) noexcept;

}  // namespace roz
