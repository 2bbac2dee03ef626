// SPDX-License-Identifier: MIT
#include "engine/integer.h"

namespace roz {

// Reads the text in one pass from left to right, sign before base prefix, so "-$10" gives -16 but
// "$-10" gives 0.
std::int32_t ReadInteger(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return 0;
    // The negative side reaches one further: "-2147483648" is read, "2147483648" gives 0.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            // Trailing spaces end here too: "12 " gives 0, not 12.
            return 0;
        }
        value = value * base + digit;
        // Checked after each digit, so value is at most 2^31 before the next step and value * 16 +
        // 15 fits 64 bits however long the text.
        if (value > limit) return 0;
    }
    // Negated while still 64 bits wide, as 2147483648 has no positive 32-bit form.
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace roz
