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

std::uint32_t Generator::Next() noexcept {
    // Full period modulo 2^32: the increment is odd and the multiplier is 1 mod 4.
    state_ = state_ * 1664525u + 1013904223u;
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

std::int32_t Generator::RandomBelow(std::int32_t n) noexcept { return ScaleDraw(Next(), n); }

}  // namespace roz
