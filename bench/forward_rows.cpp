// SPDX-License-Identifier: MIT
// Standard input through the forward direction, to standard output: the first
// half of bench/fix_accuracy.py's runs.
//
//   forward_rows                       the forward rule rows alone, every row
//                                      replacing every occurrence (no chance row
//                                      fired, no case change, nothing appended)
//   forward_rows --messages SEED FILE  each line a message of its own, as the
//                                      window or kudrnej rewrites it: chance rows
//                                      drawn, a smiley and a babble phrase
//                                      appended, alternating case (generator
//                                      seeded SEED + line number); FILE gets,
//                                      line by line, what was appended (as it
//                                      stands in the output, case changed)
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "engine/transform.h"

namespace {

std::string Messages(const std::string& text, std::uint32_t seed, std::ofstream& appended) {
    const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    roz::TransformSettings full;  // alternating case, rows, smiley and phrase
    roz::TransformSettings body = full;
    body.AppendSmiley = body.AppendBabble = false;
    std::string out;
    std::uint32_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // The draws of the chance rows come before those of the appended
        // parts, and alternating case draws nothing: the same seed gives the
        // same body with and without them.
        roz::Generator first = roz::Generator::Fixed(seed + number);
        roz::Generator second = roz::Generator::Fixed(seed + number);
        const std::string whole = line.empty() ? "" : roz::MangleText(line, full, vocabulary, first);
        const std::string alone = line.empty() ? "" : roz::MangleText(line, body, vocabulary, second);
        out += whole;
        appended << whole.substr(alone.size()) << '\n';
        if (end < text.size()) out += '\n';
        start = end + 1;
        ++number;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    char block[1 << 16];
    for (ssize_t n; (n = ::read(STDIN_FILENO, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(n));
    std::string out;
    if (argc == 4 && std::strcmp(argv[1], "--messages") == 0) {
        std::ofstream appended(argv[3], std::ios::binary);
        out = Messages(text, static_cast<std::uint32_t>(std::stoul(argv[2])), appended);
    } else {
        const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin(), roz::Direction::Forward);
        out = roz::ApplyRules(text, vocabulary.Forward());
    }
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) return 1;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}
