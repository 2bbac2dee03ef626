// SPDX-License-Identifier: MIT
// kudrnej's input as checked text: every input in turn, read in blocks and
// checked (UTF-8) or converted (Windows-1250), with a byte-order mark at the
// very start taken off.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/decoder.h"
#include "cli/file.h"
#include "cli/options.h"

namespace roz::cli {

// Reads the inputs `files` (standard input, `stdin_fd`, for "-" or none) one
// after another as one text and hands it on in pieces of checked text only:
// the text of a block that ends in a character cut off waits until the bytes
// that complete it are checked, from the same input or the next. A byte-order
// mark at the very start of the UTF-8 input is no text (ByteOrderMark); one at
// the start of a later input is.
//   CheckedReader input({"a.txt"}, Encoding::Utf8, 0);
//   while (const auto text = input.Next()) Feed(*text);  // Failure for refused input
class CheckedReader {
public:
    CheckedReader(const std::vector<std::string>& files, Encoding encoding, int stdin_fd);

    // Runs before a read that would wait because the input has paused (a
    // pipe or a terminal whose writer is slower), after a short wait.
    void OnPause(std::function<void()> pausing) { pausing_ = std::move(pausing); }

    // The next piece of checked text, never empty, valid until the next
    // call; nullopt once every input has ended and its end is checked.
    // Throws Failure for refused input (naming the input and the byte
    // offset), for an input that cannot be opened and for a failed read.
    std::optional<std::string_view> Next();

    // The input began with a byte-order mark, taken off; known once Next
    // has handed on text or ended.
    bool ByteOrderMark() const { return byteOrderMark_; }

private:
    bool ReadBlock();
    void TakeByteOrderMark(std::string_view& rest);

    std::vector<std::string> files_;
    std::size_t nextFile_ = 0;
    int stdinFd_;
    bool utf8_;
    InputDecoder decoder_;
    std::optional<InputFile> input_;
    std::function<void()> pausing_;
    std::unique_ptr<char[]> block_;
    std::string_view bytes_;  // of the block, not yet checked
    bool checking_ = false;   // a block read, its cut-off character done, the rest to check
    std::string text_;        // checked text of the block (a completed character, or converted)
    std::string waiting_;     // the text of blocks that ended in a character cut off
    bool handedWaiting_ = false;
    std::string_view queued_;  // the block's rest, after text_
    bool atStart_ = true;
    bool byteOrderMark_ = false;
    bool ended_ = false;
};

}  // namespace roz::cli
