// SPDX-License-Identifier: MIT
// Fuzzes the dictionary mode (mending/) through a few words and tables in
// memory: whatever the text, only the letters of words may change. Every
// byte that is not part of a letter stays where it was (bar the phrase and
// smiley Kudrnej appends to a line, which go, and a space where the reverse
// rows undo a contraction of Kudrnej's), no two words are joined and no
// word emptied, a stream fed in pieces gives what the whole text gives (on
// one thread and on several),
// and the text repeated past the longest line the stream waits for must go through within
// libFuzzer's time limit for one input (set low here), so time that grows
// faster than the text is caught.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiled.h"
#include "engine/store.h"
#include "mending/appended.h"
#include "mending/key.h"
#include "mending/language_model.h"
#include "mending/mender.h"
#include "mending/parallel_mend.h"

namespace {

using namespace roz::mending;

class FewForms : public FormSource {
public:
    void Forms(std::string_view key, std::vector<std::string>& forms) const override {
        for (const char* form : {"že", "ze", "píše", "Praha", "je", "měl", "škola", "tě", "v"})
            if (WordKey(form) == key) forms.emplace_back(form);
    }
};

constexpr const char* kCounts =
    "že\t50\t0\t40\t0\nze\t40\t0\t30\t0\npíše\t9\t0\t8\t0\npraha\t9\t8\t1\t0\nje\t99\t0\t90\t0\n"
    "usb\t5\t0\t1\t4\nv\t99\t0\t90\t0\n";

struct Model {
    roz::CompiledVocabulary vocabulary{roz::VocabularyStore::Builtin()};
    FewForms forms;
    WordCounts counts{kCounts};
    LanguageModel lm{kCounts, ",\tže\t9\n<s>\tje\t3\n", "<s>\tje\tv\t2\n"};
    Mender mender{forms, counts, lm, vocabulary};
    Appended appended{vocabulary};
};

const Model& TheModel() {
    static const Model model;
    return model;
}

// The text with each run of letters replaced by one \x01; a single space
// between letters counts as part of the run, as the reverse rows undo
// Kudrnej's contractions ("toe" -> "to je").
std::string Skeleton(std::string_view text) {
    std::string out;
    bool in_word = false;
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        const bool letter = IsWordLetter(DecodeAt(text, i, n));
        std::size_t next = 0;
        if (in_word && text[i] == ' ' && i + 1 < text.size() &&
            IsWordLetter(DecodeAt(text, i + 1, next))) {
            continue;
        }
        if (letter && !in_word) out += '\x01';
        if (!letter) out.append(text.substr(i, n));
        in_word = letter;
    }
    return out;
}

std::size_t Spaces(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
}

// What the skeleton of the mended text must be: each line's, without the
// appended phrase.
std::string Expected(std::string_view text, const Appended& appended) {
    std::string out;
    while (true) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        std::string_view end = eol == std::string_view::npos ? "" : "\n";
        if (!end.empty() && line.ends_with('\r')) {
            line.remove_suffix(1);
            end = "\r\n";
        }
        out += Skeleton(line.substr(0, appended.At(line)));
        out += end;
        if (eol == std::string_view::npos) return out;
        text.remove_prefix(eol + 1);
    }
}

void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s for %zu bytes\n", what, text.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // One input (the text and its repetition) gets ten seconds, not twenty minutes.
    static std::vector<char*> args(*argv, *argv + *argc);
    static char timeout[] = "-timeout=10";
    args.push_back(timeout);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Model& model = TheModel();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string mended = model.mender.Mend(text);
    if (Skeleton(mended) != Expected(text, model.appended)) Fail("a non-letter changed", text);
    // No two words are ever joined: of one line without Kudrnej's phrase,
    // every space comes back.
    if (text.find('\n') == std::string_view::npos && model.appended.At(text) == text.size() &&
        Spaces(mended) < Spaces(text)) {
        Fail("words joined", text);
    }

    Mender::Stream stream = model.mender.Start();
    std::string pieces;
    for (std::size_t i = 0; i < text.size(); i += 7) stream.Feed(text.substr(i, 7), pieces);
    stream.Finish(pieces);
    if (pieces != mended) Fail("the stream differs from the whole", text);
    // On threads, in pieces of a few bytes cut after blank lines: the same.
    ParallelMend parallel(model.mender, true, 3, 16);
    std::string threaded;
    for (std::size_t i = 0; i < text.size(); i += 7) parallel.Feed(text.substr(i, 7), threaded);
    parallel.Finish(threaded);
    if (threaded != mended) Fail("the threads differ from one stream", text);

    if (!text.empty()) {
        std::string many;
        while (many.size() < 96 * 1024) many.append(text);
        const std::string long_one = model.mender.Mend(many);
        if (long_one.size() > 4 * many.size() + 16) Fail("the output grew", text);
    }
    return 0;
}
