// SPDX-License-Identifier: MIT
#include "cli/run.h"

#include <signal.h>

#include <csignal>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "cli/encoding.h"
#include "cli/failure.h"
#include "cli/options.h"
#include "cli/reader.h"
#include "cli/transformer.h"
#include "cli/writer.h"
#include "cli/writing_thread.h"
#include "engine/compiled.h"
#include "engine/parallel.h"
#include "engine/simd.h"
#include "engine/store.h"
#include "i18n/messages.h"
#include "version.h"

namespace roz::cli {
namespace {

void Report(int fd, std::string_view message) {
    const std::string line = "kudrnej: " + std::string(message) + "\n";
    try {
        WriteAll(fd, line);
    } catch (const Failure&) {
        // Nowhere left to report to; the exit status still tells.
    }
}

// The run itself, once the arguments are read: the checked text of the
// inputs through the engine to the output.
void Rewrite(const Options& options, int stdin_fd, int stdout_fd, int stderr_fd) {
    const CompiledVocabulary vocabulary(VocabularyStore::Builtin(options.direction),
                                        options.direction);
    Transformer transformer(options, vocabulary);
    transformer.OpenDictionary([stderr_fd](const std::string& line) { Report(stderr_fd, line); });
    CheckedReader input(options.files, options.encoding, stdin_fd);
    // On threads, output into a file or a pipe is written on a thread of
    // its own: otherwise the calling thread, which also reads, checks and
    // cuts the input, copies every byte into the system's buffers as well
    // and holds the blocks' threads back.
    const bool behind = transformer.Parallel() && !options.fix && WorthAThread(stdout_fd);
    OutputWriter output(stdout_fd, options.encoding, behind);
    const ParallelStream::Output write = [&output](std::string& piece) { output.Take(piece); };
    // Input that pauses (a pipe, a terminal) gets the output of what came so
    // far, as one thread gives it at once.
    if (transformer.Parallel()) input.OnPause([&] { transformer.Flush(write); });
    try {
        while (const auto text = input.Next()) {
            if (input.ByteOrderMark()) output.Prefix(kByteOrderMark);
            transformer.Feed(*text, write);
        }
    } catch (const Failure&) {
        // Refused input: the output of every complete stretch handed on, as
        // one thread has written it by then.
        transformer.Flush(write);
        throw;
    }
    if (input.ByteOrderMark()) output.Prefix(kByteOrderMark);
    // The stream's last blocks go out as the others did; the dictionary's
    // last line after the words it mended.
    std::string result;
    std::string explain;
    transformer.Finish(options.fix ? ParallelStream::AppendTo(result) : write, explain);
    if (!explain.empty())
        Report(stderr_fd, "mended words:\n" + explain.substr(0, explain.size() - 1));
    output.Write(result);
    output.Finish();
}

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
        Rewrite(parsed.options, stdin_fd, stdout_fd, stderr_fd);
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
