// SPDX-License-Identifier: MIT
#include "cli/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/simd.h"
#include "engine/text.h"
#include "engine/utf8.h"
#include "i18n/messages.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define ROZ_UTF8_LOOKUP 1
#endif

namespace roz::cli {
namespace {

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
            throw std::runtime_error(i18n::Format(i18n::Tr("no conversion from %s to %s: %s"),
                                                  {from, to, std::strerror(errno)}));
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    Conversion Convert(std::string_view input) {
        std::string in(input);  // iconv wants a mutable input pointer
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        Conversion result;
        result.text.resize(in.size() * 2 + 16);
        std::size_t written = 0;
        while (true) {
            char* out_ptr = result.text.data() + written;
            std::size_t out_left = result.text.size() - written;
            // A null input flushes the shift state once the whole input is converted.
            const std::size_t rc = in_left > 0 ? iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left)
                                               : iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
            written = static_cast<std::size_t>(out_ptr - result.text.data());
            if (rc != static_cast<std::size_t>(-1)) {
                if (in_left == 0) break;
                continue;
            }
            if (errno == E2BIG) {
                result.text.resize(result.text.size() * 2);
                continue;
            }
            // EILSEQ: no counterpart; EINVAL: a sequence cut off at the end.
            result.failed_at = static_cast<std::size_t>(in_ptr - in.data());
            break;
        }
        result.text.resize(written);
        return result;
    }

private:
    iconv_t cd_;
};

#if ROZ_UTF8_LOOKUP
// UTF-8 validity sixteen bytes at a time, without branches: every byte is
// judged by the high nibble of the byte before it, the low nibble of the byte
// before it and its own high nibble, each looked up in a table of error kinds
// (one bit each) that the pair of bytes may show; an error kind that all
// three tables name is an error. Whether a byte must continue a three- or
// four-byte sequence comes from the bytes two and three places back.
namespace lookup {
constexpr unsigned char kTooShort = 1 << 0;      // lead byte, then no continuation byte
constexpr unsigned char kTooLong = 1 << 1;       // ASCII, then a continuation byte
constexpr unsigned char kOverlong3 = 1 << 2;     // E0 80..9F
constexpr unsigned char kTooLarge = 1 << 3;      // F4 90..BF, F5..FF
constexpr unsigned char kSurrogate = 1 << 4;     // ED A0..BF
constexpr unsigned char kOverlong2 = 1 << 5;     // C0, C1
constexpr unsigned char kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr unsigned char kOverlong4 = 1 << 6;     // F0 80..8F
constexpr unsigned char kTwoConts = 1 << 7;      // two continuation bytes: allowed only where
                                                 // a three- or four-byte sequence needs them
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;
constexpr unsigned char kLarge = kCarry | kTooLarge | kTooLarge1000;
alignas(16) static constexpr unsigned char kByte1High[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
alignas(16) static constexpr unsigned char kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge | kSurrogate,
    kLarge,
    kLarge};
alignas(16) static constexpr unsigned char kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};
}  // namespace lookup

__attribute__((target("ssse3"))) bool ValidByLookup(const unsigned char* p,
                                                    std::size_t n) noexcept {
    using namespace lookup;
    const auto table = [](const unsigned char* t) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
    };
    const __m128i byte1High = table(kByte1High);
    const __m128i byte1Low = table(kByte1Low);
    const __m128i byte2High = table(kByte2High);
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i third = _mm_set1_epi8(static_cast<char>(0xE0 - 0x80));
    const __m128i fourth = _mm_set1_epi8(static_cast<char>(0xF0 - 0x80));
    const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
    __m128i errors = _mm_setzero_si128();
    __m128i before = _mm_setzero_si128();  // the block before, ASCII before the text
    const auto check = [&](__m128i block) __attribute__((target("ssse3"))) {
        const __m128i prev1 = _mm_alignr_epi8(block, before, 15);
        const __m128i kinds = _mm_and_si128(
            _mm_and_si128(
                _mm_shuffle_epi8(byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), low4)),
                _mm_shuffle_epi8(byte1Low, _mm_and_si128(prev1, low4))),
            _mm_shuffle_epi8(byte2High, _mm_and_si128(_mm_srli_epi16(block, 4), low4)));
        const __m128i prev2 = _mm_alignr_epi8(block, before, 14);
        const __m128i prev3 = _mm_alignr_epi8(block, before, 13);
        // Bit 7 set where a three- or four-byte sequence needs a continuation byte.
        const __m128i needed = _mm_and_si128(
            _mm_or_si128(_mm_subs_epu8(prev2, third), _mm_subs_epu8(prev3, fourth)), high);
        errors = _mm_or_si128(errors, _mm_xor_si128(needed, kinds));
        before = block;
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    // The rest and at least one byte of ASCII after it, so that a sequence
    // cut off by the end is found as one cut off by ASCII.
    alignas(16) unsigned char rest[16] = {};
    if (n > i) std::memcpy(rest, p + i, n - i);
    check(_mm_load_si128(reinterpret_cast<const __m128i*>(rest)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

// The same thirty-two bytes at a time: each half of a block is judged as
// above, the bytes before its second half being the end of its first.
__attribute__((target("avx2"))) bool ValidByLookup32(const unsigned char* p,
                                                     std::size_t n) noexcept {
    using namespace lookup;
    const __m256i byte1High =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte1High)));
    const __m256i byte1Low =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte1Low)));
    const __m256i byte2High =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte2High)));
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const __m256i third = _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80));
    const __m256i fourth = _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80));
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
    __m256i errors = _mm256_setzero_si256();
    __m256i before = _mm256_setzero_si256();  // the block before, ASCII before the text
    const auto check = [&](__m256i block) __attribute__((target("avx2"))) {
        // The second half of the block before, then the first half of this one.
        const __m256i seam = _mm256_permute2x128_si256(before, block, 0x21);
        const __m256i prev1 = _mm256_alignr_epi8(block, seam, 15);
        const __m256i kinds = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low4)),
                _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, low4))),
            _mm256_shuffle_epi8(byte2High, _mm256_and_si256(_mm256_srli_epi16(block, 4), low4)));
        const __m256i prev2 = _mm256_alignr_epi8(block, seam, 14);
        const __m256i prev3 = _mm256_alignr_epi8(block, seam, 13);
        const __m256i needed = _mm256_and_si256(
            _mm256_or_si256(_mm256_subs_epu8(prev2, third), _mm256_subs_epu8(prev3, fourth)), high);
        errors = _mm256_or_si256(errors, _mm256_xor_si256(needed, kinds));
        before = block;
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) check(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    alignas(32) unsigned char rest[32] = {};
    if (n > i) std::memcpy(rest, p + i, n - i);
    check(_mm256_load_si256(reinterpret_cast<const __m256i*>(rest)));
    return _mm256_testz_si256(errors, errors) != 0;
}
#endif

// UTF-8 validity as a state machine whose transitions for one byte sit in
// one 64-bit word: six bits per state, each holding the next state's own
// offset, so that a step is a load that does not wait for the state and a
// shift that does.
class Utf8Machine {
public:
    // A state is kept as its offset in the words: six times its number.
    enum State : unsigned {
        kAccept,  // between characters; must be 0
        kError,
        kNeed1,  // continuation bytes still to come
        kNeed2,
        kNeed3,
        kAfterE0,  // the second byte's range is narrower after these
        kAfterED,
        kAfterF0,
        kAfterF4,
    };

    constexpr Utf8Machine() {
        for (unsigned b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            Set(b, kAccept, First(byte));
            Set(b, kError, kError);
            const bool cont = utf8::IsContinuation(byte);
            Set(b, kNeed1, cont ? kAccept : kError);
            Set(b, kNeed2, cont ? kNeed1 : kError);
            Set(b, kNeed3, cont ? kNeed2 : kError);
            Set(b, kAfterE0, utf8::SecondByte(0xE0).Holds(byte) ? kNeed1 : kError);
            Set(b, kAfterED, utf8::SecondByte(0xED).Holds(byte) ? kNeed1 : kError);
            Set(b, kAfterF0, utf8::SecondByte(0xF0).Holds(byte) ? kNeed2 : kError);
            Set(b, kAfterF4, utf8::SecondByte(0xF4).Holds(byte) ? kNeed2 : kError);
        }
    }

    // True when `text` is whole, valid UTF-8. Two halves are checked side by
    // side, split where a character starts (in valid text, at any byte that
    // does not continue a character): each step waits for the one before.
    bool Valid(std::string_view text) const noexcept {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t n = text.size();
#if ROZ_UTF8_LOOKUP
        if (SimdHas(SimdLevel::Avx2)) return ValidByLookup32(p, n);
        if (SimdHas(SimdLevel::Ssse3)) return ValidByLookup(p, n);
#endif
        std::size_t mid = n / 2;
        for (std::size_t k = 0; mid < n && (p[mid] & 0xC0) == 0x80; ++k, ++mid) {
            if (k == 3) return false;  // more continuation bytes than any character has
        }
        std::uint64_t a = kAccept;
        std::uint64_t b = kAccept;
        const std::size_t pairs = std::min(mid, n - mid);
        for (std::size_t i = 0; i < pairs; ++i) {
            a = row_[p[i]] >> (a & 63);
            b = row_[p[mid + i]] >> (b & 63);
        }
        for (std::size_t i = pairs; i < mid; ++i) a = row_[p[i]] >> (a & 63);
        for (std::size_t i = mid + pairs; i < n; ++i) b = row_[p[i]] >> (b & 63);
        return (a & 63) == kAccept && (b & 63) == kAccept;
    }

private:
    static constexpr unsigned First(unsigned char b) {
        switch (b) {
            case 0xE0:
                return kAfterE0;
            case 0xED:
                return kAfterED;
            case 0xF0:
                return kAfterF0;
            case 0xF4:
                return kAfterF4;
            default:
                break;
        }
        constexpr unsigned kNeed[] = {kError, kAccept, kNeed1, kNeed2, kNeed3};
        return kNeed[utf8::SequenceSize(b)];
    }
    constexpr void Set(unsigned b, unsigned from, unsigned to) {
        row_[b] |= std::uint64_t{to * 6} << (from * 6);
    }

    std::uint64_t row_[256] = {};
};

constexpr Utf8Machine kUtf8;

}  // namespace

std::optional<std::size_t> FindInvalidUtf8(std::string_view text) {
    if (kUtf8.Valid(text)) return std::nullopt;
    // Where exactly: the first byte that CharSize takes as a character of its
    // own although it is no ASCII.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t size = CharSize(text, i);
        if (size == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return i;
        i += size;
    }
    return std::nullopt;
}

std::size_t CutSequenceStart(std::string_view data) {
    const std::size_t n = data.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto lead = static_cast<unsigned char>(data[n - k]);
        if (utf8::IsContinuation(lead)) continue;  // look further back
        if (utf8::SequenceSize(lead) <= k) return n;
        // The second byte's range depends on the lead, as in a full check.
        if (k >= 2 && !utf8::SecondByte(lead).Holds(static_cast<unsigned char>(data[n - k + 1]))) {
            return n;
        }
        return n - k;
    }
    return n;
}

Conversion FromWindows1250(std::string_view bytes) {
    return Converter("UTF-8", "WINDOWS-1250").Convert(bytes);
}

Conversion ToWindows1250(std::string_view text) {
    Converter converter("WINDOWS-1250", "UTF-8");
    Conversion result = converter.Convert(text);
    // Every character the code page has is one byte of it. The C library's
    // converter passes over a few characters without a word (the tag
    // characters of plane 14, U+E0000 and after), so a result shorter than
    // the characters converted has lost one: the first such stops it, as a
    // character the code page lacks does.
    const std::size_t done = result.failed_at.value_or(text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < done; ++i) {
        characters += !utf8::IsContinuation(static_cast<unsigned char>(text[i]));
    }
    if (result.text.size() == characters) return result;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < done; ++kept) {
        const std::size_t size = CharSize(text, i);
        if (converter.Convert(text.substr(i, size)).text.size() != 1) {
            result.text.resize(kept);
            result.failed_at = i;
            break;
        }
        i += size;
    }
    return result;
}

std::string CodePointName(std::string_view text, std::size_t offset) {
    const std::size_t size = CharSize(text, offset);
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[offset + k]); };
    char32_t cp = 0;
    if (size == 1) {
        cp = byte(0);
    } else {
        constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
        cp = byte(0) & kLeadMask[size];
        for (std::size_t k = 1; k < size; ++k) cp = (cp << 6) | (byte(k) & 0x3Fu);
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

}  // namespace roz::cli
