// The engine for the page: plain C functions that the page's script calls on
// the WebAssembly module's memory. No exception leaves a function: an error
// ends the run with its message, and the page shows it.
//
// The caller passes UTF-8 text it has written into memory from roz_alloc and
// reads the answer from roz_result_data / roz_result_size:
//   roz_forward(text, size, 1 /*Alternating*/, 4, 2, kReplace | kSmiley | kBabble, 7) == 0
//   -> the result holds the bytes that `kudrnej --seed=7` prints for that text
//   roz_forward(text, size, 2 /*Random*/, 4, 0, 0, 7) == 1
//   -> the result holds "Division by zero"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "engine/compiled.h"
#include "engine/integer.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "engine/transform.h"

namespace {

// Bits of the `flags` argument: the page's check boxes as the run reads them
// (a box counts only when it is checked and enabled).
constexpr std::uint32_t kReplaceCharacters = 1U << 0;
constexpr std::uint32_t kAppendSmiley = 1U << 1;
constexpr std::uint32_t kAppendBabble = 1U << 2;
constexpr std::uint32_t kLowerCaseFirst = 1U << 3;  // reverse run: the case box checked

// The last answer: the result text, or the message of the error that ended the run.
std::string& Answer() {
    static std::string answer;
    return answer;
}

// Compiled on the first run and kept: the page loads the module once.
const roz::CompiledVocabulary& Vocabulary() {
    static const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    return vocabulary;
}

enum Status : int { kOk = 0, kFailed = 1 };

// Runs `run`, keeping what it returns, or the error's message when it throws.
template <class Run>
int Answered(Run&& run) noexcept {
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
        roz::Generator generator = roz::Generator::Fixed(seed);
        return roz::MangleText(View(text, size), settings, Vocabulary(), generator);
    });
}

// Reverse run ("Dekudrnej"): reads kReplaceCharacters and kLowerCaseFirst.
int roz_reverse(const char* text, std::size_t size, std::uint32_t flags) noexcept {
    return Answered([&] {
        roz::TransformSettings settings;
        settings.ReplaceCharacters = (flags & kReplaceCharacters) != 0;
        settings.LowerCaseFirst = (flags & kLowerCaseFirst) != 0;
        return roz::RestoreText(View(text, size), settings, Vocabulary());
    });
}

// A number field's text read as the window reads it: ReadInteger.
std::int32_t roz_read_integer(const char* text, std::size_t size) noexcept {
    return roz::ReadInteger(View(text, size));
}

}  // extern "C"
