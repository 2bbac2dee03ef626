// SPDX-License-Identifier: MIT
// Plain models of UTF-8 and Windows-1250, written apart from the engine and
// kudrnej so that the fuzz targets can check them against something
// independent. Slow and simple on purpose.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace roz::fuzz {

// UTF-8 bytes of a code point: Utf8(0x161) == "š".
inline std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A character of a text: its bytes, and its code point when it is a
// well-formed sequence (shortest form, no surrogate, at most U+10FFFF).
struct Character {
    std::string_view bytes;
    char32_t code = 0;
    bool valid = false;
};

// Splits a text into characters; every byte that is no well-formed sequence
// is a character of its own: Characters("a\xC3") has two, the second invalid.
inline std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t size = 1;
        char32_t c = b;
        char32_t least = 0;
        if (b >= 0xC0 && b < 0xE0) {
            size = 2, c = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b < 0xF0) {
            size = 3, c = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b < 0xF8) {
            size = 4, c = b & 0x07, least = 0x10000;
        }
        bool valid = b < 0x80 || (size > 1 && i + size <= text.size());
        for (std::size_t k = 1; valid && k < size; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) size = 1, c = b;
        chars.push_back({text.substr(i, size), c, valid});
        i += size;
    }
    return chars;
}

// The code point of each Windows-1250 byte, 0 for the five bytes the code
// page leaves undefined, as the C library's iconv reads them one at a time.
inline const std::vector<char32_t>& Windows1250() {
    static const std::vector<char32_t> table = [] {
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1250");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "iconv has no WINDOWS-1250\n");
            std::abort();
        }
        std::vector<char32_t> codes(256, 0);
        for (std::size_t b = 1; b < 256; ++b) {
            char in[1] = {static_cast<char>(b)};
            unsigned char out[4] = {};
            char* inp = in;
            char* outp = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1;
            std::size_t outLeft = 4;
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1)) {
                codes[b] =
                    static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
            }
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(cd);
        return codes;
    }();
    return table;
}

}  // namespace roz::fuzz
