// One run of kudrnej: read, decode to UTF-8, transform, encode and write, block
// by block, so that memory stays bounded whatever the input's size, as long as
// the input has bytes that cut it into stretches (line breaks, or other bytes
// no rule holds, such as digits or NUL): each stretch is written as soon as the
// engine completes it. The output is the same as for the whole input
// transformed as one text. Each block of input is checked before the engine
// sees any of it, and its output is written only once every byte of it is
// checked (a character cut off at its end is checked with the bytes that
// follow), so input refused within the first block writes nothing, and a
// refusal further on stops the run after the output of the stretches
// completed by the blocks before the refused one.
#pragma once

#include <span>
#include <string_view>

#include "cli/options.h"

namespace roz::cli {

// Run's result when the output's reader has gone: no exit status, the caller
// ends the process by SIGPIPE (EndByBrokenPipe), as a closed pipe ends `cat`.
inline constexpr int kOutputClosed = -1;

// The whole program: parses `args` (without the program name), reads the inputs
// in blocks, runs each through the steps above and the engine's stream
// (TransformStream) and reports on `stderr_fd`; the text goes in through
// InputDecoder (cli/decoder.h) and out through OutputWriter (cli/writer.h).
// Empty input gives empty output, as the window does nothing for an empty source box. The random
// case change with M = 0 writes nothing and fails with "Division by zero" once
// the whole input has been read and accepted. Returns the exit status (kExitSuccess,
// kExitFailure or kExitUsage), or kOutputClosed, with nothing reported, when
// standard output is a closed pipe. A closed pipe must come back as EPIPE, so
// the caller ignores SIGPIPE while Run runs.
int Run(std::span<const std::string_view> args, int stdin_fd, int stdout_fd, int stderr_fd);

// Ends the process as the default action of SIGPIPE does (the shell sees
// status 141): restores that action, unblocks the signal and raises it. Returns
// only if the signal could not end the process.
void EndByBrokenPipe();

}  // namespace roz::cli
