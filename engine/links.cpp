// SPDX-License-Identifier: MIT
#include "engine/links.h"

#include <array>
#include <cstdint>

#include "engine/simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace roz {
namespace {

// Byte classes, ASCII only.
enum : std::uint8_t {
    kLocal = 1,     // may stand before the @ of an e-mail address: letters, digits, . + - _
    kSegment = 2,   // a domain segment: letters, digits, _ -
    kMention = 4,   // after the @ of a mention: letters, digits, _ .
    kWebStart = 8,  // may begin www., a scheme or mailto: (w h f m in either case)
    kSpace = 16,    // whitespace
    kOpener = 32,   // a web address may follow it: whitespace, * _ ~ ( [ { <
    kBarrier = 64,  // no span holds it: whitespace, < > ] }
    kPunct = 128,   // dropped from the end of a web address: ? ! . , : * _ ~
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (std::size_t b = 0; b < 128; ++b) {
        const bool alnum =
            (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        if (alnum) c[b] |= kLocal | kSegment | kMention;
    }
    for (const char b : {'.', '+', '-', '_'}) c[static_cast<unsigned char>(b)] |= kLocal;
    for (const char b : {'_', '-'}) c[static_cast<unsigned char>(b)] |= kSegment;
    for (const char b : {'_', '.'}) c[static_cast<unsigned char>(b)] |= kMention;
    for (const char b : {'w', 'W', 'h', 'H', 'f', 'F', 'm', 'M'})
        c[static_cast<unsigned char>(b)] |= kWebStart;
    for (const char b : {' ', '\t', '\n', '\v', '\f', '\r'})
        c[static_cast<unsigned char>(b)] |= kSpace | kOpener | kBarrier;
    for (const char b : {'*', '_', '~', '(', '[', '{', '<'})
        c[static_cast<unsigned char>(b)] |= kOpener;
    for (const char b : {'<', '>', ']', '}'}) c[static_cast<unsigned char>(b)] |= kBarrier;
    for (const char b : {'?', '!', '.', ',', ':', '*', '_', '~'})
        c[static_cast<unsigned char>(b)] |= kPunct;
    return c;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

bool Is(std::string_view text, std::size_t i, std::uint8_t cls) {
    return (kClasses[static_cast<unsigned char>(text[i])] & cls) != 0;
}

// text[i, i + bytes.size()) spells `bytes`.
bool At(std::string_view text, std::size_t i, std::string_view bytes) {
    return text.size() - i >= bytes.size() && text.compare(i, bytes.size(), bytes) == 0;
}

// text[i, ...) begins with `lower` (ASCII, lower case), ignoring case.
bool AtIgnoringCase(std::string_view text, std::size_t i, std::string_view lower) {
    if (text.size() - i < lower.size()) return false;
    for (std::size_t k = 0; k < lower.size(); ++k) {
        if ((static_cast<unsigned char>(text[i + k]) | 0x20) !=
            static_cast<unsigned char>(lower[k]))
            return false;
    }
    return true;
}

// The text before byte i ends with `bytes`.
bool EndsAt(std::string_view text, std::size_t i, std::string_view bytes) {
    return i >= bytes.size() && text.compare(i - bytes.size(), bytes.size(), bytes) == 0;
}

constexpr std::string_view kLowQuote = "\xE2\x80\x9E";         // „
constexpr std::string_view kLowSingleQuote = "\xE2\x80\x9A";   // ‚
constexpr std::string_view kHighQuote = "\xE2\x80\x9C";        // “
constexpr std::string_view kHighSingleQuote = "\xE2\x80\x98";  // ‘
constexpr std::string_view kRightGuillemet = "\xC2\xBB";       // »
constexpr std::string_view kLeftGuillemet = "\xC2\xAB";        // «

// A web address may begin at byte i.
bool OpensAt(std::string_view text, std::size_t i) {
    if (i == 0 || Is(text, i - 1, kOpener)) return true;
    return EndsAt(text, i, kLowQuote) || EndsAt(text, i, kLowSingleQuote) ||
           EndsAt(text, i, kRightGuillemet) || EndsAt(text, i, kLeftGuillemet);
}

// A closing mark that ends a web address starts at byte i (not ASCII).
bool ClosesAt(std::string_view text, std::size_t i) {
    return At(text, i, kHighQuote) || At(text, i, kHighSingleQuote) ||
           At(text, i, kRightGuillemet) || At(text, i, kLeftGuillemet);
}

// The character before byte i is a letter, a digit or _.
bool WordCharBefore(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i - 1]);
    if (b < 0x80) return Is(text, i - 1, kMention) && b != '.';
    if (i < 2 || b > 0xBF) return false;
    const auto lead = static_cast<unsigned char>(text[i - 2]);
    if (lead < 0xC2 || lead > 0xDF) return false;
    const unsigned cp = (lead & 0x1Fu) << 6 | (b & 0x3Fu);
    return (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x370 && cp <= 0x4FF);
}

struct Domain {
    std::size_t End = 0;
    std::size_t Segments = 0;
    bool UnderscoreInLastTwo = false;
};

// Segments of letters, digits, _ and - from byte i on, joined by single dots
// (a dot counts only with a segment after it).
Domain ReadDomain(std::string_view text, std::size_t i) {
    Domain d;
    bool last = false;  // an underscore in the last segment
    bool before = false;
    std::size_t p = i;
    while (true) {
        const std::size_t start = p;
        bool underscore = false;
        while (p < text.size() && Is(text, p, kSegment)) underscore |= text[p++] == '_';
        if (p == start) break;
        ++d.Segments;
        before = last;
        last = underscore;
        if (p + 1 < text.size() && text[p] == '.' && Is(text, p + 1, kSegment)) {
            ++p;
        } else {
            break;
        }
    }
    d.End = p;
    d.UnderscoreInLastTwo = last || before;
    return d;
}

// Drops trailing punctuation, unbalanced closing parentheses and a trailing
// entity from the web address text[begin, end); returns its new end.
std::size_t Trim(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t opening = 0;
    std::size_t closing = 0;
    for (std::size_t k = begin; k < end; ++k) {
        opening += text[k] == '(';
        closing += text[k] == ')';
    }
    while (end > begin) {
        const char c = text[end - 1];
        if (Is(text, end - 1, kPunct)) {
            --end;
        } else if (c == ')' && closing > opening) {
            --end;
            --closing;
        } else if (c == ';') {
            std::size_t k = end - 1;
            while (k > begin && Is(text, k - 1, kSegment) && text[k - 1] != '_' &&
                   text[k - 1] != '-')
                --k;
            if (k == end - 1 || k == begin || text[k - 1] != '&') break;
            end = k - 1;
        } else {
            break;
        }
    }
    return end;
}

// The end of a web address that starts at byte i, or 0.
std::size_t WebAt(std::string_view text, std::size_t i) {
    std::size_t host = i;
    if (AtIgnoringCase(text, i, "www.")) {
        host = i;  // www is the domain's first segment
    } else if (AtIgnoringCase(text, i, "http://")) {
        host = i + 7;
    } else if (AtIgnoringCase(text, i, "https://")) {
        host = i + 8;
    } else if (AtIgnoringCase(text, i, "ftp://")) {
        host = i + 6;
    } else {
        return 0;
    }
    const Domain d = ReadDomain(text, host);
    if (d.Segments < 2 || d.UnderscoreInLastTwo) return 0;
    std::size_t end = d.End;
    while (end < text.size()) {
        const auto b = static_cast<unsigned char>(text[end]);
        if (b < 0x80 ? Is(text, end, kBarrier) : ClosesAt(text, end)) break;
        ++end;
    }
    return Trim(text, i, end);
}

// The end of an e-mail address whose @ is at byte at, or 0.
std::size_t EmailDomainAt(std::string_view text, std::size_t at) {
    const Domain d = ReadDomain(text, at + 1);
    if (d.Segments < 2) return 0;
    const char last = text[d.End - 1];
    return last == '-' || last == '_' ? 0 : d.End;
}

// The end of the run of e-mail characters from byte i on.
std::size_t LocalEnd(std::string_view text, std::size_t i) {
    while (i < text.size() && Is(text, i, kLocal)) ++i;
    return i;
}

// The end of an e-mail address whose name starts at byte i, or 0.
std::size_t EmailAt(std::string_view text, std::size_t i) {
    const std::size_t at = LocalEnd(text, i);
    if (at == i || at == text.size() || text[at] != '@') return 0;
    return EmailDomainAt(text, at);
}

// The end of a mention whose @ is at byte i, or 0.
std::size_t MentionAt(std::string_view text, std::size_t i) {
    if (i > 0 && WordCharBefore(text, i)) return 0;
    std::size_t end = i + 1;
    while (end < text.size() && Is(text, end, kMention)) ++end;
    while (end > i + 1 && text[end - 1] == '.') --end;
    return end > i + 1 ? end : 0;
}

// Every span holds a trigger a few bytes from its start: the @ of an e-mail
// address or a mention, the : of a scheme or of mailto: (at most kReach bytes
// on), the dot of www. An e-mail address may start further back, but only
// across a run of e-mail characters.
constexpr std::size_t kReach = 6;

bool TriggerAt(std::string_view text, std::size_t p) {
    const char c = text[p];
    return c == '@' || c == ':' ||
           (c == '.' && p >= 3 && (static_cast<unsigned char>(text[p - 1]) | 0x20) == 'w' &&
            (static_cast<unsigned char>(text[p - 2]) | 0x20) == 'w' &&
            (static_cast<unsigned char>(text[p - 3]) | 0x20) == 'w');
}

// The first trigger at or after byte i, or text.size().
std::size_t NextTrigger(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
    const char* s = text.data();
#if defined(__SSE2__)
    if (SimdHas(SimdLevel::Sse2)) {
        // Sixteen bytes at a time, from the fourth byte on so that the three
        // bytes before a dot are there to test for www.
        for (; i < 3 && i < n; ++i) {
            if (TriggerAt(text, i)) return i;
        }
        const __m128i at = _mm_set1_epi8('@');
        const __m128i colon = _mm_set1_epi8(':');
        const __m128i dot = _mm_set1_epi8('.');
        const __m128i w = _mm_set1_epi8('w');
        const __m128i small = _mm_set1_epi8(0x20);
        auto load = [&](std::size_t p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
        };
        for (; i + 16 <= n; i += 16) {
            const __m128i block = load(i);
            const __m128i www =
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(load(i - 1), small), w),
                                            _mm_cmpeq_epi8(_mm_or_si128(load(i - 2), small), w)),
                              _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(load(i - 3), small), w),
                                            _mm_cmpeq_epi8(block, dot)));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, at), _mm_cmpeq_epi8(block, colon)), www);
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    for (; i < n; ++i) {
        if (TriggerAt(text, i)) return i;
    }
    return n;
}

}  // namespace

// Tries every byte of a window around each trigger, from left to right: the
// bytes between the windows can start no span.
void FindLinks(std::string_view text, std::size_t from, std::vector<LinkSpan>& spans) {
    std::size_t previous = from;  // the end of the span before
    std::size_t i = from;
    while (i < text.size()) {
        const std::size_t trigger = NextTrigger(text, i);
        if (trigger == text.size()) return;
        // A span that holds the trigger (or a later one) starts at most kReach
        // bytes before it, or further back across e-mail characters.
        std::size_t start = trigger > i + kReach ? trigger - kReach : i;
        while (start > i && Is(text, start - 1, kLocal)) --start;
        i = start;
        while (i <= trigger) {
            const auto b = static_cast<unsigned char>(text[i]);
            const std::uint8_t cls = kClasses[b];
            if ((cls & kLocal) == 0 && b != '@') {
                ++i;
                continue;
            }
            std::size_t end = 0;
            if ((cls & kWebStart) != 0 && OpensAt(text, i)) {
                end = WebAt(text, i);
                if (end == 0 && AtIgnoringCase(text, i, "mailto:")) end = EmailAt(text, i + 7);
            }
            if (end == 0 && (cls & kLocal) != 0 && (i == previous || !Is(text, i - 1, kLocal))) {
                end = EmailAt(text, i);
            }
            if (end == 0 && b == '@') end = MentionAt(text, i);
            if (end == 0) {
                ++i;
                continue;
            }
            spans.push_back({i, end});
            i = previous = end;
        }
    }
}

std::vector<LinkSpan> FindLinks(std::string_view text, std::size_t from) {
    std::vector<LinkSpan> spans;
    FindLinks(text, from, spans);
    return spans;
}

std::size_t LinkCut(std::string_view text, std::size_t from) {
    for (std::size_t k = text.size(); k > from; --k) {
        const auto b = static_cast<unsigned char>(text[k - 1]);
        if (b < 0x80) {
            if (Is(text, k - 1, kBarrier)) return k;
            continue;
        }
        if (k - from >= 3 && (EndsAt(text, k, kHighQuote) || EndsAt(text, k, kHighSingleQuote)))
            return k;
        if (k - from >= 2 && (EndsAt(text, k, kRightGuillemet) || EndsAt(text, k, kLeftGuillemet)))
            return k;
    }
    return from;
}

}  // namespace roz
