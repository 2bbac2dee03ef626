// SPDX-License-Identifier: MIT
// Where the mending finds the forms of a spelling dictionary: lexicon/ reads
// the system's, the tests give a few in memory.
//   struct Few : FormSource { void Forms(std::string_view key, ...) const override; };
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace roz::mending {

// The forms of a spelling dictionary by key (WordKey, key.h).
class FormSource {
public:
    virtual ~FormSource() = default;
    // Appends every form whose WordKey is `key`, spelt as the dictionary
    // spells it ("Praha", "řešení"); a form may come more than once.
    virtual void Forms(std::string_view key, std::vector<std::string>& forms) const = 0;
};

}  // namespace roz::mending
