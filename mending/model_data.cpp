// SPDX-License-Identifier: MIT
// Places the model's tables in the program's read-only data, each between
// roz_<name>_begin and roz_<name>_end, on an 8-byte boundary (the build sets
// ROZ_MODEL_DIR, the folder of the text tables, and ROZ_MODEL_IMAGE, the
// image that tools/freeze_model wrote).
#include "mending/model_data.h"

#include <cstddef>

#define ROZ_INCBIN(name, file)                  \
    __asm__(                                    \
        ".section .rodata\n"                    \
        ".balign 8\n"                           \
        ".global roz_" #name                    \
        "_begin\n"                              \
        "roz_" #name                            \
        "_begin:\n"                             \
        ".incbin \"" file                       \
        "\"\n"                                  \
        ".global roz_" #name                    \
        "_end\n"                                \
        "roz_" #name                            \
        "_end:\n"                               \
        ".byte 0\n"                             \
        ".previous\n");                         \
    extern "C" const char roz_##name##_begin[]; \
    extern "C" const char roz_##name##_end[];

ROZ_INCBIN(word_counts, ROZ_MODEL_DIR "/word_counts.tsv")
ROZ_INCBIN(model_image, ROZ_MODEL_IMAGE)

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
        case ModelTable::kImage:
            return Between(roz_model_image_begin, roz_model_image_end);
    }
    return {};
}

}  // namespace roz::mending
