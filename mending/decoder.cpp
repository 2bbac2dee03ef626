// SPDX-License-Identifier: MIT
#include "mending/decoder.h"

#include <algorithm>

namespace roz::mending {
namespace {

// Picks one option in every slot so that the channel and language model scores together are
// highest along the line, by a beam search. A State is the end of one path: its last two tokens,
// its score so far and the link to the state it grew from. Decode extends the states slot by slot,
// merges those with the same history, keeps the best beam_ of them and finally follows the links
// back from the best end.
struct State {
    History history;
    double score = 0;
    std::size_t back = 0;    // the state of the slot before
    std::size_t option = 0;  // chosen in this slot
};

}  // namespace

std::vector<Decision> Decoder::Decode(const std::vector<Slot>& slots, History& history) const {
    // Kept because `history` is overwritten with the winning path's end before the first slot's
    // `before` is filled in.
    const History start = history;
    std::vector<std::vector<State>> states(slots.size());
    std::vector<State> previous = {State{history, 0, 0, 0}};
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const Slot& slot = slots[s];
        std::vector<State>& next = states[s];
        for (std::size_t p = 0; p < previous.size(); ++p) {
            History before = previous[p].history;
            // Only the context is forgotten at a sentence start; the score runs on, so paths still
            // compete across sentences.
            if (slot.sentence_start) before = History{};
            const LanguageModel::Context context = lm_.At(before.h2, before.h1);
            for (std::size_t o = 0; o < slot.options.size(); ++o) {
                const Option& option = slot.options[o];
                double score = previous[p].score + option.channel;
                History last = before;
                if (option.first == kNoToken) {
                    score += lm_.Score(option.id, context);
                } else {
                    // Two words in one slot: the first after the history,
                    // the second after the first.
                    score += lm_.Score(option.first, context);
                    // For "to je" after "a", the history becomes (a, to) for scoring "je", and
                    // (to, je) for the next slot.
                    last = History{last.h1, option.first};
                    score += lm_.Score(option.id, last.h2, last.h1);
                }
                const History after{last.h1, option.id};
                // Paths that end in the same two tokens have the same context ahead, so only the
                // better one is kept. Unknown words share one id, so they merge only when they are
                // the same option of the slot.
                auto same = std::find_if(next.begin(), next.end(), [&](const State& state) {
                    return state.history.h1 == after.h1 && state.history.h2 == after.h2 &&
                           (after.h1 != kUnknown || state.option == o);
                });
                if (same == next.end()) {
                    next.push_back(State{after, score, p, o});
                } else if (score > same->score) {
                    *same = State{after, score, p, o};
                }
            }
        }
        // The cut must come before the next slot is extended, since `back` is an index into the
        // states as they are left here. They are not sorted among themselves.
        if (next.size() > beam_) {
            std::nth_element(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(beam_),
                             next.end(),
                             [](const State& a, const State& b) { return a.score > b.score; });
            next.resize(beam_);
        }
        previous = next;
    }
    std::vector<Decision> decisions(slots.size());
    if (slots.empty()) return decisions;
    // Expects a surviving state, so every slot must bring at least one option and the beam must
    // hold at least one state.
    std::size_t best = 0;
    for (std::size_t i = 1; i < previous.size(); ++i)
        if (previous[i].score > previous[best].score) best = i;
    history = previous[best].history;
    for (std::size_t s = slots.size(); s-- > 0;) {
        const State& state = states[s][best];
        decisions[s].option = state.option;
        // After this step `best` points into the slot before, whose history is what this decision
        // was made after.
        best = state.back;
        decisions[s].before = s > 0 ? states[s - 1][best].history : start;
        if (slots[s].sentence_start) decisions[s].before = History{};
    }
    return decisions;
}

}  // namespace roz::mending
