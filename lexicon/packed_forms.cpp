// SPDX-License-Identifier: MIT
#include "lexicon/packed_forms.h"

#include <algorithm>
#include <limits>

#include "dictionary/key.h"
#include "engine/settings.h"

namespace roz::lexicon {
namespace {

constexpr unsigned char kNewGroup = 0x80;
constexpr std::size_t kMaxShared = 0x7F;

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
        form = form.substr(0, form.find('/'));
        if (!form.empty()) entries.push_back({dictionary::WordKey(form), form});
        start = eol + 1;
    }
    // Stable: within a key the forms stay in unmunch's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });

    std::string packed;
    packed.reserve(unmunch_output.size() / 3);
    std::string_view previous;
    std::vector<std::string_view> group;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool starts = i == 0 || entries[i].key != entries[i - 1].key;
        if (starts) group.clear();
        const std::string_view form = entries[i].form;
        if (std::find(group.begin(), group.end(), form) != group.end()) continue;
        group.push_back(form);
        std::size_t shared = 0;
        const std::size_t most = std::min({previous.size(), form.size(), kMaxShared});
        while (shared < most && previous[shared] == form[shared]) ++shared;
        packed += static_cast<char>((starts ? kNewGroup : 0) | shared);
        packed.append(form.substr(shared));
        packed += '\n';
        previous = form;
    }
    return packed;
}

PackedForms::PackedForms(std::string_view packed) {
    const auto bad = [] { return Error("the packed word forms are damaged"); };
    // A first pass sizes the text and the groups exactly: a whole dictionary
    // is tens of megabytes, and memory that grows by doubling, or shrinks by
    // a copy, would need half as much again at its peak.
    std::size_t text_size = 0;
    std::size_t group_count = 0;
    for (std::size_t at = 0; at < packed.size();) {
        const auto head = static_cast<unsigned char>(packed[at]);
        const std::size_t eol = packed.find('\n', at + 1);
        if (eol == std::string_view::npos) throw bad();
        text_size += (head & kMaxShared) + (eol - at - 1) + 1;
        group_count += (head & kNewGroup) != 0;
        at = eol + 1;
    }
    if (text_size > std::numeric_limits<std::uint32_t>::max()) throw bad();
    text_.reserve(text_size);
    groups_.reserve(group_count);
    std::size_t previous = 0;  // where the form before begins in text_
    for (std::size_t at = 0; at < packed.size();) {
        const auto head = static_cast<unsigned char>(packed[at++]);
        const std::size_t shared = head & kMaxShared;
        const std::size_t eol = packed.find('\n', at);
        const std::size_t begin = text_.size();
        if (shared > 0) {
            if (form_count_ == 0 || previous + shared >= begin) throw bad();
            text_.append(text_.data() + previous, shared);  // within the reserve: no move
        }
        text_.append(packed.substr(at, eol - at));
        text_ += '\n';
        if (head & kNewGroup) groups_.push_back(static_cast<std::uint32_t>(begin));
        if (groups_.empty()) throw bad();
        previous = begin;
        ++form_count_;
        at = eol + 1;
    }
}

void PackedForms::Forms(std::string_view key, std::vector<std::string>& forms) const {
    const auto form_at = [&](std::size_t begin) {
        return std::string_view(text_).substr(begin, text_.find('\n', begin) - begin);
    };
    // The first group whose key is not below `key`.
    const auto group = std::partition_point(
        groups_.begin(), groups_.end(),
        [&](std::uint32_t begin) { return dictionary::WordKey(form_at(begin)) < key; });
    if (group == groups_.end() || dictionary::WordKey(form_at(*group)) != key) return;
    const std::size_t end = group + 1 == groups_.end() ? text_.size() : *(group + 1);
    for (std::size_t begin = *group; begin < end;) {
        const std::string_view form = form_at(begin);
        forms.emplace_back(form);
        begin += form.size() + 1;
    }
}

}  // namespace roz::lexicon
