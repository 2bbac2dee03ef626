// SPDX-License-Identifier: MIT
// Fuzzes how kudrnej reads and writes text (cli/encoding.h, cli/run.h):
// checking UTF-8, converting from and to Windows-1250, and naming the input
// and byte offset of the first byte refused, against the plain models of
// text_model.h.
//
// Input: one flag byte, two split points and a chunking (from the back), then
// the bytes. The bytes are read as UTF-8 (through HostileText when flag 1 is
// set) and as Windows-1250: whole, split into up to three inputs, and fed to
// kudrnej's InputDecoder in blocks of random size, cut anywhere (UTF-8 blocks
// after a whole character now and then through Check, without the copy).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/decoder.h"
#include "cli/encoding.h"
#include "cli/failure.h"
#include "fuzz/hostile_text.h"
#include "fuzz/text_model.h"
#include "reference/compare.h"

namespace {

using roz::fuzz::Characters;
using roz::fuzz::Utf8;
using roz::fuzz::Windows1250;
using roz::reference::Escaped;

[[noreturn]] void Fail(const char* what, std::string_view input, const std::string& got,
                       const std::string& want) {
    std::fprintf(stderr, "%s differs for \"%s\":\n  kudrnej: %s\n  model:   %s\n", what,
                 Escaped(input).c_str(), got.c_str(), want.c_str());
    std::abort();
}

std::string Show(const std::optional<std::size_t>& offset) {
    return offset ? std::to_string(*offset) : "none";
}

std::optional<std::size_t> FirstInvalid(std::string_view text) {
    std::size_t at = 0;
    for (const auto& ch : Characters(text)) {
        if (!ch.valid) return at;
        at += ch.bytes.size();
    }
    return std::nullopt;
}

const std::unordered_map<char32_t, char>& Windows1250Bytes() {
    static const std::unordered_map<char32_t, char> bytes = [] {
        std::unordered_map<char32_t, char> map;
        for (std::size_t b = 0; b < 256; ++b) {
            if (b == 0 || Windows1250()[b] != 0) map[Windows1250()[b]] = static_cast<char>(b);
        }
        return map;
    }();
    return bytes;
}

void CheckUtf8(std::string_view text) {
    const auto invalid = roz::cli::FindInvalidUtf8(text);
    const auto want = FirstInvalid(text);
    if (invalid != want) Fail("FindInvalidUtf8", text, Show(invalid), Show(want));
    if (want) return;

    // Valid UTF-8 to Windows-1250: every character the code page holds becomes
    // its byte; the first one it lacks stops the conversion there.
    std::string bytes;
    std::optional<std::size_t> lacking;
    std::size_t at = 0;
    for (const auto& ch : Characters(text)) {
        const auto found = Windows1250Bytes().find(ch.code);
        if (found == Windows1250Bytes().end()) {
            lacking = at;
            break;
        }
        bytes += found->second;
        at += ch.bytes.size();
    }
    const roz::cli::Conversion encoded = roz::cli::ToWindows1250(text);
    if (encoded.failed_at != lacking) {
        Fail("ToWindows1250 stop", text, Show(encoded.failed_at), Show(lacking));
    }
    if (lacking) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X",
                      static_cast<unsigned>(Characters(text.substr(*lacking)).front().code));
        const std::string got = roz::cli::CodePointName(text, *lacking);
        if (got != name) Fail("CodePointName", text, got, name);
    } else if (encoded.text != bytes) {
        Fail("ToWindows1250", text, Escaped(encoded.text), Escaped(bytes));
    }
}

void CheckWindows1250(std::string_view bytes) {
    std::string text;
    std::optional<std::size_t> undefined;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b != 0 && Windows1250()[b] == 0) {
            undefined = i;
            break;
        }
        text += Utf8(Windows1250()[b]);
    }
    const roz::cli::Conversion decoded = roz::cli::FromWindows1250(bytes);
    if (decoded.failed_at != undefined) {
        Fail("FromWindows1250 stop", bytes, Show(decoded.failed_at), Show(undefined));
    }
    if (undefined) return;
    if (decoded.text != text) Fail("FromWindows1250", bytes, Escaped(decoded.text), Escaped(text));
    // What was read from Windows-1250 writes back to the same bytes.
    const roz::cli::Conversion encoded = roz::cli::ToWindows1250(decoded.text);
    if (encoded.failed_at || encoded.text != bytes) {
        Fail("Windows-1250 round trip", bytes, Escaped(encoded.text), Escaped(bytes));
    }
}

// The inputs fed to an InputDecoder in blocks of 1 to `longest` bytes, as
// kudrnej reads them: the text, or the Failure's message.
std::string Streamed(const roz::cli::InputText& input, roz::cli::Encoding encoding,
                     std::uint32_t chunking) {
    static constexpr std::size_t kLongest[] = {1, 2, 3, 4, 5, 7, 64, 65536};
    const std::size_t longest = kLongest[chunking & 7];
    std::uint32_t state = chunking | 1;
    roz::cli::InputDecoder decoder(encoding);
    std::string text;
    for (std::size_t i = 0; i < input.sources.size(); ++i) {
        const std::size_t start = input.sources[i].start;
        const std::size_t end =
            i + 1 < input.sources.size() ? input.sources[i + 1].start : input.bytes.size();
        std::string_view rest = std::string_view(input.bytes).substr(start, end - start);
        decoder.BeginInput(input.sources[i].name);
        while (!rest.empty()) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const std::size_t size = std::min(rest.size(), 1 + state % longest);
            const std::string_view block = rest.substr(0, size);
            if (encoding == roz::cli::Encoding::Utf8 && !decoder.Holding() && (state & 0x100)) {
                text.append(decoder.Check(block));  // as kudrnej reads on several threads
            } else {
                decoder.Decode(block, text);
            }
            rest.remove_prefix(size);
        }
    }
    decoder.Finish();
    return text;
}

// The joined inputs through DecodeInput and through an InputDecoder fed in
// blocks: the result, or the message naming the input and the offset within
// it of the first byte refused.
void CheckInputs(std::string_view bytes, std::size_t split1, std::size_t split2,
                 std::uint32_t chunking, roz::cli::Encoding encoding) {
    roz::cli::InputText input;
    input.bytes = std::string(bytes);
    const std::size_t a = split1 % (bytes.size() + 1);
    const std::size_t b = a + split2 % (bytes.size() - a + 1);
    input.sources = {{"one", 0}, {"two", a}, {"three", b}};

    std::optional<std::size_t> refused;
    std::string want;
    if (encoding == roz::cli::Encoding::Utf8) {
        refused = FirstInvalid(bytes);
        want = std::string(bytes);
    } else {
        for (std::size_t i = 0; i < bytes.size() && !refused; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte != 0 && Windows1250()[byte] == 0) refused = i;
            want += Utf8(Windows1250()[byte]);
        }
    }
    if (refused) {
        // The last input that starts at or before the byte holds it.
        const auto& sources = input.sources;
        std::size_t k = 0;
        while (k + 1 < sources.size() && sources[k + 1].start <= *refused) ++k;
        const std::string where =
            sources[k].name + ": " +
            (encoding == roz::cli::Encoding::Utf8 ? std::string("not valid UTF-8 at byte offset ")
                                                  : std::string("byte "));
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[*refused])));
        const std::string offset = std::to_string(*refused - sources[k].start);
        want = encoding == roz::cli::Encoding::Utf8
                   ? where + offset + "; if it is Windows-1250 text, use --encoding=windows-1250"
                   : where + hex + " at byte offset " + offset + " is not a Windows-1250 character";
    }
    const auto check = [&](const char* what, auto&& decode) {
        std::string got;
        try {
            got = decode();
            if (refused) Fail(what, bytes, "accepted", want);
        } catch (const roz::cli::Failure& e) {
            got = e.what();
            if (!refused) Fail(what, bytes, "refused: " + got, "accepted");
        }
        if (got != want) Fail(what, bytes, Escaped(got), Escaped(want));
    };
    check("DecodeInput", [&] { return roz::cli::DecodeInput(input, encoding); });
    check("InputDecoder in blocks", [&] { return Streamed(input, encoding, chunking); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Windows1250Bytes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    const auto split1 = input.ConsumeIntegral<std::uint16_t>();
    const auto split2 = input.ConsumeIntegral<std::uint16_t>();
    const auto chunking = input.ConsumeIntegral<std::uint32_t>();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const std::string text = (flags & 1) != 0 ? roz::fuzz::HostileText(bytes) : bytes;

    CheckUtf8(text);
    CheckWindows1250(bytes);
    CheckInputs(text, split1, split2, chunking, roz::cli::Encoding::Utf8);
    CheckInputs(bytes, split1, split2, chunking, roz::cli::Encoding::Windows1250);
    return 0;
}
