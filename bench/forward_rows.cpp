// Standard input through the forward rule rows alone, every row replacing
// every occurrence (no chance row fired, no case change, nothing appended),
// to standard output: the first half of bench/fix_accuracy.py's round trip.
#include <unistd.h>

#include <string>

#include "engine/compiled.h"
#include "engine/store.h"
#include "engine/transform.h"

int main() {
    std::string text;
    char block[1 << 16];
    for (ssize_t n; (n = ::read(STDIN_FILENO, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(n));
    const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin(), roz::Direction::Forward);
    const std::string out = roz::ApplyRules(text, vocabulary.Forward());
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) return 1;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}
