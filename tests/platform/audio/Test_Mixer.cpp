// The mixer: master volume, loops across the wrap and across buffer boundaries, players adding up, and
// cut sounds fading instead of clicking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/Audio_Player.h"
#include "platform/audio/Mixer.h"

using host::Audio_Player;
using host::Clip;
using host::Mixer;

namespace {

constexpr float Two_Pi = 6.28318530718f;

// Clips hold 16-bit samples: a value comes back within one step of 16 bits.
constexpr float One_Step = 1.0f / 32767.0f;

// `cycles` whole periods of a sine at `amp` over `frames` frames, both channels.
std::shared_ptr<Clip> Sine(int frames, int cycles, float amp) {
    std::vector<float> s(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[i * 2] = s[i * 2 + 1] = amp * std::sin(Two_Pi * cycles * i / frames);
    return Clip::From_Float(s);
}

std::shared_ptr<Clip> Constant(int frames, float v) {
    return Clip::From_Float(std::vector<float>(static_cast<std::size_t>(frames) * 2, v));
}

// Mixes `frames` frames in blocks of `block` (the device asks for odd sizes); left channel only.
std::vector<float> Mix_Left(Mixer& m, int frames, int block) {
    std::vector<float> left, buf(static_cast<std::size_t>(block) * 2);
    while (static_cast<int>(left.size()) < frames) {
        int n = std::min(block, frames - static_cast<int>(left.size()));
        m.Mix(buf.data(), n);
        for (int i = 0; i < n; ++i)
            left.push_back(buf[i * 2]);
    }
    return left;
}

float Largest_Step(const std::vector<float>& s) {
    float worst = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
    return worst;
}

TEST(Mixer, MasterVolumeZeroGivesSilence) {
    Mixer m;
    Audio_Player a(m), b(m);
    a.clip = Sine(4800, 10, 0.8f);
    a.loop = true;
    b.clip = Constant(4800, 0.5f);
    a.Play();
    b.Play();
    m.Set_Master_Volume(0);
    std::vector<float> out = Mix_Left(m, 6000, 1024);
    EXPECT_EQ(*std::max_element(out.begin(), out.end(),
                                [](float x, float y) { return std::fabs(x) < std::fabs(y); }),
              0.0f);
    EXPECT_TRUE(a.Is_Playing());
}

TEST(Mixer, ALoopingClipWrapsWithoutAClick) {
    // 100 frames per period: the loop of 1000 frames must go on as one unbroken sine, also where a
    // wrap falls inside a block and where it falls on a block's edge.
    for (int block : {511, 1000, 64}) {
        Mixer m;
        Audio_Player p(m);
        p.clip = Sine(1000, 10, 0.5f);
        p.loop = true;
        p.Play();
        std::vector<float> out = Mix_Left(m, 5000, block);
        for (int i = 0; i < 5000; ++i)
            ASSERT_NEAR(out[i], 0.5f * std::sin(Two_Pi * 10 * (i % 1000) / 1000), One_Step)
                << "block " << block << " frame " << i;
        EXPECT_LT(Largest_Step(out), 0.032f);
        EXPECT_TRUE(p.Is_Playing());
    }
}

TEST(Mixer, TwoPlayersAddUpAndAClipThatDoesNotLoopEnds) {
    Mixer m;
    Audio_Player a(m), b(m);
    a.clip = Constant(300, 0.25f);
    b.clip = Constant(100, 0.5f);
    a.Play();
    b.Play();
    std::vector<float> out = Mix_Left(m, 400, 128);
    EXPECT_NEAR(out[0], 0.75f, One_Step);
    EXPECT_NEAR(out[99], 0.75f, One_Step);
    EXPECT_NEAR(out[100], 0.25f, One_Step);
    EXPECT_NEAR(out[299], 0.25f, One_Step);
    EXPECT_NEAR(out[300], 0.0f, One_Step);
    EXPECT_FALSE(a.Is_Playing());
    EXPECT_FALSE(b.Is_Playing());
}

TEST(Mixer, ACutSoundFadesOutInsteadOfClicking) {
    struct Cut_Case {
        const char* how;
        bool replay; // Play again on the same player (an effect cutting the last one) or Stop
    };
    for (Cut_Case c : {Cut_Case{"stop", false}, Cut_Case{"play again", true}}) {
        Mixer m;
        Audio_Player p(m);
        p.clip = Constant(48000, 0.4f);
        p.Play();
        Mix_Left(m, 1000, 1000);
        if (c.replay)
            p.Play();
        else
            p.Stop();
        std::vector<float> out = Mix_Left(m, 2000, 100);
        // No jump bigger than the fade's step: the old sound leaves over Fade_Frames frames.
        EXPECT_LT(std::fabs(out[0] - (c.replay ? 0.8f : 0.4f)), 0.01f) << c.how;
        float expected_end = c.replay ? 0.4f : 0.0f;
        EXPECT_NEAR(out[Mixer::Fade_Frames + 10], expected_end, One_Step) << c.how;
        EXPECT_LE(Largest_Step(out), 0.4f / Mixer::Fade_Frames + 1e-4f) << c.how;
        EXPECT_EQ(p.Is_Playing(), c.replay) << c.how;
    }
}

} // namespace
