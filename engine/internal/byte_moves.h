// SPDX-License-Identifier: MIT
// Loads, copies and moves of short stretches of bytes, for the rewriting of a
// piece in place: whole blocks that may run past the ends into the buffers'
// slack. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/text.h"
#include "engine/utf8.h"

namespace roz::detail {

// IsCharStart with its common case, a byte that continues nothing, in line.
inline bool StartsChar(const char* s, std::size_t n, std::size_t p) noexcept {
    return p >= n || !utf8::IsContinuation(static_cast<unsigned char>(s[p])) ||
           IsCharStart(s, n, p);
}

inline std::uint64_t Load8(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Writes the bytes of `word` that `mask` keeps (the first few) at dst, the
// rest of the eight bytes there as they were: they are read and written back,
// so a stretch still to be moved out of them stays whole.
//   Merge8(p, 'v', 0xFF) writes "v" at p
inline void Merge8(char* dst, std::uint64_t word, std::uint64_t mask) noexcept {
    const std::uint64_t now = (Load8(dst) & ~mask) | (word & mask);
    std::memcpy(dst, &now, 8);
}

// Copies the 16 bytes at src to dst.
inline void Copy16(char* dst, const char* src) noexcept {
    std::uint64_t a[2];
    std::memcpy(a, src, 16);
    std::memcpy(dst, a, 16);
}

// Copies n bytes from src to dst in whole blocks of 16, which may read and
// write up to 15 bytes past both ends (the ranges must not overlap).
inline void CopyBlocks(char* dst, const char* src, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; i += 16) Copy16(dst + i, src + i);
}

// Copies n bytes from src to dst in blocks of 64, at least one, which may
// read and write up to 64 bytes past both ends (the ranges must not
// overlap): most stretches between two replacements take one block, which
// spares the loop's end a branch that the processor cannot foresee.
inline void CopyWide(char* dst, const char* src, std::size_t n) noexcept {
    std::size_t i = 0;
    do {
        Copy16(dst + i, src + i);
        Copy16(dst + i + 16, src + i + 16);
        Copy16(dst + i + 32, src + i + 32);
        Copy16(dst + i + 48, src + i + 48);
        i += 64;
    } while (i < n);
}

// memmove for the short stretches between replacements: every byte is loaded
// before any is stored, so the two ranges may overlap either way.
inline void Move(char* dst, const char* src, std::size_t n) noexcept {
    if (n > 32) {
        std::memmove(dst, src, n);
    } else if (n >= 16) {
        std::uint64_t a[2];
        std::uint64_t b[2];
        std::memcpy(a, src, 16);
        std::memcpy(b, src + n - 16, 16);
        std::memcpy(dst, a, 16);
        std::memcpy(dst + n - 16, b, 16);
    } else if (n >= 8) {
        const std::uint64_t a = Load8(src);
        const std::uint64_t b = Load8(src + n - 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a;
        std::uint32_t b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
        const char a = src[0];
        const char b = src[n / 2];
        const char c = src[n - 1];
        dst[0] = a;
        dst[n / 2] = b;
        dst[n - 1] = c;
    }
}

}  // namespace roz::detail
