// SPDX-License-Identifier: MIT
#include "engine/transform.h"

#include "engine/stream.h"

namespace roz {
namespace {

// `room` is only a starting capacity: a longer result still fits, at the cost of a reallocation.
// The stream is taken by value, so each one serves a single text.
std::string Whole(std::string_view text, TransformStream stream, std::size_t room) {
    std::string out;
    out.reserve(room);
    stream.Feed(text, out);
    // Has to follow Feed, as it ends the text and gets `out` to append to.
    stream.Finish(out);
    return out;
}

}  // namespace

std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const CompiledVocabulary& vocabulary, Generator& generator) {
    // For 1000 bytes of text this reserves 1000 + 250 + 64 = 1314.
    return Whole(text, TransformStream::Forward(settings, vocabulary, generator),
                 text.size() + text.size() / 4 + 64);
}

std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const CompiledVocabulary& vocabulary) {
    // Reserves no extra quarter: 1000 bytes give 1064.
    return Whole(text, TransformStream::Reverse(settings, vocabulary), text.size() + 64);
}

std::string ApplyRules(std::string_view text, const CompiledRules& rules) {
    return Whole(text, TransformStream::Rules(rules), text.size() + text.size() / 4 + 64);
}

}  // namespace roz
