// SPDX-License-Identifier: MIT
// kudrnej's output: the engine's UTF-8 result encoded and written as it comes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/writing_thread.h"

namespace roz::cli {

// The result in the output encoding; throws Failure for a character that
// Windows-1250 cannot hold, naming its byte offset in the UTF-8 result, of which
// `text` starts at byte `offset`:
//   EncodeOutput("ahoj ж", Encoding::Windows1250) throws "the result holds U+0436,
//   which cannot be written in Windows-1250 (byte offset 5 of the UTF-8 result)"
std::string EncodeOutput(std::string_view text, Encoding encoding, std::size_t offset = 0);

// Writes all of `bytes`, retrying short writes; throws OutputClosed for a
// closed pipe (EPIPE) and Failure on any other write error (a full disk).
void WriteAll(int fd, std::string_view bytes);
// As WriteAll, the pieces one after another, many in one system call.
void WriteAll(int fd, std::span<const std::string> pieces);

// Encodes and writes the engine's output as it comes: each completed stretch
// at once, so that nothing grows with the length of a line. For Windows-1250 a
// UTF-8 sequence cut off at the end of the output so far waits for the rest of
// its bytes. The prefix (a byte-order mark) goes out just before the first
// output, or at the end when there is none, so input refused before any output
// still leaves the output empty. The descriptor stays the caller's. With
// `behind`, the bytes go out on a WritingThread: the same bytes, while the
// caller goes on; a write error comes with a later Write or with Finish, and
// what was written by then is all written when the writer goes.
//   OutputWriter out(1, Encoding::Utf8, /*behind=*/true);
//   out.Write("ahoj");  // copied, on its way
//   out.Take(piece);    // piece's buffer on its way, another one in its place
//   out.Finish();       // written
class OutputWriter {
public:
    OutputWriter(int fd, Encoding encoding, bool behind = false);

    // Bytes to write before the first output; `bytes` must outlive the writer.
    void Prefix(std::string_view bytes) { prefix_ = bytes; }

    // Writes `text`.
    void Write(std::string_view text);
    // Writes `text`, whose buffer it may take (behind, in UTF-8: with no
    // copy), leaving another string in its place.
    void Take(std::string& text);
    // Writes what is left: the prefix if not yet written, and a character
    // still held.
    void Finish();

private:
    void Emit(std::string_view text);
    void SendPrefix();
    void Send(std::string_view text);
    void Put(std::string_view bytes);

    int fd_;
    Encoding encoding_;
    std::string_view prefix_;
    std::size_t written_ = 0;  // UTF-8 bytes of the result encoded so far
    std::string held_;         // the start of a character cut off at the end
    std::optional<WritingThread> behind_;
};

}  // namespace roz::cli
