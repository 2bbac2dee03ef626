// SPDX-License-Identifier: MIT
// Places the tables of mending/data/ in the program's read-only data, each
// between roz_<name>_begin and roz_<name>_end (ROZ_MODEL_DIR is their folder,
// set by the build).
#include "mending/model_data.h"

#include <cstddef>

#define ROZ_INCBIN(name, file)                  \
    __asm__(                                    \
        ".section .rodata\n"                    \
        ".global roz_" #name                    \
        "_begin\n"                              \
        "roz_" #name                            \
        "_begin:\n"                             \
        ".incbin \"" ROZ_MODEL_DIR "/" file     \
        "\"\n"                                  \
        ".global roz_" #name                    \
        "_end\n"                                \
        "roz_" #name                            \
        "_end:\n"                               \
        ".byte 0\n"                             \
        ".previous\n");                         \
    extern "C" const char roz_##name##_begin[]; \
    extern "C" const char roz_##name##_end[];

ROZ_INCBIN(word_counts, "word_counts.tsv")
ROZ_INCBIN(bigrams, "bigrams.tsv")
ROZ_INCBIN(trigrams, "trigrams.tsv")

namespace roz::mending {
namespace {

std::string_view Between(const char* begin, const char* end) noexcept {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::string_view BuiltinTable(ModelTable table) noexcept {
    switch (table) {
        case ModelTable::kWordCounts:
            return Between(roz_word_counts_begin, roz_word_counts_end);
        case ModelTable::kBigrams:
            return Between(roz_bigrams_begin, roz_bigrams_end);
        case ModelTable::kTrigrams:
            return Between(roz_trigrams_begin, roz_trigrams_end);
    }
    return {};
}

}  // namespace roz::mending
