// SPDX-License-Identifier: MIT
// The one choice of the vector instructions that every run uses: the widest
// level the processor has, or a narrower one named by the environment
// variable ROZ_SIMD (for tests, and for a user who suspects one level). Every
// level gives the same bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace roz {

// From narrowest to widest; each holds the ones before it.
enum class SimdLevel : std::uint8_t { Scalar, Sse2, Ssse3, Avx2 };

// "scalar", "sse2", "ssse3" or "avx2": the names ROZ_SIMD takes.
std::string_view SimdName(SimdLevel level) noexcept;

// The widest level that both this build and this processor have.
SimdLevel ProcessorSimd() noexcept;

// What a value of ROZ_SIMD chooses on a processor with `processor`: the level
// it names when that is at or below `processor`; otherwise (an unknown name,
// or a level above it) `processor`, Refused. No value (nullptr or empty) is
// no choice.
//   ChooseSimd("sse2", SimdLevel::Avx2)    -> {SimdLevel::Sse2, false}
//   ChooseSimd("avx2", SimdLevel::Ssse3)   -> {SimdLevel::Ssse3, true}
//   ChooseSimd("fast", SimdLevel::Avx2)    -> {SimdLevel::Avx2, true}
struct SimdChoice {
    SimdLevel Level;
    bool Refused;
};
SimdChoice ChooseSimd(const char* requested, SimdLevel processor) noexcept;

// The level in force: chosen on the first call from ROZ_SIMD and the
// processor, and the same for the rest of the process.
SimdLevel Simd() noexcept;
// ROZ_SIMD's value when Simd() refused it, for the program to say so on
// standard error; nullptr when it was taken or not set.
const char* RefusedSimd() noexcept;

// Simd() is at least `level`.
inline bool SimdHas(SimdLevel level) noexcept { return Simd() >= level; }

}  // namespace roz
