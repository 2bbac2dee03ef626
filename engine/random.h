// SPDX-License-Identifier: MIT
// The random generator shared by every draw of a forward run.
#pragma once

#include <cstdint>
#include <optional>

namespace roz {

// One 32-bit state advanced by a full-period linear congruential step; each
// draw is a bijective mix of the new state. The same state always yields the
// same sequence of draws.
class Generator {
public:
    Generator() = default;

    // A generator whose Reseed always restores `seed`: every run drawn from it
    // is the same, which is what reproducible output (tests, --seed) needs.
    static Generator Fixed(std::uint32_t seed);

    // Sets the state from the clock (low 32 bits of a monotonic
    // high-resolution counter), or to the fixed seed when there is one.
    void Reseed();

    // Advances the state once and returns floor(u * s / 2^32), where s is the
    // next 32-bit value and u is n read as unsigned 32-bit. For n >= 1 the result is
    // in 0..n-1; RandomBelow(0) and RandomBelow(1) are always 0; a negative n
    // draws from 0..2^32+n-1 and returns that as a signed number.
    std::int32_t RandomBelow(std::int32_t n) noexcept;

    // Advances the state once and returns the next uniformly distributed 32-bit
    // value. The value is a bijection of the state before the call: two
    // generators give the same value exactly when they stood at the same state.
    std::uint32_t Next() noexcept;

    // Advances the state as `draws` calls of Next would, in O(log draws)
    // steps: the step is a linear congruence, so k of them are one affine
    // map whose factors square and compose like powers. A run cut into
    // blocks starts each block's draws where the blocks before it left off:
    //   a.Skip(3); b.Next(); b.Next(); b.Next();  // a.Next() == b.Next()
    void Skip(std::uint64_t draws) noexcept;

private:
    std::uint32_t state_ = 0;
    std::optional<std::uint32_t> fixed_;
};

// The bounded draw on its own: floor(u * s / 2^32) for state s and bound n.
constexpr std::int32_t ScaleDraw(std::uint32_t s, std::int32_t n) noexcept {
    const std::uint64_t u = static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((u * s) >> 32));
}

}  // namespace roz
