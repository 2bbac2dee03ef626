// SPDX-License-Identifier: MIT
// A multi-pattern automaton over folded text: one walk over the bytes tells
// after each byte which patterns end there. Internal to the engine.
//
//   Automaton a({"KV", "V"});  // walking "KVA" from state 0, step = a.Step(state, c)
//   and state = step >> 1 for each byte c: only the step after 'V' has bit 0
//   set, and that state's outputs are {0, 1}: both patterns end there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace roz::detail {

class Automaton {
public:
    // No table: Built() is false.
    Automaton() = default;
    // The automaton of `patterns` (none empty), pattern k reported as output k.
    // Too many trie states (2^15 and more) leave it without a table.
    explicit Automaton(const std::vector<std::string_view>& patterns);

    bool Built() const noexcept { return built_; }

    // States are numbers below 2^15, the root 0. Step gives the next state
    // shifted left by one, with bit 0 set when that state ends at least one
    // pattern.
    std::uint16_t Step(std::uint16_t state, char byte) const noexcept {
        return next_[(static_cast<std::size_t>(state) << shift_) |
                     classOf_[static_cast<unsigned char>(byte)]];
    }
    // The same through a cursor that keeps the table in registers for a loop.
    struct Walker {
        const std::uint16_t* next;
        const std::uint8_t* classOf;
        unsigned shift;
        // The state as a full word, which spares the loop a zero extension.
        std::uint32_t Step(std::uint32_t state, char byte) const noexcept {
            return next[(static_cast<std::size_t>(state) << shift) |
                        classOf[static_cast<unsigned char>(byte)]];
        }
    };
    Walker Walk() const noexcept { return {next_.data(), classOf_, shift_}; }
    // Length of the longest pattern prefix that the state stands for.
    std::size_t Depth(std::uint16_t state) const noexcept { return depth_[state]; }
    // The patterns that end in `state`.
    const std::uint32_t* OutputsBegin(std::uint16_t state) const noexcept {
        return outputs_.data() + outputBegin_[state];
    }
    const std::uint32_t* OutputsEnd(std::uint16_t state) const noexcept {
        return outputs_.data() + outputBegin_[state + 1u];
    }

private:
    // Dense transition table over byte classes: every byte that occurs in a
    // pattern has a class of its own, all others share class 0. Rows are
    // padded to a power of two so that a state's row is state << shift_.
    std::uint8_t classOf_[256] = {};
    unsigned shift_ = 0;
    std::vector<std::uint16_t> next_;
    std::vector<std::uint16_t> depth_;
    std::vector<std::uint32_t> outputBegin_;
    std::vector<std::uint32_t> outputs_;
    bool built_ = false;
};

}  // namespace roz::detail
