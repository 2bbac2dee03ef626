// SPDX-License-Identifier: MIT
// Throughput of the two transformations on Czech text of 1 KB, 1 MB and 10 MB.
//
//   build/bin/engine_bench                      # every size
//   build/bin/engine_bench --benchmark_filter=Restore
//
// The text is the Czech sample of the tests, repeated to the size; the reverse
// direction gets what the forward run writes from it (chat style, as it meets
// in use) and, separately, the plain text. Each run is a whole-text run with
// the window's default settings, on the vocabulary compiled beforehand.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/transform.h"

namespace {

// The built-in vocabulary, compiled once as the window does when it opens.
const roz::CompiledVocabulary& Vocabulary() {
    static const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    return vocabulary;
}

const std::string& Sample() {
    static const std::string text = [] {
        std::ifstream in(ROZ_BENCH_SAMPLE, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    return text;
}

// Whole lines of the sample, repeated until `size` bytes.
std::string Plain(std::size_t size) {
    std::string text;
    while (text.size() < size) text += Sample();
    text.resize(size);
    return text;
}

std::string Chat(std::size_t size) {
    roz::TransformSettings settings;  // as the window opens
    auto generator = roz::Generator::Fixed(1);
    return roz::MangleText(Plain(size), settings, Vocabulary(), generator);
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
}

void MangleText(benchmark::State& state) {
    const std::string text = Plain(static_cast<std::size_t>(state.range(0)));
    const roz::TransformSettings settings;  // rules, smiley, babble, alternating case
    auto generator = roz::Generator::Fixed(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(roz::MangleText(text, settings, Vocabulary(), generator));
    }
    SetBytes(state, text.size());
}

void RestoreChat(benchmark::State& state) {
    const std::string text = Chat(static_cast<std::size_t>(state.range(0)));
    const roz::TransformSettings settings;  // lower-case, then the rules
    for (auto _ : state) benchmark::DoNotOptimize(roz::RestoreText(text, settings, Vocabulary()));
    SetBytes(state, text.size());
}

void RestorePlain(benchmark::State& state) {
    const std::string text = Plain(static_cast<std::size_t>(state.range(0)));
    const roz::TransformSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(roz::RestoreText(text, settings, Vocabulary()));
    SetBytes(state, text.size());
}

constexpr std::int64_t kKB = 1000;
constexpr std::int64_t kMB = 1000 * kKB;

BENCHMARK(MangleText)->Arg(kKB)->Arg(kMB)->Arg(10 * kMB)->Unit(benchmark::kMicrosecond);
BENCHMARK(RestoreChat)->Arg(kKB)->Arg(kMB)->Arg(10 * kMB)->Unit(benchmark::kMicrosecond);
BENCHMARK(RestorePlain)->Arg(kKB)->Arg(kMB)->Arg(10 * kMB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
