// SPDX-License-Identifier: MIT
// The engine for the page: plain C functions that the page's script calls on
// the WebAssembly module's memory. No exception leaves a function: an error
// ends the run with its message, and the page shows it.
//
// The caller passes UTF-8 text it has written into memory from roz_alloc and
// reads the answer from roz_result_data / roz_result_size, or as UTF-16 from
// roz_result_utf16 (a browser turns UTF-16 into a string several times
// faster than UTF-8):
//   roz_forward(text, size, 1 /*Alternating*/, 4, 2, kReplace | kSmiley | kBabble, 7) == 0
//   -> the result holds the bytes that `kudrnej --seed=7` prints for that text
//   roz_forward(text, size, 2 /*Random*/, 4, 0, 0, 7) == 1
//   -> the result holds "Division by zero"
// Built twice: the page's engine, and with ROZ_WEB_MENDING the module of the
// dictionary mode, which the page loads on the mode's first use. That one
// needs its data file first (data_file.h, decompressed):
//   roz_dictionary_load(file, size) == 0
//   roz_reverse(text, size, kReplace | kMend) == 0
//   -> the result holds the bytes that `kudrnej -r --fix` prints for that text
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/compiled.h"
#include "engine/integer.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/simd.h"
#include "engine/store.h"
#include "engine/transform.h"
#include "engine/utf8.h"
#if ROZ_WEB_MENDING
#include "lexicon/packed_forms.h"
#include "mending/language_model.h"
#include "mending/mender.h"
#include "mending/word_counts.h"
#include "web/data_file.h"
#endif

namespace {

// Bits of the `flags` argument: the page's check boxes as the run reads them
// (a box counts only when it is checked and enabled).
constexpr std::uint32_t kReplaceCharacters = 1U << 0;
constexpr std::uint32_t kAppendSmiley = 1U << 1;
constexpr std::uint32_t kAppendBabble = 1U << 2;
constexpr std::uint32_t kLowerCaseFirst = 1U << 3;  // reverse run: the case box checked
constexpr std::uint32_t kKeepLinks = 1U << 4;       // both runs: links, e-mails, @mentions kept
constexpr std::uint32_t kMend = 1U << 5;            // reverse run: the dictionary mode

// The last answer: the result text, or the message of the error that ended the run.
std::string& Answer() {
    static std::string answer;
    return answer;
}

// The answer as UTF-16, made on request: its code units, never set before
// they are written (a string's resize would first fill them all with zeros).
struct Utf16Text {
    std::unique_ptr<char16_t[]> units;
    std::size_t size = 0;
};
Utf16Text& Utf16() {
    static Utf16Text utf16;
    return utf16;
}

// Compiled on the first run and kept: the page loads the module once.
const roz::CompiledVocabulary& Vocabulary() {
    static const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    return vocabulary;
}

#if ROZ_WEB_MENDING
struct FreeBytes {
    void operator()(char* bytes) const noexcept { std::free(bytes); }
};
using OwnedBytes = std::unique_ptr<char, FreeBytes>;

// The dictionary mode over the data file, once it is loaded. It owns the
// file's bytes, which the forms and the language model's image are read from
// where they lie (nothing of them is copied or parsed).
struct Dictionary {
    Dictionary(OwnedBytes bytes, std::size_t size)
        : file(std::move(bytes)),
          sections(roz::web::ReadDataFile(std::string_view(file.get(), size))),
          forms(Section("forms")),
          counts(Section("word_counts")),
          model(roz::mending::LanguageModel::FromImage(Section("model"))),
          mender(forms, counts, model, Vocabulary()) {}

    std::string_view Section(std::string_view name) const {
        const auto found = sections.find(name);
        if (found == sections.end()) throw roz::Error("The dictionary data is incomplete");
        return found->second;
    }

    OwnedBytes file;
    std::map<std::string, std::string_view, std::less<>> sections;
    roz::lexicon::PackedForms forms;
    roz::mending::WordCounts counts;
    roz::mending::LanguageModel model;
    roz::mending::Mender mender;
};

std::unique_ptr<Dictionary>& LoadedDictionary() {
    static std::unique_ptr<Dictionary> dictionary;
    return dictionary;
}
#endif

enum Status : int { kOk = 0, kFailed = 1 };

// Runs `run`, keeping what it returns, or the error's message when it throws.
template <class Run>
int Answered(Run&& run) noexcept {
    Utf16() = Utf16Text();
    try {
        Answer() = run();
        return kOk;
    } catch (const std::bad_alloc&) {
        Answer() = "Out of memory";
    } catch (const std::exception& error) {
        Answer() = error.what();
    } catch (...) {
        Answer() = "Unknown error";
    }
    return kFailed;
}

// Widens the ASCII bytes at the start of [p, end) to UTF-16 at `to` and
// returns how many they are: sixteen bytes at a time while at least sixteen
// are left, each block widened whole (`to` has room for as many units as
// bytes are left), up to the first byte above 0x7F. 0 when fewer are left.
std::size_t WidenAscii(const unsigned char* p, const unsigned char* end, char16_t* to) noexcept {
    std::size_t done = 0;
#if defined(__SSE2__)
    if (roz::SimdHas(roz::SimdLevel::Sse2)) {
        const __m128i zero = _mm_setzero_si128();
        for (; end - (p + done) >= 16; done += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
            auto* units = reinterpret_cast<__m128i*>(to + done);
            _mm_storeu_si128(units, _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(units + 1, _mm_unpackhi_epi8(bytes, zero));
            const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
            if (high != 0) return done + static_cast<std::size_t>(__builtin_ctz(high));
        }
    }
#else
    static_cast<void>(p);
    static_cast<void>(end);
    static_cast<void>(to);
#endif
    return done;
}

// UTF-8 to UTF-16 at `out`, room for text.size() code units, of which it
// returns how many it wrote; a byte that begins no valid sequence becomes
// U+FFFD, as a browser's decoder makes it.
//   ToUtf16("dě", to) == 2, to = {u'd', u'ě'}
std::size_t ToUtf16(std::string_view text, char16_t* const out) {
    char16_t* to = out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    while (p != end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            const std::size_t ascii = WidenAscii(p, end, to);
            if (ascii == 0) {
                *to++ = lead;
                ++p;
            } else {
                p += ascii;
                to += ascii;
            }
            continue;
        }
        const std::size_t size = roz::utf8::SequenceSize(lead);
        const auto left = static_cast<std::size_t>(end - p);
        bool valid = size != 0 && size <= left && roz::utf8::SecondByte(lead).Holds(p[1]);
        for (std::size_t k = 2; valid && k < size; ++k) valid = roz::utf8::IsContinuation(p[k]);
        if (!valid) {
            *to++ = u'\uFFFD';
            ++p;
            continue;
        }
        char32_t c = lead & (0xFFu >> (size + 1));
        for (std::size_t k = 1; k < size; ++k) c = (c << 6) | (p[k] & 0x3Fu);
        p += size;
        if (c < 0x10000) {
            *to++ = static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            *to++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return static_cast<std::size_t>(to - out);
}

std::string_view View(const char* text, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(text, size);
}

}  // namespace

extern "C" {

// Memory for the text the page passes in; free it with roz_free.
void* roz_alloc(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }
void roz_free(void* data) noexcept { std::free(data); }

// The last answer, valid until the next run.
const char* roz_result_data() noexcept { return Answer().data(); }
std::size_t roz_result_size() noexcept { return Answer().size(); }

// The last answer as UTF-16: its code units at the returned address, as many
// as roz_result_utf16_size gives. Null when there is no memory for it.
const char16_t* roz_result_utf16() noexcept {
    Utf16Text& utf16 = Utf16();
    utf16 = Utf16Text();
    // No more code units than bytes (and one, so that an empty answer has an
    // address); new[] without () leaves them unset.
    utf16.units.reset(new (std::nothrow) char16_t[Answer().size() + 1]);
    if (!utf16.units) return nullptr;
    utf16.size = ToUtf16(Answer(), utf16.units.get());
    return utf16.units.get();
}
std::size_t roz_result_utf16_size() noexcept { return Utf16().size; }

// Forward run ("Kudrnej") with a generator fixed to `seed`. case_mode: 0 Off,
// 1 Alternating, 2 Random. Returns 0 with the result, or 1 with the message.
int roz_forward(const char* text, std::size_t size, int case_mode, std::int32_t range,
                std::int32_t modulus, std::uint32_t flags, std::uint32_t seed) noexcept {
    return Answered([&] {
        roz::TransformSettings settings;
        settings.CaseMode = case_mode == 2   ? roz::TCaseMode::Random
                            : case_mode == 1 ? roz::TCaseMode::Alternating
                                             : roz::TCaseMode::Off;
        settings.RandomRange = range;
        settings.CaseModulus = modulus;
        settings.ReplaceCharacters = (flags & kReplaceCharacters) != 0;
        settings.AppendSmiley = (flags & kAppendSmiley) != 0;
        settings.AppendBabble = (flags & kAppendBabble) != 0;
        settings.KeepLinks = (flags & kKeepLinks) != 0;
        roz::Generator generator = roz::Generator::Fixed(seed);
        return roz::MangleText(View(text, size), settings, Vocabulary(), generator);
    });
}

// Reverse run ("Dekudrnej"): reads kReplaceCharacters, kLowerCaseFirst,
// kKeepLinks and kMend. With kMend the text as typed goes to the dictionary
// mode, which reads each word by the reverse rows itself (without them when
// kReplaceCharacters is off), as `kudrnej -r --fix` does; the other boxes
// then count for nothing, and without a loaded dictionary it is an error.
int roz_reverse(const char* text, std::size_t size, std::uint32_t flags) noexcept {
    return Answered([&] {
        roz::TransformSettings settings;
        settings.ReplaceCharacters = (flags & kReplaceCharacters) != 0;
        settings.LowerCaseFirst = (flags & kLowerCaseFirst) != 0;
        settings.KeepLinks = (flags & kKeepLinks) != 0;
        if ((flags & kMend) == 0) return roz::RestoreText(View(text, size), settings, Vocabulary());
#if ROZ_WEB_MENDING
        if (!LoadedDictionary()) throw roz::Error("The dictionary is not loaded");
        std::string mended;
        auto stream = LoadedDictionary()->mender.Start(settings.ReplaceCharacters);
        stream.Feed(View(text, size), mended, nullptr);
        stream.Finish(mended, nullptr);
        return mended;
#else
        throw roz::Error("The dictionary mode is in the other module");
#endif
    });
}

#if ROZ_WEB_MENDING
// Loads the dictionary mode's data file (data_file.h, decompressed), `size`
// bytes the caller has written into memory from roz_alloc and hands over: the
// module frees them, at once on failure, else with the next load. Returns 0,
// or 1 with the message; a failed load leaves the mode as it was.
int roz_dictionary_load(char* file, std::size_t size) noexcept {
    OwnedBytes owned(file);
    return Answered([&] {
        auto dictionary = std::make_unique<Dictionary>(std::move(owned), size);
        LoadedDictionary() = std::move(dictionary);
        return std::string();
    });
}
#endif

// A number field's text read as the window reads it: ReadInteger.
std::int32_t roz_read_integer(const char* text, std::size_t size) noexcept {
    return roz::ReadInteger(View(text, size));
}

}  // extern "C"
