// One run of kudrnej: read, decode to UTF-8, transform, encode and write, block
// by block, so that memory stays bounded whatever the input's size (beyond its
// longest line). The output is the same as for the whole input transformed as
// one text. Input that is refused before any output writes nothing; a refusal
// further on stops the run after the output of the lines before it.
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

// Writes all of `bytes`, retrying short writes; throws Failure on a write error
// (a closed pipe, a full disk).
void WriteAll(int fd, std::string_view bytes);

// The whole program: parses `args` (without the program name), reads the inputs
// in blocks, runs each through the steps above and the engine's stream
// (TransformStream) and reports on `stderr_fd`. Empty input gives
// empty output, as the window does nothing for an empty source box. The random
// case change with M = 0 writes nothing and fails with "Division by zero" once
// the whole input has been read and accepted. Returns the exit status (kExitSuccess,
// kExitFailure or kExitUsage). A closed pipe must come back as EPIPE, so the
// caller ignores SIGPIPE.
int Run(std::span<const std::string_view> args, int stdin_fd, int stdout_fd, int stderr_fd);

}  // namespace roz::cli
