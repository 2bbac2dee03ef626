// SPDX-License-Identifier: MIT
#include "cli/writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/encoding.h"
#include "cli/failure.h"
#include "i18n/messages.h"

namespace roz::cli {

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

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno == EPIPE) {
            throw OutputClosed();
        } else if (errno != EINTR) {
            throw Failure(i18n::Format(i18n::Tr("write error: %s"), {std::strerror(errno)}));
        }
    }
}

OutputWriter::OutputWriter(int fd, Encoding encoding, bool behind) : fd_(fd), encoding_(encoding) {
    if (behind) behind_.emplace(fd);
}

void OutputWriter::Write(std::string_view text) { Emit(text); }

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
    Put(EncodeOutput(text, encoding_, written_));
    written_ += text.size();
}

}  // namespace roz::cli
