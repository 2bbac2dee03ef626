#include "cli/run.h"

#include <signal.h>

#include <csignal>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/decoder.h"
#include "cli/encoding.h"
#include "cli/failure.h"
#include "cli/file.h"
#include "cli/options.h"
#include "cli/writer.h"
#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "engine/stream.h"
#include "version.h"

namespace roz::cli {
namespace {

// Bytes read from an input at a time: small enough that the block, its text
// and its output stay in the processor's caches, large enough that system
// calls cost nothing worth counting.
constexpr std::size_t kBlockSize = 128 * 1024;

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
// is reported first.
class Transformer {
public:
    Transformer(const Options& options, const CompiledVocabulary& vocabulary)
        : options_(options), vocabulary_(vocabulary) {}

    void Feed(std::string_view text, std::string& out) {
        if (text.empty() || failed_) return;
        try {
            Start();
            stream_->Feed(text, out);
        } catch (const Error& e) {
            failed_ = e.what();
        }
    }

    void Finish(std::string& out) {
        try {
            if (stream_) stream_->Finish(out);
        } catch (const Error& e) {
            failed_ = e.what();
        }
        if (failed_) throw Failure(*failed_);
    }

private:
    void Start() {
        if (stream_) return;
        if (options_.direction == Direction::Reverse) {
            stream_ = TransformStream::Reverse(options_.settings, vocabulary_);
        } else {
            generator_ = options_.seed ? Generator::Fixed(*options_.seed) : Generator();
            stream_ = TransformStream::Forward(options_.settings, vocabulary_, generator_);
        }
    }

    const Options& options_;
    const CompiledVocabulary& vocabulary_;
    Generator generator_;
    std::optional<TransformStream> stream_;
    std::optional<std::string> failed_;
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
            case Action::UsageError:
                Report(stderr_fd, parsed.error + "; try 'kudrnej --help'");
                return kExitUsage;
            case Action::Help:
                WriteAll(stdout_fd, HelpText());
                return kExitSuccess;
            case Action::Version:
                WriteAll(stdout_fd, "kudrnej (Ri)rozedazoz " + std::string(kVersion) + "\n");
                return kExitSuccess;
            case Action::Run:
                break;
        }
        const Options& options = parsed.options;
        static const std::vector<std::string> kStdinOnly = {"-"};
        const CompiledVocabulary vocabulary(VocabularyStore::Builtin(), options.direction);
        InputDecoder decoder(options.encoding);
        Transformer transformer(options, vocabulary);
        OutputWriter output(stdout_fd, options.encoding);
        std::vector<char> block(kBlockSize);
        std::string text;
        std::string result;
        bool at_start = true;  // no text handed on yet
        for (const std::string& file : options.files.empty() ? kStdinOnly : options.files) {
            InputFile input(file, stdin_fd);
            decoder.BeginInput(input.Name());
            while (const std::size_t n = input.Read(block)) {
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
                if (!decoder.Holding()) output.Release();
                decoder.Decode(bytes, text);
                // The decoder hands on whole characters only, so the first
                // text that is not empty holds the whole first character.
                if (at_start && !text.empty()) {
                    at_start = false;
                    if (options.encoding == Encoding::Utf8 && text.starts_with(kByteOrderMark)) {
                        text.erase(0, kByteOrderMark.size());
                        output.Prefix(kByteOrderMark);
                    }
                }
                transformer.Feed(text, result);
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
        output.Release();
        transformer.Finish(result);
        output.Write(result);
        output.Finish();
        return kExitSuccess;
    } catch (const OutputClosed&) {
        return kOutputClosed;
    } catch (const Failure& e) {
        Report(stderr_fd, e.what());
    } catch (const std::bad_alloc&) {
        Report(stderr_fd, "out of memory");
    }
    return kExitFailure;
}

}  // namespace roz::cli
