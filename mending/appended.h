// SPDX-License-Identifier: MIT
// The smiley and babble phrase that Kudrnej appends to a message: found at
// the end of a line in any case, so that the mending leaves them out. A
// phrase, with the smiley before it if there is one, is left out; a smiley
// alone stays, as the writer may have typed it.
//   Appended appended(vocabulary);
//   appended.At("ahoj :-/ PeACE!!") == 4
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiled.h"

namespace roz::mending {

class Appended {
public:
    explicit Appended(const CompiledVocabulary& vocabulary);

    // Where the appended phrase (and its smiley) begin in `line` (without
    // its line break), or line.size() when it ends in none.
    std::size_t At(std::string_view line) const;

private:
    std::vector<std::string> smileys_;  // lower case, each with its space
    std::vector<std::string> babble_;
    std::size_t longest_ = 0;  // of a smiley and a phrase together
};

}  // namespace roz::mending
