// SPDX-License-Identifier: MIT
#include "engine/internal/automaton.h"

#include <algorithm>

namespace roz::detail {

Automaton::Automaton(const std::vector<std::string_view>& patterns) {
    bool used[256] = {};
    std::size_t longest = 0;
    for (const std::string_view pattern : patterns) {
        for (const char c : pattern) used[static_cast<unsigned char>(c)] = true;
        longest = std::max(longest, pattern.size());
    }
    if (longest > 0xFFFF) return;  // depths are kept in 16 bits
    std::uint32_t classes = 1;
    for (int b = 0; b < 256; ++b) {
        classOf_[b] = used[b] ? static_cast<std::uint8_t>(classes++) : 0;
    }
    unsigned shift = 3;
    while ((1u << shift) < classes) ++shift;
    const std::size_t width = std::size_t{1} << shift;

    // Trie of the patterns, built in the transition table itself: kNone marks
    // a transition still missing.
    constexpr std::size_t kMaxStates = 1u << 15;
    constexpr std::uint16_t kNone = 0xFFFF;
    std::size_t bound = 1;  // states the trie can need
    for (const std::string_view pattern : patterns) bound += pattern.size();
    bound = std::min(bound, kMaxStates);
    std::vector<std::uint16_t>& go = next_;
    go.reserve(bound * width);
    go.assign(width, kNone);
    std::vector<std::vector<std::uint32_t>> out(1);
    out.reserve(bound);
    std::vector<std::uint16_t> depth(1, 0);
    depth.reserve(bound);
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        std::size_t state = 0;
        for (const char c : patterns[p]) {
            const std::size_t slot = (state << shift) | classOf_[static_cast<unsigned char>(c)];
            if (go[slot] == kNone) {
                if (out.size() == kMaxStates) {  // too large: no table
                    next_ = {};
                    return;
                }
                go[slot] = static_cast<std::uint16_t>(out.size());
                go.resize(go.size() + width, kNone);
                out.emplace_back();
                depth.push_back(static_cast<std::uint16_t>(depth[state] + 1));
            }
            state = go[slot];
        }
        out[state].push_back(static_cast<std::uint32_t>(p));
    }
    const std::size_t states = out.size();

    // Failure links breadth first, completing the transitions into a DFA and
    // merging each state's outputs with those of its failure state (whose
    // row is complete by then: it is nearer the root).
    std::vector<std::uint16_t> fail(states, 0);
    std::vector<std::uint16_t> queue;
    queue.reserve(states);
    for (std::size_t c = 0; c < width; ++c) {
        if (go[c] == kNone) {
            go[c] = 0;
        } else {
            queue.push_back(go[c]);
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::size_t u = queue[head];
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t slot = (u << shift) | c;
            const std::uint16_t viaFail = go[(std::size_t{fail[u]} << shift) | c];
            if (go[slot] == kNone) {
                go[slot] = viaFail;
                continue;
            }
            const std::uint16_t v = go[slot];
            fail[v] = viaFail;
            out[v].insert(out[v].end(), out[viaFail].begin(), out[viaFail].end());
            queue.push_back(v);
        }
    }

    // The states that end a pattern are numbered last (the root, which ends
    // none, stays 0), and each transition becomes the step of its target.
    if (states * width > (std::size_t{1} << 19)) {  // steps would not fit 16 bits
        next_ = {};
        return;
    }
    std::vector<std::uint16_t> number(states);
    std::uint32_t numbered = 0;
    for (const bool ends : {false, true}) {
        for (std::size_t s = 0; s < states; ++s) {
            if (out[s].empty() != ends) number[s] = static_cast<std::uint16_t>(numbered++);
        }
    }
    rowShift_ = shift - 3;
    std::uint32_t ending = 0;
    for (std::size_t s = 0; s < states; ++s) ending += out[s].empty() ? 0u : 1u;
    endsFrom_ = static_cast<std::uint32_t>(states - ending) << rowShift_;
    std::vector<std::uint16_t> table(next_.size());
    depth_.assign(states, 0);
    for (std::size_t s = 0; s < states; ++s) {
        const std::size_t row = std::size_t{number[s]} << shift;
        for (std::size_t c = 0; c < width; ++c) {
            table[row | c] =
                static_cast<std::uint16_t>(number[next_[(s << shift) | c]] << rowShift_);
        }
        depth_[number[s]] = depth[s];
    }
    next_ = std::move(table);
    outputBegin_.assign(states + 1, 0);
    std::vector<std::size_t> byNumber(states);
    for (std::size_t s = 0; s < states; ++s) byNumber[number[s]] = s;
    for (std::size_t k = 0; k < states; ++k) {
        const std::vector<std::uint32_t>& ends = out[byNumber[k]];
        outputBegin_[k + 1] = outputBegin_[k] + static_cast<std::uint32_t>(ends.size());
        outputs_.insert(outputs_.end(), ends.begin(), ends.end());
    }
    built_ = true;
}

}  // namespace roz::detail
