// SPDX-License-Identifier: MIT
#include "engine/internal/char_count.h"

#include <algorithm>

#include "engine/internal/two_byte_block.h"
#include "engine/simd.h"
#include "engine/text.h"

namespace roz::detail {

// The characters of `text` as the case change counts them: a valid UTF-8
// sequence is one, and so is every byte outside one (CharSize). Text of
// ASCII and two-byte characters, the common one in Czech, is counted 64
// bytes at a time; the rest goes one character at a time.
std::uint64_t CountChars(std::string_view text) {
    std::uint64_t count = 0;
    const std::size_t n = text.size();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (SimdHas(SimdLevel::Sse2)) {
            // Four blocks at a time, their masks side by side in 64 bits.
            std::uint64_t lead = 0;  // the last byte counted is a lead byte
            for (; i + 64 <= n; i += 64) {
                const TwoByteBlock b0(p + i), b1(p + i + 16), b2(p + i + 32), b3(p + i + 48);
                const auto join = [](unsigned m0, unsigned m1, unsigned m2, unsigned m3) {
                    return std::uint64_t{m0} | std::uint64_t{m1} << 16 | std::uint64_t{m2} << 32 |
                           std::uint64_t{m3} << 48;
                };
                const std::uint64_t high = join(b0.high, b1.high, b2.high, b3.high);
                const std::uint64_t continuations =
                    join(b0.continuations, b1.continuations, b2.continuations, b3.continuations);
                const std::uint64_t leads = join(b0.leads, b1.leads, b2.leads, b3.leads);
                if (!OnlyTwoByte(high, continuations, leads, lead)) break;
                count += CountBits64(~continuations);
                lead = leads >> 63;
            }
            // A lead byte is counted once its character is known to be whole.
            i -= lead;
            count -= lead;
        }
#endif
        for (const std::size_t until = std::min(n, i + 16); i < until; ++count) {
            const unsigned char first = p[i];
            if (first < 0x80) {
                ++i;
            } else if (first >= 0xC2 && first <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
                i += 2;
            } else {
                i += CharSize(text, i);
            }
        }
    }
    return count;
}

}  // namespace roz::detail
