// SPDX-License-Identifier: MIT
#include "engine/simd.h"

#include <cstdlib>

namespace roz {
namespace {

// Indexed by the numeric value of SimdLevel, so the order must match the enum: SimdName goes from
// level to name, ChooseSimd from index back to level.
constexpr std::string_view kNames[] = {"scalar", "sse2", "ssse3", "avx2"};

struct InForce {
    SimdLevel Level;
    // The pointer getenv returned, not a copy: it relies on the environment entry staying
    // unchanged.
    const char* Refused;
};

InForce Choose() noexcept {
    const char* requested = std::getenv("ROZ_SIMD");
    const SimdChoice choice = ChooseSimd(requested, ProcessorSimd());
    return {choice.Level, choice.Refused ? requested : nullptr};
}

const InForce& Chosen() noexcept {
    // Initialised once, even if several threads call first together; later changes to ROZ_SIMD do
    // not alter the level.
    static const InForce chosen = Choose();
    return chosen;
}

}  // namespace

std::string_view SimdName(SimdLevel level) noexcept {
    return kNames[static_cast<std::size_t>(level)];
}

SimdLevel ProcessorSimd() noexcept {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // Widest first, because the first match returns.
    if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
    if (__builtin_cpu_supports("ssse3")) return SimdLevel::Ssse3;
    if (__builtin_cpu_supports("sse2")) return SimdLevel::Sse2;
    return SimdLevel::Scalar;
#elif defined(__SSE2__)  // the web page's build, where SSE2 stands for its own vectors
    return SimdLevel::Sse2;
#else
    return SimdLevel::Scalar;
#endif
}

SimdChoice ChooseSimd(const char* requested, SimdLevel processor) noexcept {
    if (requested == nullptr || *requested == '\0') return {processor, false};
    for (std::size_t k = 0; k < std::size(kNames); ++k) {
        // The comparison is exact, case included, so "AVX2" ends up refused.
        if (kNames[k] != requested) continue;
        const auto level = static_cast<SimdLevel>(k);
        // Leaves for the same refusal as an unknown name: "ssse3" (2) on an Sse2 processor (1)
        // gives {Sse2, true}.
        if (level > processor) break;
        return {level, false};
    }
    return {processor, true};
}

SimdLevel Simd() noexcept { return Chosen().Level; }

const char* RefusedSimd() noexcept { return Chosen().Refused; }

}  // namespace roz
