// SPDX-License-Identifier: MIT
// The characters of a text as the case change counts them, for the position
// each block's case change starts from. Internal to the engine.
#pragma once

#include <cstdint>
#include <string_view>

namespace roz::detail {

// A valid UTF-8 sequence is one character, any other byte one of its own
// (CharSize):
//   CountChars("kůň\xff") == 4
std::uint64_t CountChars(std::string_view text);

}  // namespace roz::detail
