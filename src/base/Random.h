#pragma once
// The game's one random generator: PCG32 (XSH-RR), seedable, with its own bounded draws so that a seed
// replays the same game with every compiler and standard library.
#include <cstdint>

#include "base/Math.h"

namespace host {

class Random {
public:
    // `stream` selects one of 2^63 independent sequences; the game uses the default one.
    explicit Random(std::uint64_t seed = 0x5eed, std::uint64_t stream = Default_Stream) {
        Seed(seed, stream);
    }
    void Seed(std::uint64_t seed, std::uint64_t stream = Default_Stream);
    static constexpr std::uint64_t Default_Stream = 721347520444481703ULL;

    std::uint32_t Next_U32();
    // An integer from lo up to hi - 1, uniform; lo when hi <= lo.
    int Range(int lo, int hi_exclusive);
    // A float from lo to hi, both included.
    float Range(float lo, float hi);
    // A float from 0 to 1, both included.
    float Value();
    // A point inside the sphere of radius 1 (uniform in volume).
    Vec3 Inside_Unit_Sphere();

    std::uint64_t State() const { return m_State; }
    std::uint64_t Increment() const { return m_Increment; }
    // Puts the generator back where State() and Increment() were read (a saved match); the increment
    // of a PCG is odd, so an even one is made odd.
    void Restore(std::uint64_t state, std::uint64_t increment) {
        m_State = state;
        m_Increment = increment | 1u;
    }
    bool operator==(const Random&) const = default;

private:
    std::uint32_t Bounded(std::uint32_t bound);
    std::uint64_t m_State = 0;
    std::uint64_t m_Increment = 1;
};

} // namespace host
