// SPDX-License-Identifier: MIT
// Shared helpers for the engine tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/compiled.h"
#include "engine/store.h"
#include "engine/text.h"
#include "engine/transform.h"

namespace roz::testing {

#ifdef ROZ_TEST_DATA_DIR
// The real Czech text of tests/data, read once.
inline const std::string& CzechSample() {
    static const std::string text = [] {
        std::ifstream in(ROZ_TEST_DATA_DIR "/czech_sample.txt", std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }();
    return text;
}
#endif

// Number of characters in `text`, each as CharSize takes it.
inline std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharSize(text, i)) ++count;
    return count;
}

inline const VocabularyStore& Builtin() {
    static const VocabularyStore store = VocabularyStore::Builtin();
    return store;
}

// The built-in vocabulary compiled, once.
inline const CompiledVocabulary& Compiled() {
    static const CompiledVocabulary vocabulary(Builtin());
    return vocabulary;
}

inline TransformSettings AllOff() {
    TransformSettings s;
    s.CaseMode = TCaseMode::Off;
    s.LowerCaseFirst = false;
    s.ReplaceCharacters = false;
    s.AppendSmiley = false;
    s.AppendBabble = false;
    return s;
}

// Only the rule rows act: rules on, appends off, case off.
inline TransformSettings RulesOnly() {
    TransformSettings s = AllOff();
    s.ReplaceCharacters = true;
    return s;
}

inline std::string Mangle(const std::string& text, const TransformSettings& s, std::uint32_t seed,
                          const CompiledVocabulary& vocabulary = Compiled()) {
    auto g = Generator::Fixed(seed);
    return MangleText(text, s, vocabulary, g);
}

// Every result the forward run gives over the seeds 0..seeds-1.
inline std::set<std::string> MangleResults(const std::string& text, const TransformSettings& s,
                                           std::uint32_t seeds = 400,
                                           const CompiledVocabulary& vocabulary = Compiled()) {
    std::set<std::string> results;
    for (std::uint32_t seed = 0; seed < seeds; ++seed) {
        results.insert(Mangle(text, s, seed, vocabulary));
    }
    return results;
}

}  // namespace roz::testing
