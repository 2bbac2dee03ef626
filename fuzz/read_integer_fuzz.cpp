// SPDX-License-Identifier: MIT
// Fuzzes the reading of a number field's text (roz::ReadInteger).
//
// Every input is read twice: by ReadInteger and by a plain reading written
// straight from its contract (spaces, sign, prefix, digits, range); the two
// must agree. Inputs of at least five bytes also give a 64-bit value, often
// just inside or outside the 32-bit range, whose renderings (decimal, "$",
// "x" and "0x" hex, with leading spaces and a sign) must read back as that
// value when it fits and as 0 when it does not.
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/integer.h"

namespace {

bool IsDigitOf(char c, int base) {
    if (c >= '0' && c <= '9') return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// The contract, read one step at a time.
std::int32_t PlainReading(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    text.remove_prefix(first);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    for (const char c : text) {
        if (!IsDigitOf(c, base)) return 0;
    }
    const std::size_t significant = text.find_first_not_of('0');
    if (significant == std::string_view::npos) return 0;  // all zeros
    text.remove_prefix(significant);
    if (text.size() > (base == 10 ? 10U : 8U)) return 0;  // beyond 2^32 whatever the digits
    std::uint64_t magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (negative) {
        if (magnitude > 2147483648U) return 0;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 2147483647U) return 0;
    return static_cast<std::int32_t>(magnitude);
}

[[noreturn]] void Fail(std::string_view text, std::int32_t got, std::int32_t want) {
    std::fprintf(stderr, "ReadInteger(\"%.*s\") gave %d, expected %d\n",
                 static_cast<int>(text.size()), text.data(), got, want);
    std::abort();
}

void Check(std::string_view text, std::int32_t want) {
    const std::int32_t got = roz::ReadInteger(text);
    if (got != want) Fail(text, got, want);
}

std::string Hex(std::uint64_t magnitude, bool capitals) {
    char digits[24];
    std::snprintf(digits, sizeof digits, capitals ? "%llX" : "%llx",
                  static_cast<unsigned long long>(magnitude));
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, PlainReading(text));

    if (size >= 5) {
        std::int32_t low = 0;
        std::memcpy(&low, data, sizeof low);
        const auto offset = static_cast<std::int8_t>(data[0]);
        std::int64_t value = low;
        switch (data[4] % 4) {
            case 1:
                value = INT32_MAX + std::int64_t{offset};
                break;  // about the largest
            case 2:
                value = INT32_MIN + std::int64_t{offset};
                break;  // about the smallest
            case 3:
                value = std::int64_t{low} * 65536;
                break;  // mostly far outside
            default:
                break;
        }
        const bool fits = value >= INT32_MIN && value <= INT32_MAX;
        const std::int32_t want = fits ? static_cast<std::int32_t>(value) : 0;
        const std::string spaces(static_cast<std::size_t>(data[1] % 4), ' ');
        const bool negative = value < 0;
        const auto magnitude = static_cast<std::uint64_t>(negative ? -value : value);
        const std::string sign = negative ? "-" : (data[2] % 2 ? "+" : "");
        const bool capitals = data[3] % 2 == 1;
        Check(spaces + sign + std::to_string(magnitude), want);
        Check(spaces + sign + "$" + Hex(magnitude, capitals), want);
        Check(spaces + sign + (capitals ? "0X" : "0x") + Hex(magnitude, capitals), want);
        Check(spaces + sign + (capitals ? "X" : "x") + Hex(magnitude, capitals), want);
    }
    return 0;
}
