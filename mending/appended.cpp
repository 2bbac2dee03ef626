// SPDX-License-Identifier: MIT
#include "mending/appended.h"

#include <algorithm>

#include "mending/key.h"

namespace roz::mending {

Appended::Appended(const CompiledVocabulary& vocabulary) {
    std::size_t smiley = 0, phrase = 0;
    for (const std::string& s : vocabulary.Smileys()) {
        smileys_.push_back(LowerWord(s));
        smiley = std::max(smiley, s.size());
    }
    for (const std::string& b : vocabulary.Babble()) {
        babble_.push_back(LowerWord(b));
        phrase = std::max(phrase, b.size());
    }
    longest_ = smiley + phrase;
}

std::size_t Appended::At(std::string_view line) const {
    std::size_t from = line.size() > longest_ ? line.size() - longest_ : 0;
    while (from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;
    const std::string tail = LowerWord(line.substr(from));
    // Lower-casing keeps every letter's size, so offsets carry over; bytes
    // that are no UTF-8 do not, and such a line has no phrase of Kudrnej's.
    if (tail.size() != line.size() - from) return line.size();
    std::size_t best = line.size();
    for (const std::string& phrase : babble_) {
        if (!std::string_view(tail).ends_with(phrase)) continue;
        std::size_t at = tail.size() - phrase.size();
        for (const std::string& smiley : smileys_) {
            if (std::string_view(tail).substr(0, at).ends_with(smiley)) {
                at -= smiley.size();
                break;
            }
        }
        best = std::min(best, from + at);
    }
    return best;
}

}  // namespace roz::mending
