// SPDX-License-Identifier: MIT
// The model's tables as the program carries them, placed in its read-only
// data by the build (model_data.cpp): the word counts as they are
// (mending/data/word_counts.tsv), and the language model's binary image
// (model_image.h) that tools/freeze_model made from mending/data/*.tsv.
//   LanguageModel::FromImage(BuiltinTable(ModelTable::kImage))
#pragma once

#include <string_view>

namespace roz::mending {

enum class ModelTable {
    kWordCounts,  // word_counts.tsv
    kImage,       // the language model's image, from word_counts, bigrams and trigrams.tsv
};

std::string_view BuiltinTable(ModelTable table) noexcept;

}  // namespace roz::mending
