// SPDX-License-Identifier: MIT
#include "cli/writer.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/encoding.h"
#include "cli/failure.h"
#include "i18n/messages.h"

namespace roz::cli {

// The offset is the number of UTF-8 bytes encoded in earlier calls, so the message gives a
// position in the whole result: with offset 100 and a failure at 5 it names byte 105.
std::string EncodeOutput(std::string_view text, Encoding encoding, std::size_t offset) {
    if (encoding == Encoding::Utf8) return std::string(text);
    Conversion encoded;
    try {
        encoded = ToWindows1250(text);
    } catch (const std::runtime_error& e) {
        throw Failure(e.what());
    }
    if (encoded.failed_at) {
        throw Failure(i18n::Format(i18n::Tr("the result holds %s, which cannot be written in "
                                            "Windows-1250 (byte offset %s of the UTF-8 result)"),
                                   {CodePointName(text, *encoded.failed_at),
                                    std::to_string(offset + *encoded.failed_at)}));
    }
    return std::move(encoded.text);
}

namespace {

// A write that failed with `error`: thrown, unless a signal interrupted it
// (the caller writes again).
void ThrowUnlessInterrupted(int error) {
    // Kept apart from other errors so that Run can end quietly instead of reporting it.
    if (error == EPIPE) throw OutputClosed();
    if (error != EINTR) {
        throw Failure(i18n::Format(i18n::Tr("write error: %s"), {std::strerror(error)}));
    }
}

// Pieces given to one writev.
constexpr std::size_t kPiecesAtOnce = 64;

}  // namespace

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else {
            ThrowUnlessInterrupted(errno);
        }
    }
}

// Gathers up to kPiecesAtOnce pieces per call and resumes after a short write. For "abc", "", "de"
// and 4 bytes written, "abc" uses 3, the empty piece none, and 1 is left for "de": first becomes 2
// and offset 1, so the next call starts at "e".
void WriteAll(int fd, std::span<const std::string> pieces) {
    std::size_t first = 0;  // the next byte to write: pieces[first][offset]
    std::size_t offset = 0;
    while (true) {
        iovec parts[kPiecesAtOnce];
        int count = 0;
        for (std::size_t i = first; i < pieces.size() && count < std::ssize(parts); ++i) {
            const std::size_t skip = i == first ? offset : 0;
            // Empty pieces take no slot, so a count of 0 means that nothing is left to write.
            if (pieces[i].size() == skip) continue;
            // writev only reads the bytes.
            parts[count++] = {const_cast<char*>(pieces[i].data() + skip), pieces[i].size() - skip};
        }
        if (count == 0) return;
        const ssize_t n = writev(fd, parts, count);
        if (n < 0) {
            ThrowUnlessInterrupted(errno);
            continue;
        }
        for (auto left = static_cast<std::size_t>(n); first < pieces.size();) {
            const std::size_t rest = pieces[first].size() - offset;
            if (left < rest) {
                offset += left;
                break;
            }
            left -= rest;
            ++first;
            offset = 0;
        }
    }
}

OutputWriter::OutputWriter(int fd, Encoding encoding, bool behind) : fd_(fd), encoding_(encoding) {
    if (behind) behind_.emplace(fd);
}

void OutputWriter::Write(std::string_view text) { Emit(text); }

void OutputWriter::Take(std::string& text) {
    // Only UTF-8 text can go to the writing thread as it stands; Windows-1250 has to be encoded
    // through Emit first. Empty text must not send the prefix.
    if (!behind_ || encoding_ != Encoding::Utf8 || text.empty()) {
        Emit(text);
        return;
    }
    SendPrefix();
    behind_->Take(text);
}

// Sends the prefix even when no text came. The held bytes go through Put, so they must be sent
// before the writing thread is finished.
void OutputWriter::Finish() {
    SendPrefix();
    Send(held_);
    held_.clear();
    if (behind_) behind_->Finish();
}

void OutputWriter::Put(std::string_view bytes) {
    if (behind_) {
        behind_->Write(bytes);
    } else {
        WriteAll(fd_, bytes);
    }
}

void OutputWriter::Emit(std::string_view text) {
    if (text.empty()) return;
    if (encoding_ == Encoding::Utf8) {
        SendPrefix();
        Put(text);
    } else {
        // A piece may end inside a character. If it ends in C4, the first byte of "č" (C4 8D),
        // that byte stays in held_ until the next piece brings 8D.
        held_ += text;
        const std::size_t cut = CutSequenceStart(held_);
        Send(std::string_view(held_).substr(0, cut));
        held_.erase(0, cut);
    }
}

void OutputWriter::SendPrefix() {
    if (prefix_.empty()) return;
    Put(prefix_);
    prefix_ = {};
}

// Windows-1250 only: encodes and writes whole characters.
void OutputWriter::Send(std::string_view text) {
    if (text.empty()) return;
    // Encoding needs the offset where this text starts, so written_ grows afterwards, and by UTF-8
    // bytes: "č" adds 2 though it is written as one.
    Put(EncodeOutput(text, encoding_, written_));
    written_ += text.size();
}

}  // namespace roz::cli
