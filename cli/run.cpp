// SPDX-License-Identifier: MIT
#include "cli/run.h"

#include <signal.h>

#include <csignal>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/decoder.h"
#include "cli/encoding.h"
#include "cli/failure.h"
#include "cli/file.h"
#include "cli/options.h"
#include "cli/writer.h"
#include "engine/compiled.h"
#include "engine/parallel.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/simd.h"
#include "engine/store.h"
#include "engine/stream.h"
#include "i18n/messages.h"
#include "lexicon/lexicon.h"
#include "version.h"

namespace roz::cli {
namespace {

// Bytes read from an input at a time: small enough that the block, its text
// and its output stay in the processor's caches, large enough that system
// calls cost nothing worth counting.
constexpr std::size_t kBlockSize = 128 * 1024;

// How long input that pauses may keep kudrnej on several threads from
// handing on the output of what came so far, in milliseconds: a pipe whose
// writer is only a little slower than kudrnej keeps the blocks full, and a
// person at a terminal sees no delay.
constexpr int kPause = 10;

// The engine's own error messages, English in the engine and translated when
// reported.
[[maybe_unused]] constexpr const char* kEngineMessages[] = {i18n::TrLater("Division by zero")};

void Report(int fd, std::string_view message) {
    const std::string line = "kudrnej: " + std::string(message) + "\n";
    try {
        WriteAll(fd, line);
    } catch (const Failure&) {
        // Nowhere left to report to; the exit status still tells.
    }
}

// The engine's stream for the run's direction, started with the first text
// that is not empty, so that empty input gives empty output. A division error
// is kept until the whole input has been read and accepted, as refused input
// is reported first. On more than one thread the stream's output may lag
// behind the input; Flush brings it up to what one thread has given by then.
class Transformer {
public:
    Transformer(const Options& options, const CompiledVocabulary& vocabulary)
        : options_(options),
          vocabulary_(vocabulary),
          parallelism_{.Threads = options.threads == 0 ? AvailableCores() : options.threads} {}

    bool Parallel() const { return parallelism_.Threads > 1; }

    // With --fix, the restored text is kept and mended whole by Finish.
    void Feed(std::string_view text, std::string& out) {
        if (text.empty() || failed_) return;
        try {
            Start();
            if (fixer_) {
                stream_->Feed(text, restored_);
                out.clear();
            } else {
                stream_->Feed(text, out);
            }
        } catch (const Error& e) {
            failed_ = i18n::Tr(e.what());
        }
    }

    // As Feed, the output handed to `to` piece by piece (on several
    // threads, straight from the blocks).
    void Feed(std::string_view text, const ParallelStream::Output& to) {
        if (text.empty() || failed_) return;
        try {
            Start();
            if (fixer_) {
                stream_->Feed(text, restored_);
            } else {
                stream_->Feed(text, to);
            }
        } catch (const Error& e) {
            failed_ = i18n::Tr(e.what());
        }
    }

    // Hands `to` the output of every complete stretch fed so far.
    void Flush(const ParallelStream::Output& to) {
        if (!stream_ || failed_) return;
        try {
            if (fixer_) {
                stream_->Flush(restored_);
            } else {
                stream_->Flush(to);
            }
        } catch (const Error& e) {
            failed_ = i18n::Tr(e.what());
        }
    }

    // `explain` receives the --explain lines.
    void Finish(std::string& out, std::string& explain) {
        try {
            if (stream_) stream_->Finish(fixer_ ? restored_ : out);
            if (fixer_) {
                std::string tail;
                tail.swap(restored_);
                out = fixer_->Mend(tail, options_.explain ? &explain : nullptr);
            }
        } catch (const Error& e) {
            failed_ = i18n::Tr(e.what());
        }
        if (failed_) throw Failure(*failed_);
    }

    // Opens the dictionary for --fix before any input is read, so a missing
    // dictionary stops the run at once.
    void OpenDictionary(int stderr_fd) {
        if (!options_.fix) return;
        try {
            fixer_ = lexicon::Fixer::Open(
                [stderr_fd](const std::string& line) { Report(stderr_fd, line); });
        } catch (const Error& e) {
            throw Failure(e.what());
        }
    }

private:
    void Start() {
        if (stream_) return;
        if (options_.direction == Direction::Reverse) {
            stream_ = ParallelStream::Reverse(options_.settings, vocabulary_, parallelism_);
        } else {
            generator_ = options_.seed ? Generator::Fixed(*options_.seed) : Generator();
            stream_ =
                ParallelStream::Forward(options_.settings, vocabulary_, generator_, parallelism_);
        }
    }

    const Options& options_;
    const CompiledVocabulary& vocabulary_;
    const Parallelism parallelism_;
    Generator generator_;
    std::optional<ParallelStream> stream_;
    std::optional<std::string> failed_;
    std::unique_ptr<lexicon::Fixer> fixer_;
    std::string restored_;
};

}  // namespace

void EndByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
    raise(SIGPIPE);
}

int Run(std::span<const std::string_view> args, int stdin_fd, int stdout_fd, int stderr_fd) {
    const ParseResult parsed = ParseArguments(args);
    try {
        switch (parsed.action) {
            case Action::UsageError: {
                // TRANSLATORS: one of the "invalid ..." or "... option ..." messages.
                const char* usage = i18n::Tr("%s; try 'kudrnej --help'");
                Report(stderr_fd, i18n::Format(usage, {parsed.error}));
                return kExitUsage;
            }
            case Action::Help:
                WriteAll(stdout_fd, HelpText());
                return kExitSuccess;
            case Action::Version:
                WriteAll(stdout_fd,
                         i18n::Format(i18n::Tr("kudrnej (Ri)rozedazoz %s\n"), {kVersion}));
                return kExitSuccess;
            case Action::Run:
                break;
        }
        if (const char* refused = RefusedSimd()) {
            // TRANSLATORS: the value of ROZ_SIMD, then the level used instead
            // (scalar, sse2, ssse3 or avx2).
            const char* simd = i18n::Tr("ROZ_SIMD=%s: no such level on this processor; using %s");
            Report(stderr_fd, i18n::Format(simd, {refused, std::string(SimdName(Simd()))}));
        }
        const Options& options = parsed.options;
        static const std::vector<std::string> kStdinOnly = {"-"};
        const CompiledVocabulary vocabulary(VocabularyStore::Builtin(options.direction),
                                            options.direction);
        InputDecoder decoder(options.encoding);
        Transformer transformer(options, vocabulary);
        transformer.OpenDictionary(stderr_fd);
        OutputWriter output(stdout_fd, options.encoding);
        // Not zero-filled: a page of it is touched only when a read fills it,
        // which spares a short input a page fault for each 4 KiB of the block.
        const auto storage = std::make_unique_for_overwrite<char[]>(kBlockSize);
        const std::span<char> block(storage.get(), kBlockSize);
        std::string text;
        std::string result;
        bool at_start = true;  // no text handed on yet
        // On several threads the text of a block that ends in a cut-off
        // character waits here until that character is checked, so that
        // everything handed on is accepted input: a refusal then writes the
        // output of every complete stretch handed on, as one thread has.
        const bool parallel = transformer.Parallel();
        std::string accepted;
        const ParallelStream::Output write = [&output](std::string_view piece) {
            output.Write(piece);
        };
        try {
            for (const std::string& file : options.files.empty() ? kStdinOnly : options.files) {
                InputFile input(file, stdin_fd);
                decoder.BeginInput(input.Name());
                while (true) {
                    // Input that pauses (a pipe, a terminal) gets the output
                    // of what came so far, as one thread gives it at once.
                    if (parallel && !input.Ready(kPause)) transformer.Flush(write);
                    const std::size_t n = input.Read(block);
                    if (n == 0) break;
                    text.clear();
                    std::string_view bytes(block.data(), n);
                    // A character cut off at the end of the block before is
                    // checked first, with just the bytes that complete it; then
                    // the output of that block, kept back until now, is known to
                    // come from valid text.
                    while (decoder.Holding() && !bytes.empty()) {
                        decoder.Decode(bytes.substr(0, 1), text);
                        bytes.remove_prefix(1);
                    }
                    if (!decoder.Holding()) {
                        output.Release();
                        if (parallel && !accepted.empty()) {
                            transformer.Feed(accepted, write);
                            accepted.clear();
                        }
                    }
                    // UTF-8 is checked where it was read and handed on from
                    // there: the text is `text` (a character completed
                    // above), then `rest`.
                    const bool utf8 = options.encoding == Encoding::Utf8;
                    std::string_view rest;
                    if (utf8 && !decoder.Holding()) {
                        rest = decoder.Check(bytes);
                    } else {
                        decoder.Decode(bytes, text);
                    }
                    // The decoder hands on whole characters only, so the first
                    // text that is not empty holds the whole first character.
                    if (at_start && (!text.empty() || !rest.empty())) {
                        at_start = false;
                        if (utf8 && text.starts_with(kByteOrderMark)) {
                            text.erase(0, kByteOrderMark.size());
                            output.Prefix(kByteOrderMark);
                        } else if (utf8 && text.empty() && rest.starts_with(kByteOrderMark)) {
                            rest.remove_prefix(kByteOrderMark.size());
                            output.Prefix(kByteOrderMark);
                        }
                    }
                    if (parallel) {
                        if (decoder.Holding() || !accepted.empty()) {
                            accepted.append(text);
                            accepted.append(rest);
                            if (decoder.Holding()) continue;
                            text.swap(accepted);
                            accepted.clear();
                            rest = {};
                        }
                        transformer.Feed(text, write);
                        transformer.Feed(rest, write);
                        continue;
                    }
                    transformer.Feed(text, result);
                    transformer.Feed(rest, result);
                    // Every byte of a block is checked before its output goes
                    // out: a character cut off at its end only with what follows.
                    if (decoder.Holding()) {
                        output.Keep(result);
                    } else {
                        output.Write(result);
                    }
                }
            }
            decoder.Finish();
        } catch (const Failure&) {
            if (parallel) transformer.Flush(write);
            throw;
        }
        if (parallel) {
            // What the blocks give goes out straight from them; Finish
            // gives the rest.
            transformer.Feed(accepted, write);
            transformer.Flush(write);
        }
        output.Release();
        std::string explain;
        transformer.Finish(result, explain);
        if (!explain.empty())
            Report(stderr_fd, "mended words:\n" + explain.substr(0, explain.size() - 1));
        output.Write(result);
        output.Finish();
        return kExitSuccess;
    } catch (const OutputClosed&) {
        return kOutputClosed;
    } catch (const Failure& e) {
        Report(stderr_fd, e.what());
    } catch (const std::bad_alloc&) {
        Report(stderr_fd, i18n::Tr("out of memory"));
    }
    return kExitFailure;
}

}  // namespace roz::cli
