// SPDX-License-Identifier: MIT
// freeze_model WORD_COUNTS BIGRAMS TRIGRAMS OUT: writes the language model's
// binary image (mending/model_image.h) made from its text tables, which the
// program then carries in its read-only data. Run by the build; the image
// is never committed.
//   freeze_model mending/data/word_counts.tsv mending/data/bigrams.tsv
//       mending/data/trigrams.tsv build/mending/model.image
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "mending/model_image.h"
#include "mending/tools/read_file.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: freeze_model WORD_COUNTS BIGRAMS TRIGRAMS OUT\n", stderr);
        return 2;
    }
    try {
        const std::string image = roz::mending::MakeModelImage(roz::tools::ReadFile(argv[1]),
                                                               roz::tools::ReadFile(argv[2]),
                                                               roz::tools::ReadFile(argv[3]));
        roz::mending::ModelImage::Read(image);  // what the program will accept
        const std::string temporary = std::string(argv[4]) + ".new";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out || std::rename(temporary.c_str(), argv[4]) != 0)
            throw std::runtime_error(std::string("cannot write ") + argv[4]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "freeze_model: %s\n", error.what());
        return 1;
    }
    return 0;
}
