// SPDX-License-Identifier: MIT
// The engine's run for kudrnej: the stream of the run's direction on the
// threads asked for, and the dictionary's mending with --fix.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "engine/compiled.h"
#include "engine/parallel.h"
#include "engine/random.h"
#include "lexicon/lexicon.h"

namespace roz::cli {

// The engine's stream for the run's direction, started with the first text
// that is not empty, so that empty input gives empty output. Its output goes
// to an Output piece by piece. A division error is kept until the whole input
// has been read and accepted, as refused input is reported first (Finish). On
// more than one thread the output may lag behind the input; Flush brings it up
// to what one thread has given by then. With --fix the text as typed goes to
// the dictionary mode instead, which reads each word by the reverse rows
// itself and hands on the mended text a line at a time (on more than one
// thread, a piece of lines at a time; Flush as above).
//   Transformer run(options, vocabulary);
//   run.Feed(text, write); ... run.Finish(write, explain);
class Transformer {
public:
    Transformer(const Options& options, const CompiledVocabulary& vocabulary);
    ~Transformer();

    // More than one thread rewrites blocks.
    bool Parallel() const { return parallelism_.Threads > 1; }

    // Opens the dictionary for --fix before any input is read, so a missing
    // dictionary stops the run at once (Failure); its notes go to `report`.
    void OpenDictionary(const std::function<void(const std::string&)>& report);

    // Takes the next checked text.
    void Feed(std::string_view text, const ParallelStream::Output& out);
    // Hands on the output of every complete stretch fed so far.
    void Flush(const ParallelStream::Output& out);
    // Hands on the rest of the output (the last line's with --fix);
    // `explain` receives the --explain lines. Throws Failure for an error
    // the engine raised on the way.
    void Finish(const ParallelStream::Output& out, std::string& explain);

private:
    void Start();

    const Options& options_;
    const CompiledVocabulary& vocabulary_;
    const Parallelism parallelism_;
    Generator generator_;
    std::optional<ParallelStream> stream_;
    std::optional<std::string> failed_;
    std::string* ExplainLines() { return options_.explain ? &explain_ : nullptr; }

    std::unique_ptr<lexicon::Fixer> fixer_;
    std::unique_ptr<lexicon::Fixer::Stream> mending_;
    std::string explain_;  // --explain's lines, reported at the end
};

}  // namespace roz::cli
