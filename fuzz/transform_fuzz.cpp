// SPDX-License-Identifier: MIT
// Fuzzes the engine's MangleText, RestoreText and ApplyRules, whole, as
// streams fed in random chunks, and as blocks of a few bytes rewritten on two
// threads (ParallelStream), against the straightforward reference model
// (tests/reference): one whole-text pass per rule slot, as the transformations
// are written. Any difference in output, in the error raised or in the number
// of draws is a failure, and so is any sanitizer report.
//
// Built twice: fuzz_transform runs the built-in vocabulary, fuzz_rules
// (ROZ_FUZZ_SMALL_TABLES) small rule tables read from the input, which run
// many times faster.
//
// The input picks the settings (case mode, N and M among edge values or as
// given, the five switches, KeepLinks among them) and the seed; for fuzz_rules, a rule table
// (patterns, replacements and chances, free slots, phrase lists, all over the
// hostile alphabet of hostile_text.h). The text follows; with the built-in
// vocabulary, the byte 0x7F and the two bytes after it stand for a whole
// pattern, replacement or phrase of the vocabulary, so that word rules fire.
// With KeepLinks on and a text without links, the engine must also give what
// it gives with KeepLinks off. fuzz/links.dict brings the pieces of links.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/compiled.h"
#include "engine/links.h"
#include "engine/parallel.h"
#include "engine/store.h"
#include "engine/stream.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "fuzz/hostile_text.h"
#include "reference/compare.h"
#include "reference/reference.h"

namespace {

using roz::fuzz::HostileText;
using roz::reference::Capture;
using roz::reference::Escaped;
using roz::reference::Outcome;

const roz::VocabularyStore& Builtin() {
    static const roz::VocabularyStore store = roz::VocabularyStore::Builtin();
    return store;
}

const roz::CompiledVocabulary& BuiltinCompiled() {
    static const roz::CompiledVocabulary vocabulary(Builtin());
    return vocabulary;
}

constexpr char kPiece = '\x7F';

// Every string of the built-in vocabulary, patterns also in capitals.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> all;
        for (const auto* table : {&Builtin().ForwardRules, &Builtin().ReverseRules}) {
            for (const roz::Tnahrad& rule : *table) {
                if (rule.Pattern.empty()) continue;
                all.push_back(rule.Pattern);
                all.push_back(roz::UpperText(rule.Pattern));
                all.push_back(rule.Replacement);
            }
        }
        for (const auto* list : {&Builtin().Smileys, &Builtin().Babble}) {
            all.insert(all.end(), list->begin(), list->end());
        }
        return all;
    }();
    return pieces;
}

std::string VocabularyText(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kPiece && i + 2 < bytes.size()) {
            const std::size_t k = std::size_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                                  std::size_t{static_cast<unsigned char>(bytes[i + 2])};
            text += Pieces()[k % Pieces().size()];
            i += 2;
        } else {
            roz::fuzz::AppendHostile(text, bytes[i]);
        }
    }
    return text;
}

std::int32_t PickNumber(FuzzedDataProvider& input) {
    static constexpr std::array<std::int32_t, 12> kEdges = {
        4, 2, 1, 0, -1, 3, -2, 7, INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1};
    const auto pick = input.ConsumeIntegral<std::uint8_t>();
    if (pick < kEdges.size()) return kEdges[pick];
    return input.ConsumeIntegral<std::int32_t>();
}

std::string HostileString(FuzzedDataProvider& input, std::size_t bytes) {
    return HostileText(input.ConsumeRandomLengthString(bytes));
}

roz::VocabularyStore SmallStore(FuzzedDataProvider& input) {
    roz::VocabularyStore store;
    const auto rows = input.ConsumeIntegralInRange<std::size_t>(0, 10);
    const auto free = input.ConsumeIntegralInRange<std::size_t>(0, 2);
    store.ForwardRules = roz::RuleTable(rows + free);
    store.ReverseRules = roz::RuleTable(rows + free);
    for (std::size_t i = 0; i < rows; ++i) {
        // An empty pattern leaves its slot free; with a Chance of 2 or more the
        // forward run still draws for it.
        std::string pattern = HostileString(input, 6);
        std::string replacement = HostileString(input, 6);
        static constexpr std::array<std::uint8_t, 6> kChances = {0, 1, 2, 3, 255, 1};
        const std::uint8_t chance = kChances[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
        store.ForwardRules.Append(pattern, replacement, chance);
        store.ReverseRules.Append(std::move(pattern), std::move(replacement), chance);
    }
    for (auto* list : {&store.Smileys, &store.Babble}) {
        const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 3);
        for (std::size_t i = 0; i < count; ++i) list->push_back(HostileString(input, 4));
    }
    return store;
}

std::uint32_t chunkingShown = 0;

void Describe(const char* what, const roz::TransformSettings& s, std::uint32_t seed,
              const roz::VocabularyStore& store, std::string_view text) {
    std::fprintf(stderr, "%s\n  settings: %s; seed %u, chunking %u\n", what,
                 roz::reference::Describe(s).c_str(), seed, chunkingShown);
    if (&store != &Builtin()) {
        std::fprintf(
            stderr, "  rules:%s\n  smileys:", roz::reference::Describe(store.ForwardRules).c_str());
        for (const auto& s2 : store.Smileys) std::fprintf(stderr, " \"%s\"", Escaped(s2).c_str());
        std::fprintf(stderr, "\n  babble:");
        for (const auto& b : store.Babble) std::fprintf(stderr, " \"%s\"", Escaped(b).c_str());
        std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "  text: \"%s\"\n", Escaped(text).c_str());
}

void Compare(const char* what, const Outcome& engine, const Outcome& model,
             const roz::TransformSettings& s, std::uint32_t seed, const roz::VocabularyStore& store,
             std::string_view text) {
    const std::string why = roz::reference::Mismatch(model, engine);
    if (why.empty()) return;
    Describe((std::string(what) + " differs from the reference model").c_str(), s, seed, store,
             text);
    std::fprintf(stderr, "  %s\n", why.c_str());
    std::abort();
}

// A stream's output appended to `out`: a TransformStream appends it itself, a
// ParallelStream hands it on.
template <typename Stream>
void FeedInto(Stream& stream, std::string_view text, std::string& out) {
    if constexpr (std::is_same_v<Stream, roz::ParallelStream>) {
        stream.Feed(text, roz::ParallelStream::AppendTo(out));
    } else {
        stream.Feed(text, out);
    }
}

template <typename Stream>
void FinishInto(Stream& stream, std::string& out) {
    if constexpr (std::is_same_v<Stream, roz::ParallelStream>) {
        stream.Finish(roz::ParallelStream::AppendTo(out));
    } else {
        stream.Finish(out);
    }
}

// Cuts a text into chunks of 0 to `longest` bytes, anywhere (inside a
// character, between CR and LF), as a reader of a pipe may get them.
class Chunker {
public:
    Chunker(std::uint32_t state) : state_(state | 1) {
        static constexpr std::array<std::size_t, 8> kLongest = {1, 2, 3, 5, 16, 64, 4096, 1 << 20};
        longest_ = kLongest[state & 7];
    }

    template <typename Stream>
    void Feed(Stream& stream, std::string_view text, std::string& out) {
        while (!text.empty()) {
            state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
            const std::size_t size = std::min<std::size_t>(state_ % (longest_ + 1), text.size());
            FeedInto(stream, text.substr(0, size), out);
            text.remove_prefix(size);
        }
    }

private:
    std::uint32_t state_;
    std::size_t longest_ = 1;
};

// A streamed run: its output, or the message of its error together with
// whatever it had written before the error.
template <typename Make>
Outcome Streamed(std::string_view text, std::uint32_t chunking, Make&& make) {
    std::string out;
    try {
        auto stream = make();
        Chunker(chunking).Feed(stream, text, out);
        FinishInto(stream, out);
        return {out, false, 0};
    } catch (const roz::Error& e) {
        // Nothing may have been written before the error.
        return {std::string(e.what()) + (out.empty() ? "" : " after output " + Escaped(out)), true,
                0};
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Pieces();
    BuiltinCompiled();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    roz::TransformSettings s;
    s.LowerCaseFirst = (flags & 1) != 0;
    s.CaseMode = static_cast<roz::TCaseMode>((flags >> 1 & 3) % 3);
    s.ReplaceCharacters = (flags & 8) != 0;
    s.AppendSmiley = (flags & 16) != 0;
    s.AppendBabble = (flags & 32) != 0;
    s.KeepLinks = (flags & 64) != 0;
    s.RandomRange = PickNumber(input);
    s.CaseModulus = PickNumber(input);
    const auto seed = input.ConsumeIntegral<std::uint32_t>();
    const auto chunking = input.ConsumeIntegral<std::uint32_t>();
    chunkingShown = chunking;
#ifdef ROZ_FUZZ_SMALL_TABLES
    constexpr bool builtin = false;
#else
    constexpr bool builtin = true;
#endif
    const roz::VocabularyStore small = builtin ? roz::VocabularyStore() : SmallStore(input);
    const roz::VocabularyStore& store = builtin ? Builtin() : small;
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const std::string text = builtin ? VocabularyText(bytes) : HostileText(bytes);

    // ROZ_FUZZ_PRINT=1 shows how an input reads, to turn it into a unit-test row.
    static const bool print = std::getenv("ROZ_FUZZ_PRINT") != nullptr;
    if (print) Describe("input", s, seed, store, text);

    std::optional<roz::CompiledVocabulary> compiled;
    const roz::CompiledVocabulary& vocabulary =
        builtin ? BuiltinCompiled() : compiled.emplace(store);
    auto g1 = roz::Generator::Fixed(seed);
    auto g2 = roz::Generator::Fixed(seed);
    const Outcome engine = Capture([&] { return roz::MangleText(text, s, vocabulary, g1); }, g1);
    const Outcome model =
        Capture([&] { return roz::reference::MangleText(text, s, store, g2); }, g2);
    Compare("MangleText", engine, model, s, seed, store, text);

    auto g3 = roz::Generator::Fixed(seed);
    Outcome streamed =
        Streamed(text, chunking, [&] { return roz::TransformStream::Forward(s, vocabulary, g3); });
    streamed.next = g3.Next();
    Compare("the forward stream", streamed, model, s, seed, store, text);

    // Blocks of 1 to 64 bytes on two threads, so that chance rows, the case
    // change's parity and draws, and characters cross block edges. The blocks
    // draw their case changes from copies of the generator skipped ahead,
    // so the draws left on g6 are not compared.
    const roz::Parallelism blocks{.Threads = 2, .BlockSize = (chunking >> 8) % 64 + 1};
    auto g6 = roz::Generator::Fixed(seed);
    Outcome parallel = Streamed(
        text, chunking, [&] { return roz::ParallelStream::Forward(s, vocabulary, g6, blocks); });
    parallel.next = model.next;
    Compare("the forward blocks", parallel, model, s, seed, store, text);

    if (s.KeepLinks && roz::FindLinks(text).empty()) {
        // Nothing to keep: the same as without the setting.
        roz::TransformSettings off = s;
        off.KeepLinks = false;
        auto g4 = roz::Generator::Fixed(seed);
        auto g5 = roz::Generator::Fixed(seed);
        Compare("MangleText keeping no links",
                Capture([&] { return roz::MangleText(text, s, vocabulary, g5); }, g5),
                Capture([&] { return roz::MangleText(text, off, vocabulary, g4); }, g4), s, seed,
                store, text);
        Compare("RestoreText keeping no links",
                Capture([&] { return roz::RestoreText(text, s, vocabulary); }),
                Capture([&] { return roz::RestoreText(text, off, vocabulary); }), s, seed, store,
                text);
    }

    const Outcome restored = Capture([&] { return roz::reference::RestoreText(text, s, store); });
    Compare("RestoreText", Capture([&] { return roz::RestoreText(text, s, vocabulary); }), restored,
            s, seed, store, text);
    Compare("the reverse stream",
            Streamed(text, chunking, [&] { return roz::TransformStream::Reverse(s, vocabulary); }),
            restored, s, seed, store, text);
    Compare("the reverse blocks",
            Streamed(text, chunking,
                     [&] { return roz::ParallelStream::Reverse(s, vocabulary, blocks); }),
            restored, s, seed, store, text);

    // The rule rows alone, with either table.
    for (const roz::Direction direction : {roz::Direction::Forward, roz::Direction::Reverse}) {
        const bool forward = direction == roz::Direction::Forward;
        const Outcome rows = Capture([&] {
            return roz::reference::ApplyRules(
                text, forward ? store.ForwardRules : store.ReverseRules, direction);
        });
        const roz::CompiledRules& rules = forward ? vocabulary.Forward() : vocabulary.Reverse();
        Compare(forward ? "ApplyRules forward" : "ApplyRules reverse",
                Capture([&] { return roz::ApplyRules(text, rules); }), rows, s, seed, store, text);
    }
    return 0;
}
