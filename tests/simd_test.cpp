// SPDX-License-Identifier: MIT
// The choice of the vector instructions: what a value of ROZ_SIMD chooses, and
// that a run of the tests under ROZ_SIMD (ctest runs the tables once per
// level) really runs at the level it names.
#include "engine/simd.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace roz {
namespace {

TEST(Simd, ChoiceFromTheEnvironment) {
    using L = SimdLevel;
    const struct {
        const char* name;
        const char* requested;
        SimdLevel processor;
        SimdChoice expected;
    } rows[] = {
        {"no value is no choice", nullptr, L::Avx2, {L::Avx2, false}},
        {"an empty value is no choice", "", L::Ssse3, {L::Ssse3, false}},
        {"a narrower level is taken", "sse2", L::Avx2, {L::Sse2, false}},
        {"scalar is taken on any processor", "scalar", L::Sse2, {L::Scalar, false}},
        {"the processor's own level is taken", "ssse3", L::Ssse3, {L::Ssse3, false}},
        {"a level above the processor's is refused", "avx2", L::Ssse3, {L::Ssse3, true}},
        {"an unknown name is refused", "avx512", L::Avx2, {L::Avx2, true}},
        {"names are matched exactly", "AVX2", L::Avx2, {L::Avx2, true}},
        {"a name with more after it is refused", "sse2 ", L::Avx2, {L::Avx2, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SimdChoice choice = ChooseSimd(row.requested, row.processor);
        EXPECT_EQ(choice.Level, row.expected.Level);
        EXPECT_EQ(choice.Refused, row.expected.Refused);
    }
}

TEST(Simd, NamesAreWhatTheEnvironmentTakes) {
    for (const SimdLevel level :
         {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        const std::string name(SimdName(level));
        EXPECT_EQ(ChooseSimd(name.c_str(), SimdLevel::Avx2).Level, level) << name;
    }
}

// Under ctest's rows per level this is what shows that the other tables of
// the run ran at that level.
TEST(Simd, RunsAtTheRequestedLevel) {
    const char* requested = std::getenv("ROZ_SIMD");
    if (requested == nullptr) GTEST_SKIP() << "ROZ_SIMD not set: the processor's own level";
    const SimdChoice choice = ChooseSimd(requested, ProcessorSimd());
    if (choice.Refused) GTEST_SKIP() << "ROZ_SIMD=" << requested << " is above this processor";
    EXPECT_EQ(Simd(), choice.Level);
    EXPECT_EQ(SimdName(Simd()), requested);
    EXPECT_EQ(RefusedSimd(), nullptr);
}

}  // namespace
}  // namespace roz
