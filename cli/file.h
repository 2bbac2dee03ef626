// SPDX-License-Identifier: MIT
// An input of kudrnej as a file descriptor with one owner.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "i18n/messages.h"

namespace roz::cli {

// The name standard input is reported by, for "-".
inline constexpr const char* kStdinName = i18n::TrLater("standard input");

// The room asked for in a pipe that kudrnej reads.
inline constexpr std::size_t kPipeSize = std::size_t{1} << 20;

// One input: the file `path` opened for reading, or for "-" the descriptor
// `stdin_fd`, which stays open (it is the caller's). An opened file is closed
// when the InputFile goes, whichever way the run leaves:
//   InputFile in("a.txt", 0);  // in.Name() == "a.txt"; Failure when it cannot open
//   while (std::size_t n = in.Read(block)) ...
class InputFile {
public:
    // Throws Failure "cannot read 'PATH': REASON" when the file cannot be opened.
    InputFile(const std::string& path, int stdin_fd);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The input's name in messages: the path, or kStdinName for "-".
    const std::string& Name() const { return name_; }

    // Reads up to block.size() bytes into `block` and returns how many; 0 at
    // the end. Retries a read that a signal interrupts; throws Failure for
    // any other error.
    std::size_t Read(std::span<char> block);

    // False when a read would wait for bytes that have not come yet (a pipe
    // or a terminal whose writer pauses) after waiting up to `wait`
    // milliseconds for them; true for a regular file (without asking the
    // system), at the end and on an error, which the next Read reports.
    bool Ready(int wait = 0) const;

    // A pipe: a read gives at most what its writer has put in so far, up to
    // the room the pipe holds (kPipeSize when the system granted it).
    bool Pipe() const { return pipe_; }

private:
    std::string name_;
    int fd_;
    bool owned_;
    bool regular_ = false;  // a regular file: a read never waits
    bool pipe_ = false;
};

}  // namespace roz::cli
