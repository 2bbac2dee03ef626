// SPDX-License-Identifier: MIT
#include "cli/decoder.h"

#include <cstdio>
#include <utility>

#include "cli/encoding.h"
#include "cli/failure.h"
#include "i18n/messages.h"

namespace roz::cli {
namespace {

// The input that holds byte `offset` of the joined text, and the offset within it.
std::pair<std::string_view, std::size_t> Locate(const std::vector<InputText::Source>& sources,
                                                std::size_t offset) {
    const InputText::Source* found = &sources.front();
    for (const auto& source : sources) {
        if (source.start > offset) break;
        found = &source;
    }
    return {found->name, offset - found->start};
}

}  // namespace

void InputDecoder::BeginInput(std::string name) { sources_.push_back({std::move(name), total_}); }

void InputDecoder::Refuse(std::size_t offset, std::string_view bytes) const {
    const auto [name, local] = Locate(sources_, offset);
    if (encoding_ == Encoding::Utf8) {
        const char* message = i18n::Tr(
            // TRANSLATORS: the input's name (a path or "standard input"),
            // then the offset in bytes, from 0, of the first byte refused.
            "%s: not valid UTF-8 at byte offset %s; if it is Windows-1250 text, use "
            "--encoding=windows-1250");
        throw Failure(i18n::Format(message, {name, std::to_string(local)}));
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes.front())));
    throw Failure(
        i18n::Format(i18n::Tr("%s: byte %s at byte offset %s is not a Windows-1250 character"),
                     {name, byte, std::to_string(local)}));
}

void InputDecoder::Decode(std::string_view bytes, std::string& text) {
    if (encoding_ == Encoding::Windows1250) {
        Conversion decoded;
        try {
            decoded = FromWindows1250(bytes);
        } catch (const std::runtime_error& e) {
            throw Failure(e.what());
        }
        if (decoded.failed_at) {
            Refuse(total_ + *decoded.failed_at, bytes.substr(*decoded.failed_at));
        }
        total_ += bytes.size();
        text.append(decoded.text);
        return;
    }
    // The held start of a sequence and the new bytes, joined where the text
    // goes; a sequence cut off at the end is taken back out and held.
    const std::size_t start = text.size();
    const std::size_t base = total_ - held_.size();  // where data starts in the joined input
    total_ += bytes.size();
    text.append(held_);
    text.append(bytes);
    const std::string_view data = std::string_view(text).substr(start);
    const std::size_t cut = CutSequenceStart(data);
    if (const auto bad = FindInvalidUtf8(data.substr(0, cut))) {
        Refuse(base + *bad, data.substr(*bad));
    }
    held_.assign(data.substr(cut));
    text.resize(start + cut);
}

std::string_view InputDecoder::Check(std::string_view bytes) {
    const std::size_t base = total_;  // held_ is empty
    total_ += bytes.size();
    const std::size_t cut = CutSequenceStart(bytes);
    if (const auto bad = FindInvalidUtf8(bytes.substr(0, cut))) {
        Refuse(base + *bad, bytes.substr(*bad));
    }
    held_.assign(bytes.substr(cut));
    return bytes.substr(0, cut);
}

void InputDecoder::Finish() {
    if (held_.empty()) return;
    const std::size_t bad = FindInvalidUtf8(held_).value_or(0);
    Refuse(total_ - held_.size() + bad, std::string_view(held_).substr(bad));
}

std::string DecodeInput(const InputText& input, Encoding encoding) {
    InputDecoder decoder(encoding);
    std::string text;
    for (std::size_t i = 0; i < input.sources.size(); ++i) {
        const std::size_t start = input.sources[i].start;
        const std::size_t end =
            i + 1 < input.sources.size() ? input.sources[i + 1].start : input.bytes.size();
        decoder.BeginInput(input.sources[i].name);
        decoder.Decode(std::string_view(input.bytes).substr(start, end - start), text);
    }
    decoder.Finish();
    return text;
}

}  // namespace roz::cli
