// SPDX-License-Identifier: MIT
#include "engine/internal/automaton.h"

#include <algorithm>

namespace roz::detail {
namespace {

std::span<const FrozenAutomaton> frozen;

}  // namespace

void Automaton::UseFrozen(std::span<const FrozenAutomaton> tables) noexcept { frozen = tables; }

std::string Automaton::Key(const std::vector<std::string_view>& patterns, std::size_t late) {
    std::string key;
    for (const std::string_view pattern : patterns) {
        key += static_cast<char>(pattern.size() & 0xFF);
        key += static_cast<char>((pattern.size() >> 8) & 0xFF);
        key += pattern;
    }
    for (int i = 0; i < 8; ++i) key += static_cast<char>((std::uint64_t{late} >> (8 * i)) & 0xFF);
    return key;
}

FrozenAutomaton Automaton::Tables() const noexcept {
    return {key_,          classOf_, rowShift_, endsFrom_,    lateFrom_,
            onlyLateFrom_, next_,    depth_,    outputBegin_, outputs_};
}

Automaton::Automaton(const std::vector<std::string_view>& patterns, std::size_t late)
    : key_(Key(patterns, late)) {
    for (const FrozenAutomaton& tables : frozen) {
        if (tables.Key != key_) continue;
        std::copy_n(tables.ClassOf, 256, classOf_);
        rowShift_ = tables.RowShift;
        endsFrom_ = tables.EndsFrom;
        lateFrom_ = tables.LateFrom;
        onlyLateFrom_ = tables.OnlyLateFrom;
        next_ = tables.Next;
        depth_ = tables.Depth;
        outputBegin_ = tables.OutputBegin;
        outputs_ = tables.Outputs;
        built_ = true;
        return;
    }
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

    // Trie of the patterns. Each state keeps its children as a list (first
    // child, next sibling, with the byte class of the edge into each) and the
    // patterns that end in it as another (first, next, in table order); the
    // root, which has the most children, also as a row (kNone: no such edge).
    // A full row for every state would double the memory the table below
    // touches at each start.
    constexpr std::size_t kMaxStates = 1u << 15;
    constexpr std::uint16_t kNone = 0xFFFF;
    constexpr std::uint32_t kEnd = 0xFFFFFFFF;
    std::vector<std::uint16_t> rootRow(width, kNone);
    std::vector<std::uint16_t> depth(1, 0);
    std::vector<std::uint16_t> firstChild(1, 0);  // 0: none (the root is no child)
    std::vector<std::uint16_t> sibling(1, 0);
    std::vector<std::uint8_t> classIn(1, 0);  // class of the edge into the state
    std::vector<std::uint32_t> firstEnd(1, kEnd);
    std::vector<std::uint32_t> lastEnd(1, kEnd);
    std::vector<std::uint32_t> nextEnd(patterns.size(), kEnd);
    const auto childOf = [&](std::size_t state, std::uint8_t cls) -> std::uint16_t {
        if (state == 0) return rootRow[cls];
        for (std::size_t v = firstChild[state]; v != 0; v = sibling[v]) {
            if (classIn[v] == cls) return static_cast<std::uint16_t>(v);
        }
        return kNone;
    };
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        std::size_t state = 0;
        for (const char c : patterns[p]) {
            const std::uint8_t cls = classOf_[static_cast<unsigned char>(c)];
            std::uint16_t next = childOf(state, cls);
            if (next == kNone) {
                const std::size_t child = depth.size();
                if (child == kMaxStates) return;  // too large: no table
                next = static_cast<std::uint16_t>(child);
                if (state == 0) rootRow[cls] = next;
                depth.push_back(static_cast<std::uint16_t>(depth[state] + 1));
                sibling.push_back(firstChild[state]);
                firstChild[state] = static_cast<std::uint16_t>(child);
                firstChild.push_back(0);
                classIn.push_back(cls);
                firstEnd.push_back(kEnd);
                lastEnd.push_back(kEnd);
            }
            state = next;
        }
        const auto pattern = static_cast<std::uint32_t>(p);
        if (firstEnd[state] == kEnd) {
            firstEnd[state] = pattern;
        } else {
            nextEnd[lastEnd[state]] = pattern;
        }
        lastEnd[state] = pattern;
    }
    const std::size_t states = depth.size();
    if (states * width > (std::size_t{1} << 19)) return;  // steps would not fit 16 bits

    // Failure links breadth first: the failure state of a child is where the
    // failure state of its parent goes by the same byte, following failure
    // links while the trie has no such edge. A state ends a pattern when it or
    // a state on its failure chain does (those are nearer the root).
    std::vector<std::uint16_t> fail(states, 0);
    // ends: 0 ends no pattern, 1 none from `late` on, 2 some from `late` on
    // and some before, 3 only patterns from `late` on.
    std::vector<std::uint8_t> ends(states, 0);
    std::vector<std::uint32_t> first(states, kEnd);  // the first pattern it ends
    std::vector<std::uint32_t> last(states, 0);      // one past the last
    for (std::size_t s = 0; s < states; ++s) {
        for (std::uint32_t p = firstEnd[s]; p != kEnd; p = nextEnd[p]) {
            first[s] = std::min(first[s], p);
            last[s] = std::max(last[s], p + 1);
        }
    }
    std::vector<std::uint16_t> order;  // breadth first
    order.reserve(states);
    order.push_back(0);
    for (std::size_t head = 0; head < order.size(); ++head) {
        const std::size_t u = order[head];
        for (std::size_t v = firstChild[u]; v != 0; v = sibling[v]) {
            std::size_t f = 0;
            if (u != 0) {
                std::size_t s = fail[u];
                while (s != 0 && childOf(s, classIn[v]) == kNone) s = fail[s];
                const std::uint16_t to = childOf(s, classIn[v]);
                f = to == kNone ? 0 : to;
            }
            fail[v] = static_cast<std::uint16_t>(f);
            first[v] = std::min(first[v], first[f]);
            last[v] = std::max(last[v], last[f]);
            ends[v] = first[v] == kEnd ? 0 : first[v] >= late ? 3 : last[v] > late ? 2 : 1;
            order.push_back(static_cast<std::uint16_t>(v));
        }
    }

    // The states that end a pattern are numbered last (the root, which ends
    // none, stays 0): first those that end no late pattern, then those that
    // end late ones among others, then those that end late ones only. A
    // state's row is its failure state's row with its own trie edges written
    // over it (the root's row: its edges, else the root).
    std::vector<std::uint16_t> number(states);
    std::uint32_t numbered = 0;
    rowShift_ = shift - 3;
    for (const int ending : {0, 1, 2, 3}) {
        if (ending == 1) endsFrom_ = numbered << rowShift_;
        if (ending == 2) lateFrom_ = numbered << rowShift_;
        if (ending == 3) onlyLateFrom_ = numbered << rowShift_;
        for (std::size_t s = 0; s < states; ++s) {
            if (ends[s] == ending) number[s] = static_cast<std::uint16_t>(numbered++);
        }
    }
    ownNext_.assign(states * width, 0);
    for (const std::size_t u : order) {
        std::uint16_t* row = ownNext_.data() + (std::size_t{number[u]} << shift);
        if (u != 0) {
            const std::uint16_t* from = ownNext_.data() + (std::size_t{number[fail[u]]} << shift);
            std::copy(from, from + width, row);
        }
        for (std::size_t v = firstChild[u]; v != 0; v = sibling[v]) {
            row[classIn[v]] = static_cast<std::uint16_t>(number[v] << rowShift_);
        }
    }

    // Each state's patterns: its own and those of its failure chain, in
    // table order.
    ownDepth_.assign(states, 0);
    std::vector<std::size_t> byNumber(states);
    for (std::size_t s = 0; s < states; ++s) {
        byNumber[number[s]] = s;
        ownDepth_[number[s]] = depth[s];
    }
    ownOutputBegin_.assign(states + 1, 0);
    for (std::size_t k = 0; k < states; ++k) {
        for (std::size_t s = byNumber[k]; s != 0; s = fail[s]) {
            for (std::uint32_t p = firstEnd[s]; p != kEnd; p = nextEnd[p]) ownOutputs_.push_back(p);
        }
        std::sort(ownOutputs_.begin() + static_cast<std::ptrdiff_t>(ownOutputBegin_[k]),
                  ownOutputs_.end());
        ownOutputBegin_[k + 1] = static_cast<std::uint32_t>(ownOutputs_.size());
    }
    next_ = ownNext_;
    depth_ = ownDepth_;
    outputBegin_ = ownOutputBegin_;
    outputs_ = ownOutputs_;
    built_ = true;
}

}  // namespace roz::detail
