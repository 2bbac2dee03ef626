// SPDX-License-Identifier: MIT
// The case pairs as byte tables, shared by the text operations and the case
// change. Internal to the engine.
//
// All 66 pairs are ASCII letters or two-byte UTF-8 sequences whose partners
// share the lead byte (0xC3, 0xC4 or 0xC5), so a case mapping rewrites at most
// the continuation byte and never changes a length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace roz::detail {

// The 40 accented case pairs (small letter, capital) as code points.
inline constexpr std::array<std::array<char32_t, 2>, 40> kAccentedPairs = {{
    {0x00E1, 0x00C1}, {0x00E2, 0x00C2}, {0x0103, 0x0102}, {0x00E4, 0x00C4}, {0x0105, 0x0104},
    {0x0107, 0x0106}, {0x00E7, 0x00C7}, {0x010D, 0x010C}, {0x010F, 0x010E}, {0x0111, 0x0110},
    {0x00E9, 0x00C9}, {0x0119, 0x0118}, {0x00EB, 0x00CB}, {0x011B, 0x011A}, {0x00ED, 0x00CD},
    {0x00EE, 0x00CE}, {0x013A, 0x0139}, {0x013E, 0x013D}, {0x0142, 0x0141}, {0x0144, 0x0143},
    {0x0148, 0x0147}, {0x00F3, 0x00D3}, {0x00F4, 0x00D4}, {0x0151, 0x0150}, {0x00F6, 0x00D6},
    {0x0155, 0x0154}, {0x0159, 0x0158}, {0x015B, 0x015A}, {0x015F, 0x015E}, {0x0161, 0x0160},
    {0x0163, 0x0162}, {0x0165, 0x0164}, {0x00FA, 0x00DA}, {0x016F, 0x016E}, {0x0171, 0x0170},
    {0x00FC, 0x00DC}, {0x00FD, 0x00DD}, {0x017A, 0x0179}, {0x017C, 0x017B}, {0x017E, 0x017D},
}};

// upper[b] / lower[b] for an ASCII byte b; continuation maps for the lead bytes
// 0xC3..0xC5: entry [lead - 0xC3][cont - 0x80] is the partner's continuation
// byte, or the byte itself where the character has no partner that way.
struct CaseTables {
    std::array<unsigned char, 128> upperAscii{};
    std::array<unsigned char, 128> lowerAscii{};
    std::array<std::array<unsigned char, 64>, 3> upper{};
    std::array<std::array<unsigned char, 64>, 3> lower{};
};

constexpr CaseTables MakeCaseTables() {
    CaseTables t{};
    for (std::size_t b = 0; b < 128; ++b) {
        t.upperAscii[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
        t.lowerAscii[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    }
    for (std::size_t lead = 0; lead < 3; ++lead) {
        for (std::size_t cont = 0; cont < 64; ++cont) {
            t.upper[lead][cont] = static_cast<unsigned char>(0x80 + cont);
            t.lower[lead][cont] = static_cast<unsigned char>(0x80 + cont);
        }
    }
    for (const auto& pair : kAccentedPairs) {
        const char32_t small = pair[0];
        const char32_t capital = pair[1];
        const std::size_t lead = (small >> 6) - 0x03;  // 0xC3 - 0xC0
        t.upper[lead][small & 0x3F] = static_cast<unsigned char>(0x80 | (capital & 0x3F));
        t.lower[lead][capital & 0x3F] = static_cast<unsigned char>(0x80 | (small & 0x3F));
    }
    return t;
}

inline constexpr CaseTables kCase = MakeCaseTables();

}  // namespace roz::detail
