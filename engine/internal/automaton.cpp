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
    shift_ = 0;
    while ((1u << shift_) < classes) ++shift_;
    const std::size_t width = std::size_t{1} << shift_;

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
            const std::size_t slot = (state << shift_) | classOf_[static_cast<unsigned char>(c)];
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
            const std::size_t slot = (u << shift_) | c;
            const std::uint16_t viaFail = go[(std::size_t{fail[u]} << shift_) | c];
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

    // Each transition becomes the step: the target shifted left by one, bit 0
    // set when the target ends a pattern.
    for (std::uint16_t& step : next_) {
        step = static_cast<std::uint16_t>((unsigned{step} << 1) | (out[step].empty() ? 0u : 1u));
    }
    depth_ = std::move(depth);
    outputBegin_.assign(states + 1, 0);
    for (std::size_t s = 0; s < states; ++s) {
        outputBegin_[s + 1] = outputBegin_[s] + static_cast<std::uint32_t>(out[s].size());
        outputs_.insert(outputs_.end(), out[s].begin(), out[s].end());
    }
    built_ = true;
}

}  // namespace roz::detail
