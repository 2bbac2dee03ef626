// SPDX-License-Identifier: MIT
#include "engine/random.h"

#include <chrono>

namespace roz {

Generator Generator::Fixed(std::uint32_t seed) {
    Generator g;
    g.fixed_ = seed;
    g.state_ = seed;
    return g;
}

void Generator::Reseed() {
    if (fixed_) {
        state_ = *fixed_;
        return;
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    state_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
}

namespace {

// Full period modulo 2^32: the increment is odd and the multiplier is 1 mod 4.
constexpr std::uint32_t kMultiplier = 1664525u;
constexpr std::uint32_t kIncrement = 1013904223u;

}  // namespace

std::uint32_t Generator::Next() noexcept {
    state_ = state_ * kMultiplier + kIncrement;
    // The low bits of an LCG are weak and nearby seeds start alike; a bijective
    // mix of the state gives well-spread values while keeping the full period.
    std::uint32_t x = state_;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

void Generator::Skip(std::uint64_t draws) noexcept {
    // s -> a s + c applied k times is s -> A s + C; the map for 2^i steps is
    // the one for 2^(i-1) applied twice. The period is 2^32, so only the low
    // 32 bits of k count, and the arithmetic wraps modulo 2^32 as the step does.
    std::uint32_t a = kMultiplier;
    std::uint32_t c = kIncrement;
    std::uint32_t total_a = 1;
    std::uint32_t total_c = 0;
    for (std::uint32_t k = static_cast<std::uint32_t>(draws); k != 0; k >>= 1) {
        if ((k & 1u) != 0) {
            total_a *= a;
            total_c = total_c * a + c;
        }
        c = (a + 1u) * c;
        a *= a;
    }
    state_ = total_a * state_ + total_c;
}

std::int32_t Generator::RandomBelow(std::int32_t n) noexcept { return ScaleDraw(Next(), n); }

}  // namespace roz
