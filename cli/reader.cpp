// SPDX-License-Identifier: MIT
#include "cli/reader.h"

#include <algorithm>
#include <span>
#include <utility>

#include "cli/encoding.h"

namespace roz::cli {
namespace {

// Bytes read from an input at a time: small enough that the block, its text
// and its output stay in the processor's caches, large enough that system
// calls cost nothing worth counting.
constexpr std::size_t kBlockSize = 128 * 1024;

// Bytes read from a pipe at a time: as much as the pipe holds, so that one
// read empties it and its writer wakes once to fill it again, rather than
// once for every block. The pages of the buffer past kBlockSize are touched
// only by pipes that give that much at once.
constexpr std::size_t kPipeBlockSize = kPipeSize;

// How long input that pauses may go on before the pause hook runs, in
// milliseconds: a pipe whose writer is only a little slower than kudrnej
// keeps the blocks full, and a person at a terminal sees no delay.
constexpr int kPause = 10;

}  // namespace

CheckedReader::CheckedReader(const std::vector<std::string>& files, Encoding encoding, int stdin_fd)
    : files_(files.empty() ? std::vector<std::string>{"-"} : files),
      stdinFd_(stdin_fd),
      utf8_(encoding == Encoding::Utf8),
      decoder_(encoding),
      // Not zero-filled: a page of it is touched only when a read fills it,
      // which spares a short input a page fault for each 4 KiB of the block.
      block_(std::make_unique_for_overwrite<char[]>(std::max(kBlockSize, kPipeBlockSize))) {}

// The next block of the inputs into bytes_, opening the next input at the
// end of one; false after the last.
bool CheckedReader::ReadBlock() {
    while (true) {
        if (!input_) {
            if (nextFile_ == files_.size()) return false;
            input_.emplace(files_[nextFile_++], stdinFd_);
            decoder_.BeginInput(input_->Name());
        }
        if (pausing_ && !input_->Ready(kPause)) pausing_();
        const std::size_t size = input_->Pipe() ? kPipeBlockSize : kBlockSize;
        const std::size_t n = input_->Read(std::span<char>(block_.get(), size));
        if (n != 0) {
            bytes_ = std::string_view(block_.get(), n);
            return true;
        }
        input_.reset();
    }
}

// The decoder hands on whole characters only, so the first text that is not
// empty holds the whole first character.
void CheckedReader::TakeByteOrderMark(std::string_view& rest) {
    if (!atStart_ || (text_.empty() && rest.empty())) return;
    atStart_ = false;
    if (!utf8_) return;
    if (text_.starts_with(kByteOrderMark)) {
        text_.erase(0, kByteOrderMark.size());
        byteOrderMark_ = true;
    } else if (text_.empty() && rest.starts_with(kByteOrderMark)) {
        rest.remove_prefix(kByteOrderMark.size());
        byteOrderMark_ = true;
    }
}

std::optional<std::string_view> CheckedReader::Next() {
    if (!queued_.empty()) return std::exchange(queued_, {});
    if (handedWaiting_) {
        waiting_.clear();
        handedWaiting_ = false;
    }
    while (!ended_) {
        if (!checking_) {
            if (!ReadBlock()) {
                ended_ = true;
                decoder_.Finish();
                break;
            }
            // A character cut off at the end of the block before is checked
            // first, with just the bytes that complete it; then the text of
            // that block, kept back until now, is known to be valid.
            text_.clear();
            while (decoder_.Holding() && !bytes_.empty()) {
                decoder_.Decode(bytes_.substr(0, 1), text_);
                bytes_.remove_prefix(1);
            }
            if (decoder_.Holding()) continue;
            checking_ = true;
            if (!waiting_.empty()) {
                handedWaiting_ = true;
                return std::string_view(waiting_);
            }
        }
        checking_ = false;
        // UTF-8 is checked where it was read and handed on from there: the
        // text is text_ (a character completed above), then `rest`.
        std::string_view rest;
        if (utf8_) {
            rest = decoder_.Check(bytes_);
        } else {
            decoder_.Decode(bytes_, text_);
        }
        bytes_ = {};
        TakeByteOrderMark(rest);
        if (decoder_.Holding()) {
            waiting_.append(text_);
            waiting_.append(rest);
            continue;
        }
        if (text_.empty()) {
            if (rest.empty()) continue;
            return rest;
        }
        queued_ = rest;
        return std::string_view(text_);
    }
    return std::nullopt;
}

}  // namespace roz::cli
