// SPDX-License-Identifier: MIT
// A dictionary's word forms packed by WordKey for shipping (the page's data
// file): the forms grouped by key, the groups in byte order of their keys,
// each form front-coded against the one before it. No I/O: the packing takes
// unmunch's output as bytes and the forms are read back from bytes.
//
// Packed record: one byte (bit 7: the form begins a new key group; bits 0-6:
// how many leading bytes it shares with the form before, at most 127), the
// rest of the form, '\n'. Within a group the forms keep the order unmunch
// wrote them in, each spelling once, so that a mender sees the same candidates
// in the same order as over the desktop's FormIndex.
//   const std::string packed = PackForms("řešení\nŘešení/X\nJohn\n");
//   PackedForms forms(packed);
//   forms.Forms("reseni", out);  // out == {"řešení", "Řešení"}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/mender.h"

namespace roz::lexicon {

// unmunch's output (one form a line, flags after a slash dropped, empty
// lines skipped) packed as above.
std::string PackForms(std::string_view unmunch_output);

class PackedForms : public dictionary::FormSource {
public:
    // Unpacks `packed` (a few hundred milliseconds for a whole dictionary).
    // Throws roz::Error when it is not packed forms.
    explicit PackedForms(std::string_view packed);

    void Forms(std::string_view key, std::vector<std::string>& forms) const override;
    std::size_t FormCount() const noexcept { return form_count_; }
    std::size_t KeyCount() const noexcept { return groups_.size(); }

private:
    // The forms one a line; groups_[i] is where group i's first form begins.
    std::string text_;
    std::vector<std::uint32_t> groups_;
    std::size_t form_count_ = 0;
};

}  // namespace roz::lexicon
