// SPDX-License-Identifier: MIT
// The byte ranges of well-formed UTF-8, written once for the engine and kudrnej.
//
// A sequence is one byte below 0x80, or a lead byte followed by one to three
// continuation bytes (0x80..0xBF). The second byte's range is narrower after
// four lead bytes, which rules out overlong forms (after E0 and F0), UTF-16
// surrogates (after ED) and code points above U+10FFFF (after F4):
//   SequenceSize(0xC5) == 2, SecondByte(0xE0).Holds(0x9F) == false
#pragma once

#include <cstddef>

namespace roz::utf8 {

// An inclusive range of byte values.
struct ByteRange {
    unsigned char Low;
    unsigned char High;

    constexpr bool Holds(unsigned char b) const noexcept {
        return static_cast<unsigned char>(b - Low) <= High - Low;
    }
};

inline constexpr ByteRange kContinuation{0x80, 0xBF};
// Lead bytes by the size of the sequence they begin; C0, C1 and F5..FF begin none.
inline constexpr ByteRange kLead2{0xC2, 0xDF};
inline constexpr ByteRange kLead3{0xE0, 0xEF};
inline constexpr ByteRange kLead4{0xF0, 0xF4};

constexpr bool IsContinuation(unsigned char b) noexcept { return kContinuation.Holds(b); }

// Bytes of the sequence that `lead` begins: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for a byte that begins none (a continuation byte, C0, C1, F5..FF).
constexpr std::size_t SequenceSize(unsigned char lead) noexcept {
    return lead < 0x80          ? 1
           : kLead2.Holds(lead) ? 2
           : kLead3.Holds(lead) ? 3
           : kLead4.Holds(lead) ? 4
                                : 0;
}

// The range of the byte after the lead byte `lead`; every later byte is a
// continuation byte of any value.
constexpr ByteRange SecondByte(unsigned char lead) noexcept {
    switch (lead) {
        case 0xE0:
            return {0xA0, 0xBF};  // shorter forms are overlong
        case 0xED:
            return {0x80, 0x9F};  // ED A0..BF would be surrogates
        case 0xF0:
            return {0x90, 0xBF};  // shorter forms are overlong
        case 0xF4:
            return {0x80, 0x8F};  // above would pass U+10FFFF
        default:
            return kContinuation;
    }
}

}  // namespace roz::utf8
