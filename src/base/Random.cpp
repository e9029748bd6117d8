/*
 * Steps one 64-bit state and derives integers, floats and points from its 32-bit outputs. Draws
 * share that state, so an added, dropped or reordered call changes what follows.
 */
#include "base/Random.h"

namespace host {

void Random::Seed(std::uint64_t seed, std::uint64_t stream) {
    m_State = 0;
    m_Increment = (stream << 1u) | 1u;
    Next_U32();
    m_State += seed;
    Next_U32();
}

std::uint32_t Random::Next_U32() {
    std::uint64_t old = m_State;
    m_State = old * 6364136223846793005ULL + m_Increment;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Unbiased: draws below 2^32 mod bound are thrown away.
std::uint32_t Random::Bounded(std::uint32_t bound) {
    // 0u - bound wraps to 2^32 - bound, which has the same remainder: bound 10 gives 6. A bound of
    // 0 would divide by zero; Range returns before that.
    std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        std::uint32_t r = Next_U32();
        if (r >= threshold) return r % bound;
    }
}

int Random::Range(int lo, int hi_exclusive) {
    if (hi_exclusive <= lo) return lo;
    // Subtracted in 64 bits, because hi_exclusive - lo can overflow an int.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi_exclusive) - lo);
    return static_cast<int>(static_cast<std::int64_t>(lo) + Bounded(span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so that 0 and 1 can both come out.
    return static_cast<float>(Next_U32() >> 8) / 16777215.0f;
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}

Vec3 Random::Inside_Unit_Sphere() {
    for (;;) {
        // Braces evaluate left to right, which fixes the draw order as x, y, z.
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (Dot(p, p) <= 1.0f) return p;
    }
}

} // namespace host
