// SPDX-License-Identifier: MIT
// Fuzzes the text operations (engine/text.h) against a model that works on
// whole characters instead of bytes.
//
// The model decodes UTF-8 on its own, takes the case pairs from the C
// library (the Windows-1250 letters, through iconv, whose capital under
// towupper is also a Windows-1250 letter) and replaces by comparing
// characters. CharSize, IsCharStart, UpperText, LowerText, UpperInto and
// ReplaceText must agree with it for every text, pattern and replacement.
//
// Input: one flag byte, a pattern and a replacement (FuzzedDataProvider
// strings, or a slice of the text with its case flipped), then the text; the
// text and the strings go through HostileText when the flag says so.
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"
#include "fuzz/hostile_text.h"
#include "fuzz/text_model.h"
#include "reference/compare.h"

namespace {

using roz::fuzz::Characters;
using roz::fuzz::Utf8;
using roz::fuzz::Windows1250;
using roz::reference::Escaped;

// The capital of every character that has one, and the small letter of every
// capital, as UTF-8 strings.
struct CasePairs {
    std::map<std::string, std::string> upper;
    std::map<std::string, std::string> lower;
};

CasePairs MakeCasePairs() {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        std::fprintf(stderr, "no C.UTF-8 locale\n");
        std::abort();
    }
    std::vector<char32_t> letters;
    for (const char32_t c : Windows1250()) {
        if (c != 0) letters.push_back(c);
    }
    CasePairs pairs;
    for (const char32_t small : letters) {
        const auto capital = static_cast<char32_t>(std::towupper(static_cast<wint_t>(small)));
        if (capital == small) continue;
        bool inPage = false;
        for (const char32_t c : letters) inPage = inPage || c == capital;
        if (!inPage) continue;  // µ: its capital is Greek
        pairs.upper[Utf8(small)] = Utf8(capital);
        pairs.lower[Utf8(capital)] = Utf8(small);
    }
    if (pairs.upper.size() != 66) {
        std::fprintf(stderr, "expected 66 case pairs, found %zu\n", pairs.upper.size());
        std::abort();
    }
    return pairs;
}

const CasePairs& Pairs() {
    static const CasePairs pairs = MakeCasePairs();
    return pairs;
}

std::string Mapped(std::string_view ch, const std::map<std::string, std::string>& map) {
    const auto found = map.find(std::string(ch));
    return found == map.end() ? std::string(ch) : found->second;
}

std::string ModelCase(std::string_view text, bool upper) {
    std::string out;
    for (const auto& ch : Characters(text))
        out += Mapped(ch.bytes, upper ? Pairs().upper : Pairs().lower);
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return Mapped(a, Pairs().upper) == Mapped(b, Pairs().upper);
}

std::string ModelReplace(std::string_view text, std::string_view pattern,
                         std::string_view replacement) {
    const auto chars = Characters(text);
    const auto wanted = Characters(pattern);
    std::string out;
    std::size_t i = 0;
    while (i < chars.size()) {
        bool match = !wanted.empty() && i + wanted.size() <= chars.size();
        for (std::size_t k = 0; match && k < wanted.size(); ++k) {
            match = SameIgnoringCase(chars[i + k].bytes, wanted[k].bytes);
        }
        if (match) {
            out += replacement;
            i += wanted.size();
        } else {
            out += chars[i].bytes;
            ++i;
        }
    }
    return out;
}

void Expect(bool ok, const char* what, std::string_view text, std::string_view got,
            std::string_view want) {
    if (ok) return;
    std::fprintf(stderr, "%s differs for \"%s\":\n  engine: \"%s\"\n  model:  \"%s\"\n", what,
                 Escaped(text).c_str(), Escaped(got).c_str(), Escaped(want).c_str());
    std::abort();
}

void Expect(const std::string& got, const std::string& want, const char* what,
            std::string_view text) {
    Expect(got == want, what, text, got, want);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Pairs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    const bool hostile = (flags & 1) != 0;
    const bool sliced = (flags & 2) != 0;
    auto decode = [&](std::string s) { return hostile ? roz::fuzz::HostileText(s) : s; };
    std::string pattern = decode(input.ConsumeRandomLengthString(8));
    const std::string replacement = decode(input.ConsumeRandomLengthString(8));
    const auto sliceAt = input.ConsumeIntegral<std::uint16_t>();
    const auto sliceSize = input.ConsumeIntegralInRange<std::size_t>(1, 6);
    const std::string text = decode(input.ConsumeRemainingBytesAsString());

    // Segmentation: the size of each character, and at every byte whether a
    // character starts there.
    const auto chars = Characters(text);
    std::vector<bool> starts(text.size() + 1, false);
    std::size_t at = 0;
    for (const auto& ch : chars) {
        if (roz::CharSize(text, at) != ch.bytes.size()) {
            Expect(false, "CharSize", text.substr(at), std::to_string(roz::CharSize(text, at)),
                   std::to_string(ch.bytes.size()));
        }
        starts[at] = true;
        at += ch.bytes.size();
    }
    starts[text.size()] = true;
    for (std::size_t p = 0; p <= text.size(); ++p) {
        if (roz::IsCharStart(text.data(), text.size(), p) != starts[p]) {
            Expect(false, "IsCharStart", text, "byte " + std::to_string(p),
                   starts[p] ? "a start" : "no start");
        }
    }

    // Case mapping: every character by its pair, nothing else touched.
    const std::string upper = ModelCase(text, true);
    Expect(roz::UpperText(text), upper, "UpperText", text);
    Expect(roz::LowerText(text), ModelCase(text, false), "LowerText", text);
    std::string into(text.size(), '\x55');
    roz::UpperInto(text, into.data());
    Expect(into, upper, "UpperInto", text);

    // ReplaceText, with a pattern that often occurs: a slice of the text in the
    // other case.
    if (sliced && !chars.empty()) {
        pattern.clear();
        const std::size_t from = sliceAt % chars.size();
        for (std::size_t k = from; k < chars.size() && k < from + sliceSize; ++k) {
            const bool flip = ((sliceAt >> (k % 16)) & 1) != 0;
            pattern +=
                flip ? ModelCase(chars[k].bytes, (flags & 8) != 0) : std::string(chars[k].bytes);
        }
    }
    const std::string replaced = roz::ReplaceText(text, pattern, replacement);
    const std::string model = ModelReplace(text, pattern, replacement);
    if (replaced != model) {
        std::fprintf(stderr, "pattern \"%s\", replacement \"%s\"\n", Escaped(pattern).c_str(),
                     Escaped(replacement).c_str());
        Expect(replaced, model, "ReplaceText", text);
    }
    return 0;
}
