// SPDX-License-Identifier: MIT
// A multi-pattern automaton over folded text: one walk over the bytes tells
// after each byte which patterns end there. Internal to the engine.
//
//   Automaton a({"KV", "V"});  // walking "KVA": step = a.Walk().Step(step, c)
//   from step 0 for each byte c; only the step after 'V' Ends, and its
//   outputs are {0, 1}: both patterns end there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace roz::detail {

// The tables of an automaton as constant data, built ahead of time by the
// constructor below and written out as source (engine/tools/freeze_tables.cpp), so
// that a program started many times need not build them at each start nor
// touch their pages before it walks them. Key is Automaton::Key of the
// patterns it was built from.
struct FrozenAutomaton {
    std::string_view Key;
    const std::uint8_t* ClassOf;  // 256 entries
    unsigned RowShift;
    std::uint32_t EndsFrom;
    std::uint32_t LateFrom;
    std::uint32_t OnlyLateFrom;
    std::span<const std::uint16_t> Next;
    std::span<const std::uint16_t> Depth;
    std::span<const std::uint32_t> OutputBegin;
    std::span<const std::uint32_t> Outputs;
};

class Automaton {
public:
    // No table: Built() is false.
    Automaton() = default;
    // The automaton of `patterns` (none empty), pattern k reported as output k.
    // Too many trie states (2^15 and more), or a table of 2^19 entries and
    // more, leave it without a table. The states where patterns from `late`
    // on end come last (LateFrom).
    // When frozen tables were given (UseFrozen) and one has the key of these
    // patterns, the automaton takes its tables instead of building them.
    explicit Automaton(const std::vector<std::string_view>& patterns,
                       std::size_t late = ~std::size_t{0});
    Automaton(Automaton&&) noexcept = default;
    Automaton& operator=(Automaton&&) noexcept = default;
    Automaton(const Automaton&) = delete;
    Automaton& operator=(const Automaton&) = delete;

    // The frozen tables the constructor looks up from now on (none: it always
    // builds). Call before any automaton is built on another thread; the
    // tables must outlive every automaton made from them.
    static void UseFrozen(std::span<const FrozenAutomaton> tables) noexcept;
    // What identifies the input of the constructor: each pattern's length in
    // two bytes, then its bytes, then `late` in eight bytes.
    static std::string Key(const std::vector<std::string_view>& patterns, std::size_t late);
    // This automaton's tables as the constructor would take them frozen (a
    // built one only; the views are of this automaton's own storage).
    FrozenAutomaton Tables() const noexcept;

    bool Built() const noexcept { return built_; }

    // A walk goes from step to step, one byte at a time, from step 0 (the
    // root). A step stands for one state: it is the state's row in the
    // transition table divided by eight, so that the next row is found with
    // one scaled add, and the states that end a pattern come last, so that
    // a step Ends when it is at least EndsFrom().
    struct Walker {
        const std::uint16_t* next;
        const std::uint8_t* classOf;
        // The step as a full word, which spares the loop a zero extension.
        std::size_t Step(std::size_t step, char byte) const noexcept {
            return next[(step << 3) + classOf[static_cast<unsigned char>(byte)]];
        }
    };
    Walker Walk() const noexcept { return {next_.data(), classOf_}; }
    std::uint32_t EndsFrom() const noexcept { return endsFrom_; }
    bool Ends(std::size_t step) const noexcept { return step >= endsFrom_; }
    // A step that ends some pattern from the constructor's `late` on is from
    // LateFrom() on; one that ends no other pattern from OnlyLateFrom() on.
    std::uint32_t LateFrom() const noexcept { return lateFrom_; }
    std::uint32_t OnlyLateFrom() const noexcept { return onlyLateFrom_; }
    // The states that end a pattern, numbered from 0: a step from EndsFrom()
    // on stands for ending state EndingState(step) < EndingStates().
    std::size_t EndingStates() const noexcept { return depth_.size() - (endsFrom_ >> rowShift_); }
    std::size_t EndingState(std::size_t step) const noexcept {
        return (step - endsFrom_) >> rowShift_;
    }
    // Length of the longest pattern prefix that the step's state stands for.
    std::size_t Depth(std::uint16_t step) const noexcept {
        return depth_[std::size_t{step} >> rowShift_];
    }
    // The patterns that end in the step's state, in ascending order.
    const std::uint32_t* OutputsBegin(std::uint16_t step) const noexcept {
        return outputs_.data() + outputBegin_[std::size_t{step} >> rowShift_];
    }
    const std::uint32_t* OutputsEnd(std::uint16_t step) const noexcept {
        return outputs_.data() + outputBegin_[(std::size_t{step} >> rowShift_) + 1u];
    }

private:
    // Dense transition table over byte classes: every byte that occurs in a
    // pattern has a class of its own, all others share class 0. Rows are
    // padded to a power of two, at least 8, so that a state's row is
    // state << (rowShift_ + 3) and its step state << rowShift_.
    std::uint8_t classOf_[256] = {};
    unsigned rowShift_ = 0;
    std::uint32_t endsFrom_ = 0;
    std::uint32_t lateFrom_ = 0;
    std::uint32_t onlyLateFrom_ = 0;
    // Views of the tables below or of frozen ones.
    std::span<const std::uint16_t> next_;
    std::span<const std::uint16_t> depth_;
    std::span<const std::uint32_t> outputBegin_;
    std::span<const std::uint32_t> outputs_;
    std::vector<std::uint16_t> ownNext_;
    std::vector<std::uint16_t> ownDepth_;
    std::vector<std::uint32_t> ownOutputBegin_;
    std::vector<std::uint32_t> ownOutputs_;
    std::string key_;
    bool built_ = false;
};

}  // namespace roz::detail
