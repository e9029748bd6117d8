// The random generator: the published PCG32 sequence, our own golden values, bounds and rough uniformity.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "base/Random.h"

using host::Random;

namespace {

TEST(Random, MatchesThePublishedPcg32Sequence) {
    // The reference generator seeded with state 42 and stream 54.
    Random r(42, 54);
    const std::array<std::uint32_t, 6> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t e : expected)
        EXPECT_EQ(r.Next_U32(), e);
}

TEST(Random, GoldenDrawsForTheGameStream) {
    // Any change here changes every replay of every seed.
    Random r(1);
    std::array<int, 8> got{};
    for (int& g : got)
        g = r.Range(0, 7);
    EXPECT_EQ(got, (std::array<int, 8>{0, 3, 6, 4, 6, 4, 5, 6}));
}

TEST(Random, RangeStaysInItsBounds) {
    Random r(7);
    for (int i = 0; i < 10000; ++i) {
        int v = r.Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);
        float f = r.Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(-3, -2), -3);
}

TEST(Random, DrawsAreRoughlyUniform) {
    Random r(123);
    std::array<int, 7> count{};
    const int n = 70000;
    for (int i = 0; i < n; ++i)
        ++count[static_cast<std::size_t>(r.Range(0, 7))];
    for (int c : count)
        EXPECT_NEAR(c, n / 7, n / 7 * 0.05);
    // 0 to 99999, as the monster draw uses it: mean near the middle.
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += r.Range(0, 100000);
    EXPECT_NEAR(sum / n, 49999.5, 500);
}

TEST(Random, InsideUnitSphere) {
    Random r(9);
    double sx = 0;
    for (int i = 0; i < 5000; ++i) {
        host::Vec3 p = r.Inside_Unit_Sphere();
        ASSERT_LE(host::Dot(p, p), 1.0f);
        sx += p.x;
    }
    EXPECT_NEAR(sx / 5000, 0.0, 0.05);
}

TEST(Random, SameSeedSameSequence) {
    Random a(99), b(99), c(100);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t x = a.Next_U32();
        EXPECT_EQ(x, b.Next_U32());
        differs |= x != c.Next_U32();
    }
    EXPECT_TRUE(differs);
}

} // namespace
