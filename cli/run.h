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

// A write to a pipe whose reading end is closed (EPIPE), as when the output
// goes to `head`: not reported, the run ends as a filter killed by SIGPIPE.
class OutputClosed : public Failure {
public:
    OutputClosed() : Failure("write error: Broken pipe") {}
};

// Run's result when the output's reader has gone: no exit status, the caller
// ends the process by SIGPIPE (EndByBrokenPipe), as a closed pipe ends `cat`.
inline constexpr int kOutputClosed = -1;

// The UTF-8 byte-order mark. With the UTF-8 encoding, one at the very start of
// the whole input (not at the start of a later FILE) is no text: it is taken
// off before the engine sees the text and written back first in the output.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes of all inputs joined in order, and where each input starts in them.
struct InputText {
    struct Source {
        std::string name;  // as given on the command line; "standard input" for "-"
        std::size_t start = 0;
    };
    std::string bytes;
    std::vector<Source> sources;
};

// Turns input bytes into UTF-8 text as they are read, one input after another
// as if they were one text: checked when `encoding` is UTF-8, converted from
// Windows-1250 otherwise. A UTF-8 sequence cut off at the end of a block is
// held back until the bytes that complete it arrive, from the same input or the
// next, so a character may span two blocks or two inputs.
class InputDecoder {
public:
    explicit InputDecoder(Encoding encoding) : encoding_(encoding) {}

    // The bytes given from now on belong to the input `name`.
    void BeginInput(std::string name);
    // Appends the text of `bytes`, the next bytes of the current input, to
    // `text`. Throws Failure with the input's name and the byte offset within
    // it of the first byte refused:
    //   "a.txt: not valid UTF-8 at byte offset 3; if it is Windows-1250 text, use
    //   --encoding=windows-1250"
    void Decode(std::string_view bytes, std::string& text);
    // The end of the last input: throws Failure for a sequence left cut off.
    void Finish();

    // Whether the start of a UTF-8 sequence cut off at the end of the bytes
    // given so far is held, unchecked until the bytes after it come (never
    // with Windows-1250).
    bool Holding() const { return !held_.empty(); }

private:
    [[noreturn]] void Refuse(std::size_t offset, std::string_view bytes) const;

    Encoding encoding_;
    std::vector<InputText::Source> sources_;
    std::size_t total_ = 0;  // bytes given so far, over all inputs
    std::string held_;       // the start of a UTF-8 sequence cut off at the end
};

// The joined input of `input` as UTF-8, decoded as InputDecoder does.
std::string DecodeInput(const InputText& input, Encoding encoding);

// The result in the output encoding; throws Failure for a character that
// Windows-1250 cannot hold, naming its byte offset in the UTF-8 result, of which
// `text` starts at byte `offset`.
std::string EncodeOutput(std::string_view text, Encoding encoding, std::size_t offset = 0);

// Writes all of `bytes`, retrying short writes; throws OutputClosed for a
// closed pipe (EPIPE) and Failure on any other write error (a full disk).
void WriteAll(int fd, std::string_view bytes);

// The whole program: parses `args` (without the program name), reads the inputs
// in blocks, runs each through the steps above and the engine's stream
// (TransformStream) and reports on `stderr_fd`. Empty input gives
// empty output, as the window does nothing for an empty source box. The random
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
