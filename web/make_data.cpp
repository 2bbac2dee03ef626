// SPDX-License-Identifier: MIT
// Writes the page's dictionary data file (data_file.h) at build time, run on
// Node.js: the licence notice, the word forms of unmunch's output packed by
// key (lexicon/packed_forms.h), the dictionary mode's word counts as they are
// (mending/data/word_counts.tsv) and its language model's binary image
// (mending/model_image.h), made here from the word counts, pairs and triples
// and read by the page where it lies. The packing is checked before anything
// is written: a sample of the forms must be found under their keys, and the
// image must read back.
//   node make-data.js forms.txt mending/data NOTICE dictionary.raw
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/packed_forms.h"
#include "mending/key.h"
#include "mending/model_image.h"
#include "mending/tools/read_file.h"
#include "web/data_file.h"

namespace {

// Every 97th form of unmunch's output must be found under its key.
void CheckSample(std::string_view unmunched, const roz::lexicon::PackedForms& packed) {
    std::vector<std::string> found;
    std::size_t line = 0;
    for (std::size_t start = 0; start < unmunched.size(); ++line) {
        std::size_t eol = unmunched.find('\n', start);
        if (eol == std::string_view::npos) eol = unmunched.size();
        std::string_view form = unmunched.substr(start, eol - start);
        form = form.substr(0, form.find('/'));
        start = eol + 1;
        if (line % 97 != 0 || form.empty()) continue;
        found.clear();
        packed.Forms(roz::mending::WordKey(form), found);
        if (std::find(found.begin(), found.end(), form) == found.end()) {
            throw std::runtime_error("the packed forms lose " + std::string(form));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make-data FORMS MODEL_FOLDER NOTICE OUT\n");
        return 2;
    }
    try {
        const std::string unmunched = roz::tools::ReadFile(argv[1]);
        const std::string forms = roz::lexicon::PackForms(unmunched);
        const roz::lexicon::PackedForms check(forms);
        CheckSample(unmunched, check);
        const std::string model = argv[2];
        const std::string word_counts = roz::tools::ReadFile((model + "/word_counts.tsv").c_str());
        const std::string image = roz::mending::MakeModelImage(
            word_counts, roz::tools::ReadFile((model + "/bigrams.tsv").c_str()),
            roz::tools::ReadFile((model + "/trigrams.tsv").c_str()));
        roz::mending::ModelImage::Read(image);
        const std::string file = roz::web::WriteDataFile({{"notice", roz::tools::ReadFile(argv[3])},
                                                          {"forms", forms},
                                                          {"word_counts", word_counts},
                                                          {"model", image}});
        std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[4]);
        std::printf("%zu forms under %zu keys, %zu bytes packed; the model's image %zu bytes\n",
                    check.FormCount(), check.KeyCount(), forms.size(), image.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-data: %s\n", error.what());
        return 1;
    }
    return 0;
}
