// SPDX-License-Identifier: MIT
// A dictionary's word forms packed by WordKey for shipping (the page's data
// file): the forms grouped by key, the groups in byte order of their keys,
// each form front-coded against the one before it, every 32nd form whole. No
// I/O: the packing takes unmunch's output as bytes, and the forms are read
// from those bytes where they lie (a buffer or a mapped file), a key found by
// binary search over the groups, without unpacking the whole.
//
// Packed record: one byte (bit 7: the form begins a new key group; bits 0-6:
// how many leading bytes it shares with the form before, at most 127), the
// rest of the form, '\n'. A form written whole (0 shared) is a restart:
// reading a form starts at the restart before it. Within a group the forms keep the order unmunch
// wrote them in, each spelling once, so that a mender sees the same candidates
// in the same order as over the desktop's FormIndex.
//   const std::string packed = PackForms("řešení\nŘešení/X\nJohn\n");
//   PackedForms forms(packed);  // views `packed`
//   forms.Forms("reseni", out);  // out == {"řešení", "Řešení"}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mending/form_source.h"

namespace roz::lexicon {

// unmunch's output (one form a line, flags after a slash dropped, empty
// lines skipped) packed as above.
std::string PackForms(std::string_view unmunch_output);

class PackedForms : public mending::FormSource {
public:
    // Views `packed`, which must outlive it; indexes its groups and restarts
    // (a hundred milliseconds for a whole dictionary). Throws roz::Error when
    // it is not packed forms.
    explicit PackedForms(std::string_view packed);

    void Forms(std::string_view key, std::vector<std::string>& forms) const override;
    std::size_t FormCount() const noexcept { return form_count_; }
    std::size_t KeyCount() const noexcept { return groups_.size(); }

private:
    // Reads the record at `at` into `form`, which holds the form before it;
    // the next record's offset.
    std::size_t Next(std::size_t at, std::string& form) const;
    std::string FormAt(std::size_t at) const;

    std::string_view packed_;
    std::vector<std::uint32_t> groups_;    // where each group's first record begins
    std::vector<std::uint32_t> restarts_;  // where each whole form begins
    std::size_t form_count_ = 0;
};

}  // namespace roz::lexicon
