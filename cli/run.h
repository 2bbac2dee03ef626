// One run of kudrnej as separate steps: read every input, decode it to UTF-8,
// transform, encode, write. Each step finishes before the next starts, so input
// that is refused writes nothing.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace roz::cli {

// A refused input or a failed read or write; what() is the message after "kudrnej: ".
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of all inputs joined in order, and where each input starts in them.
struct InputText {
    struct Source {
        std::string name;  // as given on the command line; "standard input" for "-"
        std::size_t start = 0;
    };
    std::string bytes;
    std::vector<Source> sources;
};

// Reads the files in order (no files: standard input; "-": standard input,
// from where it was left). Throws Failure naming the file that cannot be read.
InputText ReadInputs(const std::vector<std::string>& files, int stdin_fd);

// The joined input as UTF-8: checked when `encoding` is UTF-8, converted from
// Windows-1250 otherwise. Throws Failure with the input's name and the byte
// offset within it of the first byte refused:
//   "a.txt: not valid UTF-8 at byte offset 3; if it is Windows-1250 text, use
//   --encoding=windows-1250"
std::string DecodeInput(const InputText& input, Encoding encoding);

// What the engine gives for the whole text: MangleText with a generator fixed
// to the seed (or following the clock), or RestoreText. Empty text stays empty,
// as the window does nothing for an empty source box. Throws Failure("Division
// by zero") for the random case change with M = 0.
std::string TransformText(std::string_view text, const Options& options);

// The result in the output encoding; throws Failure for a character that
// Windows-1250 cannot hold.
std::string EncodeOutput(std::string_view text, Encoding encoding);

// Writes all of `bytes`, retrying short writes; throws Failure on a write error
// (a closed pipe, a full disk).
void WriteAll(int fd, std::string_view bytes);

// The whole program: parses `args` (without the program name), runs the steps
// above and reports on `stderr_fd`. Returns the exit status (kExitSuccess,
// kExitFailure or kExitUsage). A closed pipe must come back as EPIPE, so the
// caller ignores SIGPIPE.
int Run(std::span<const std::string_view> args, int stdin_fd, int stdout_fd, int stderr_fd);

}  // namespace roz::cli
