// SPDX-License-Identifier: MIT
// The choice over a stretch of text: for each slot (a word with its
// candidates, or a mark or number with itself alone) the option that makes
// the best path, channel and language model together, found by a beam
// search over the two tokens before (time linear in the slots).
//   Decoder decoder(lm);
//   History history;                // carried from one stretch to the next
//   decoder.Decode(slots, history)  // the option chosen for each slot
#pragma once

#include <cstddef>
#include <vector>

#include "mending/language_model.h"

namespace roz::mending {

struct Option {
    TokenId id = kUnknown;
    double channel = 0;        // ln P(typed | this option), plus what it costs beyond
    TokenId first = kNoToken;  // a token before `id` in the same slot ("to" of "to je")
};

struct Slot {
    std::vector<Option> options;  // at least one
    bool sentence_start = false;  // the history starts again before it
};

// The two tokens before the next slot.
struct History {
    TokenId h2 = kStart;
    TokenId h1 = kStart;
};

struct Decision {
    std::size_t option = 0;  // chosen
    History before;          // the chosen path's history before the slot
};

class Decoder {
public:
    explicit Decoder(const LanguageModel& lm, std::size_t beam = 4) : lm_(lm), beam_(beam) {}

    // One decision per slot; `history` comes in as the history before the
    // first slot and goes out as the one after the last.
    std::vector<Decision> Decode(const std::vector<Slot>& slots, History& history) const;

private:
    const LanguageModel& lm_;
    std::size_t beam_;
};

}  // namespace roz::mending
