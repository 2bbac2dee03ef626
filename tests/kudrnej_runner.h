// SPDX-License-Identifier: MIT
// Running the real kudrnej from a test: its standard input from a file, its
// standard output to a file or one of the pipes below, its standard error to a
// file, and its end (exit status, signal or hang) read back. The end-to-end
// and the bad-input tables both run it this way.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace roz::testing {

// The whole file at `path` (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file at `path` with `bytes`.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Where kudrnej's standard output goes.
enum class Sink {
    File,        // the file `output`, read back into Outcome::out
    DevFull,     // /dev/full: every write fails for a full disk
    ClosedPipe,  // a pipe whose reading end is closed before the start
    // A pipe read for a few bytes, then closed.
    PipeClosedMidway,
    // A pipe read to its end into `output` (and Outcome::out), with standard
    // input a pipe too that is closed only once output has come: kudrnej must
    // write before its input ends, or the run counts as hung.
    PipeBeforeInputEnds,
};

struct KudrnejRun {
    std::vector<std::string> args;
    std::filesystem::path input;   // the file on standard input
    std::filesystem::path output;  // standard output, for Sink::File and PipeBeforeInputEnds
    std::filesystem::path errors;  // standard error
    std::filesystem::path folder;  // working folder; empty for the test's own
    Sink sink = Sink::File;
    // The language settings kudrnej sees, in place of the test's own
    // LANGUAGE, LC_* and LANG: English messages unless a row asks otherwise.
    std::vector<std::string> locale = {"LC_ALL=C.UTF-8"};
    // Further variables (NAME=value) in place of the test's own of that name.
    std::vector<std::string> environment = {};
    // A run still going after this long is killed and reported as hung.
    std::chrono::seconds hang = std::chrono::seconds(90);
};

struct Outcome {
    int status = -1;  // exit status; -1 when killed by a signal or hung
    int signal = 0;   // the signal that ended it, if one did
    bool hung = false;
    std::string out;  // standard output, for Sink::File and PipeBeforeInputEnds
    std::string err;  // standard error
};

// Runs the kudrnej at `program` as `run` says and waits for its end. A start
// that fails is a test failure, with the Outcome left as it starts:
//   RunKudrnej(KUDRNEJ_PATH, {.args = {"-r"}, .input = in, .output = out, .errors = err,
//                             .folder = {}}).out == the reverse run of the file `in`
Outcome RunKudrnej(const char* program, const KudrnejRun& run);

}  // namespace roz::testing
