#include "cli/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/text.h"
#include "engine/utf8.h"

namespace roz::cli {
namespace {

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
            throw std::runtime_error(std::string("no conversion from ") + from + " to " + to +
                                     ": " + std::strerror(errno));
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
    return Converter("WINDOWS-1250", "UTF-8").Convert(text);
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
