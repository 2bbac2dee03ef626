// SPDX-License-Identifier: MIT
// The model's tables as the program carries them: mending/data/*.tsv placed
// in its read-only data by the build (model_data.cpp), the same bytes a page
// could fetch as files.
//   LanguageModel lm(BuiltinTable(ModelTable::kWordCounts), ...);
#pragma once

#include <string_view>

namespace roz::mending {

enum class ModelTable {
    kWordCounts,  // word_counts.tsv
    kBigrams,     // bigrams.tsv
    kTrigrams,    // trigrams.tsv
};

std::string_view BuiltinTable(ModelTable table) noexcept;

}  // namespace roz::mending
