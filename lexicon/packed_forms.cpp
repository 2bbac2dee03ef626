// SPDX-License-Identifier: MIT
#include "lexicon/packed_forms.h"

#include <algorithm>
#include <limits>

#include "engine/settings.h"
#include "mending/key.h"

namespace roz::lexicon {
namespace {

// Packs unmunch's output into sorted, front-coded records and looks forms up in those bytes. The
// constructor walks the records once to check them and once to note where groups and restarts
// begin; a lookup then searches the groups, rebuilding each form it probes from the nearest
// restart. Keys are not stored but computed again with WordKey, so packing and reading must use
// the same WordKey or the search order breaks.
constexpr unsigned char kNewGroup = 0x80;
constexpr std::size_t kMaxShared = 0x7F;
// Every so many records one is written whole, so that reading a form walks
// back at most this far.
constexpr std::size_t kRestartEvery = 32;

// form views unmunch's output, which must stay in place until packing ends; only the key is owned.
struct Entry {
    std::string key;
    std::string_view form;
};

}  // namespace

std::string PackForms(std::string_view unmunch_output) {
    std::vector<Entry> entries;
    entries.reserve(unmunch_output.size() / 12);
    for (std::size_t start = 0; start < unmunch_output.size();) {
        std::size_t eol = unmunch_output.find('\n', start);
        if (eol == std::string_view::npos) eol = unmunch_output.size();
        std::string_view form = unmunch_output.substr(start, eol - start);
        // Without a slash find gives npos and the whole line is kept; a line that begins with a
        // slash becomes empty and is skipped.
        form = form.substr(0, form.find('/'));
        if (!form.empty()) entries.push_back({mending::WordKey(form), form});
        start = eol + 1;
    }
    // Stable: within a key the forms stay in unmunch's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });

    std::string packed;
    packed.reserve(unmunch_output.size() / 3);
    std::string_view previous;
    std::vector<std::string_view> group;
    std::size_t records = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool starts = i == 0 || entries[i].key != entries[i - 1].key;
        if (starts) group.clear();
        const std::string_view form = entries[i].form;
        // A repeated spelling is dropped before records goes up, so it does not shift the
        // restarts.
        if (std::find(group.begin(), group.end(), form) != group.end()) continue;
        group.push_back(form);
        std::size_t shared = 0;
        // Record 0, 32, 64 and so on may share nothing. The others may share with the form before
        // even across a group boundary, as previous is not reset there.
        const std::size_t most = records++ % kRestartEvery == 0
                                     ? 0
                                     : std::min({previous.size(), form.size(), kMaxShared});
        while (shared < most && previous[shared] == form[shared]) ++shared;
        // Sharing counts bytes, not letters: Řešení after řešení in the same group shares only the
        // byte C5, so its head is 0x01 and its rest begins in the middle of a letter.
        packed += static_cast<char>((starts ? kNewGroup : 0) | shared);
        packed.append(form.substr(shared));
        packed += '\n';
        previous = form;
    }
    return packed;
}

PackedForms::PackedForms(std::string_view packed) : packed_(packed) {
    const auto bad = [] { return Error("the packed word forms are damaged"); };
    // Checked whole here, so that reading a form later needs no checks.
    std::size_t group_count = 0;
    std::size_t restart_count = 0;
    for (std::size_t at = 0; at < packed.size();) {
        const auto head = static_cast<unsigned char>(packed[at]);
        // The search starts after the head byte, because a head for 10 shared bytes within a group
        // is itself 0x0A, the same as '\n'.
        const std::size_t eol = packed.find('\n', at + 1);
        if (eol == std::string_view::npos) throw bad();
        group_count += (head & kNewGroup) != 0;
        restart_count += (head & kMaxShared) == 0;
        at = eol + 1;
    }
    // Offsets are kept in 32 bits, so larger data is refused before any offset is narrowed.
    if (packed.size() > std::numeric_limits<std::uint32_t>::max()) throw bad();
    groups_.reserve(group_count);
    restarts_.reserve(restart_count);
    std::size_t previous_size = 0;
    for (std::size_t at = 0; at < packed.size();) {
        const auto head = static_cast<unsigned char>(packed[at]);
        const std::size_t shared = head & kMaxShared;
        const std::size_t eol = packed.find('\n', at + 1);
        // A form cannot share more bytes than the one before it has. As previous_size starts at 0,
        // the first record must be whole, so restarts_ begins with offset 0, which FormAt relies
        // on.
        if (shared > previous_size || (form_count_ == 0 && !(head & kNewGroup))) throw bad();
        if (head & kNewGroup) groups_.push_back(static_cast<std::uint32_t>(at));
        if (shared == 0) restarts_.push_back(static_cast<std::uint32_t>(at));
        previous_size = shared + (eol - at - 1);
        ++form_count_;
        at = eol + 1;
    }
}

std::size_t PackedForms::Next(std::size_t at, std::string& form) const {
    const std::size_t eol = packed_.find('\n', at + 1);
    form.resize(static_cast<unsigned char>(packed_[at]) & kMaxShared);
    form.append(packed_.substr(at + 1, eol - at - 1));
    return eol + 1;
}

std::string PackedForms::FormAt(std::size_t at) const {
    // The last restart at or before `at`: with restarts at 0, 40 and 90, offset 60 is read from
    // 40.
    std::size_t from = *(std::upper_bound(restarts_.begin(), restarts_.end(), at) - 1);
    std::string form;
    while (from < at) from = Next(from, form);
    // By now form holds the record before `at`, or is empty when `at` is itself a restart.
    Next(at, form);
    return form;
}

void PackedForms::Forms(std::string_view key, std::vector<std::string>& forms) const {
    // The first group whose key is not below `key`.
    const auto group = std::partition_point(
        groups_.begin(), groups_.end(),
        [&](std::uint32_t begin) { return mending::WordKey(FormAt(begin)) < key; });
    if (group == groups_.end()) return;
    std::string form = FormAt(*group);
    if (mending::WordKey(form) != key) return;
    const std::size_t end = group + 1 == groups_.end() ? packed_.size() : *(group + 1);
    // form already holds the group's first form, and reading that record again gives the same
    // form, since its shared bytes are the form's own beginning. After each step `at` is the next
    // record's offset, so the last form is added before the loop ends.
    for (std::size_t at = Next(*group, form);; at = Next(at, form)) {
        forms.push_back(form);
        if (at >= end) break;
    }
}

}  // namespace roz::lexicon
