// Fuzzes the engine's MangleText and RestoreText against the straightforward
// reference model (tests/reference): one whole-text pass per rule slot, as the
// transformations are written. Any difference in output, in the error raised
// or in the number of draws is a failure, and so is any sanitizer report.
//
// Built twice: fuzz_transform runs the built-in vocabulary, fuzz_rules
// (ROZ_FUZZ_SMALL_TABLES) small rule tables read from the input, which run
// many times faster.
//
// The input picks the settings (case mode, N and M among edge values or as
// given, the three switches) and the seed; for fuzz_rules, a rule table
// (patterns, replacements and chances, free slots, phrase lists, all over the
// hostile alphabet of hostile_text.h). The text follows; with the built-in
// vocabulary, the byte 0x7F and the two bytes after it stand for a whole
// pattern, replacement or phrase of the vocabulary, so that word rules fire.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store.h"
#include "engine/stream.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "fuzz/hostile_text.h"
#include "fuzz/text_model.h"
#include "reference/reference.h"

namespace {

using roz::fuzz::Escaped;
using roz::fuzz::HostileText;

const roz::VocabularyStore& Builtin() {
    static const roz::VocabularyStore store = roz::VocabularyStore::Builtin();
    return store;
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
        store.AddForwardRule(pattern, replacement, chance);
        store.AddReverseRule(std::move(pattern), std::move(replacement), chance);
    }
    for (auto* list : {&store.Smileys, &store.Babble}) {
        const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 3);
        for (std::size_t i = 0; i < count; ++i) list->push_back(HostileString(input, 4));
    }
    return store;
}

struct Outcome {
    std::string text;
    bool failed = false;
    std::uint32_t state = 0;  // the generator's state afterwards: the draws made
};

template <typename Run>
Outcome Capture(Run&& run) {
    try {
        return {run(), false};
    } catch (const roz::Error& e) {
        return {e.what(), true};
    }
}

std::uint32_t chunkingShown = 0;

void Describe(const char* what, const roz::TransformSettings& s, std::uint32_t seed,
              const roz::VocabularyStore& store, std::string_view text) {
    std::fprintf(stderr,
                 "%s\n  settings: case %d, N %d, M %d, "
                 "rules %d, smiley %d, babble %d; seed %u, chunking %u\n",
                 what, static_cast<int>(s.CaseMode), s.RandomRange, s.CaseModulus,
                 s.ReplaceCharacters, s.AppendSmiley, s.AppendBabble, seed, chunkingShown);
    if (&store != &Builtin()) {
        std::fprintf(stderr, "  rules:");
        for (const roz::Tnahrad& rule : store.ForwardRules) {
            std::fprintf(stderr, " [\"%s\" -> \"%s\" / %d]", Escaped(rule.Pattern).c_str(),
                         Escaped(rule.Replacement).c_str(), rule.Chance);
        }
        std::fprintf(stderr, "\n  smileys:");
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
    if (engine.failed == model.failed && engine.text == model.text &&
        (engine.failed || engine.state == model.state)) {
        return;
    }
    Describe((std::string(what) + " differs from the reference model").c_str(), s, seed, store,
             text);
    std::fprintf(stderr, "  engine: %s\"%s\"\n  model:  %s\"%s\"\n", engine.failed ? "error " : "",
                 Escaped(engine.text).c_str(), model.failed ? "error " : "",
                 Escaped(model.text).c_str());
    if (engine.state != model.state) std::fprintf(stderr, "  the draws differ in number\n");
    std::abort();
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
            stream.Feed(text.substr(0, size), out);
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
        stream.Finish(out);
        return {out, false};
    } catch (const roz::Error& e) {
        // Nothing may have been written before the error.
        return {std::string(e.what()) + (out.empty() ? "" : " after output " + Escaped(out)), true};
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Pieces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    roz::TransformSettings s;
    s.CaseMode = static_cast<roz::TCaseMode>((flags >> 1 & 3) % 3);
    s.ReplaceCharacters = (flags & 8) != 0;
    s.AppendSmiley = (flags & 16) != 0;
    s.AppendBabble = (flags & 32) != 0;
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

    auto g1 = roz::Generator::Fixed(seed);
    auto g2 = roz::Generator::Fixed(seed);
    Outcome engine = Capture([&] { return roz::MangleText(text, s, store, g1); });
    Outcome model = Capture([&] { return roz::reference::MangleText(text, s, store, g2); });
    engine.state = g1.State();
    model.state = g2.State();
    Compare("MangleText", engine, model, s, seed, store, text);

    auto g3 = roz::Generator::Fixed(seed);
    Outcome streamed = Streamed(text, chunking, [&] { return roz::MangleStream(s, store, g3); });
    streamed.state = g3.State();
    Compare("MangleStream", streamed, model, s, seed, store, text);

    const Outcome restored = Capture([&] { return roz::reference::RestoreText(text, s, store); });
    Compare("RestoreText", Capture([&] { return roz::RestoreText(text, s, store); }), restored, s,
            seed, store, text);
    Compare("RestoreStream", Streamed(text, chunking, [&] { return roz::RestoreStream(s, store); }),
            restored, s, seed, store, text);
    return 0;
}
