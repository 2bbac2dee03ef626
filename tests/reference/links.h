// SPDX-License-Identifier: MIT
// The protected spans of a text as the model finds them: web and e-mail
// addresses and @mentions, written again from their definition (engine/links.h)
// in plain code that shares nothing with the engine's finder.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace roz::reference {

// [begin, end) byte ranges, in order:
//   FindLinks("viz www.seznam.cz. a @jana") == {{4, 17}, {21, 26}}
std::vector<std::pair<std::size_t, std::size_t>> FindLinks(std::string_view text);

}  // namespace roz::reference
