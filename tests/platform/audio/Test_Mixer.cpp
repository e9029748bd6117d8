// The mixer: master and bus volumes, loops across the wrap and across buffer boundaries, players adding
// up, cut sounds fading instead of clicking, and the limiter that keeps many sounds at once from
// clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "base/Files.h"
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

// Mixes `frames` frames in blocks of `block` (the device asks for odd sizes); left channel only, as the
// device hears it.
std::vector<float> Mix_Heard(Mixer& m, int frames, int block) {
    std::vector<float> left, buf(static_cast<std::size_t>(block) * 2);
    while (static_cast<int>(left.size()) < frames) {
        int n = std::min(block, frames - static_cast<int>(left.size()));
        m.Mix(buf.data(), n);
        for (int i = 0; i < n; ++i)
            left.push_back(buf[i * 2]);
    }
    return left;
}

// The same, as the voices add up: the limiter's delay left out, the fixed headroom taken back. Below
// the limiter's ceiling the two differ in nothing else. The first mix passes the delay.
struct Voice_Sum {
    Mixer& m;
    bool started = false;
    std::vector<float> operator()(int frames, int block) {
        if (!started) Mix_Heard(m, Mixer::Look_Ahead, Mixer::Look_Ahead);
        started = true;
        std::vector<float> out = Mix_Heard(m, frames, block);
        for (float& s : out)
            s /= Mixer::Headroom;
        return out;
    }
};

float Largest_Step(const std::vector<float>& s) {
    float worst = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
    return worst;
}

TEST(Mixer, MasterVolumeZeroGivesSilence) {
    Mixer m;
    Voice_Sum sum{m};
    Audio_Player a(m), b(m);
    a.clip = Sine(4800, 10, 0.8f);
    a.loop = true;
    b.clip = Constant(4800, 0.5f);
    a.Play();
    b.Play();
    m.Set_Master_Volume(0);
    std::vector<float> out = sum(6000, 1024);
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
        Voice_Sum sum{m};
        Audio_Player p(m);
        p.clip = Sine(1000, 10, 0.5f);
        p.loop = true;
        p.Play();
        std::vector<float> out = sum(5000, block);
        for (int i = 0; i < 5000; ++i)
            ASSERT_NEAR(out[i], 0.5f * std::sin(Two_Pi * 10 * (i % 1000) / 1000), One_Step)
                << "block " << block << " frame " << i;
        EXPECT_LT(Largest_Step(out), 0.032f);
        EXPECT_TRUE(p.Is_Playing());
    }
}

TEST(Mixer, TwoPlayersAddUpAndAClipThatDoesNotLoopEnds) {
    Mixer m;
    Voice_Sum sum{m};
    Audio_Player a(m), b(m);
    a.clip = Constant(300, 0.25f);
    b.clip = Constant(100, 0.5f);
    a.Play();
    b.Play();
    std::vector<float> out = sum(400, 128);
    EXPECT_NEAR(out[0], 0.75f, One_Step);
    EXPECT_NEAR(out[99], 0.75f, One_Step);
    EXPECT_NEAR(out[100], 0.25f, One_Step);
    EXPECT_NEAR(out[299], 0.25f, One_Step);
    EXPECT_NEAR(out[300], 0.0f, One_Step);
    EXPECT_FALSE(a.Is_Playing());
    EXPECT_FALSE(b.Is_Playing());
}

TEST(Mixer, AClipNotYetLoadedHoldsTheMusicAtItsStartAndLeavesAOneShotOut) {
    Mixer m;
    Voice_Sum sum{m};
    Audio_Player music(m), effect(m);
    auto later = std::make_shared<Clip>(); // handed out before its samples exist
    auto late_effect = std::make_shared<Clip>();
    music.clip = later;
    music.loop = true;
    effect.clip = late_effect;
    music.Play();
    effect.Play();
    std::vector<float> out = sum(256, 128);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    EXPECT_TRUE(music.Is_Playing());
    EXPECT_FALSE(effect.Is_Playing());
    later->Fill(Sine(100, 1, 0.5f)->Release_Pcm());
    late_effect->Fill(Constant(100, 0.5f)->Release_Pcm());
    // After the silence still in the limiter's delay: the music from its first frame, the effect left out.
    out = sum(Mixer::Look_Ahead + 200, 64);
    for (int i = 0; i < 200; ++i)
        ASSERT_NEAR(out[Mixer::Look_Ahead + i], 0.5f * std::sin(Two_Pi * (i % 100) / 100), One_Step) << i;
}

TEST(Mixer, ACutSoundFadesOutInsteadOfClicking) {
    struct Cut_Case {
        const char* how;
        bool replay; // Play again on the same player (an effect cutting the last one) or Stop
    };
    for (Cut_Case c : {Cut_Case{"stop", false}, Cut_Case{"play again", true}}) {
        Mixer m;
        Voice_Sum sum{m};
        Audio_Player p(m);
        p.clip = Constant(48000, 0.4f);
        p.Play();
        sum(1000, 1000);
        if (c.replay)
            p.Play();
        else
            p.Stop();
        // The cut is heard a limiter's delay into the next block: what came before it was mixed before.
        std::vector<float> heard = sum(2000, 100);
        std::vector<float> out(heard.begin() + Mixer::Look_Ahead, heard.end());
        // No jump bigger than the fade's step: the old sound leaves over Fade_Frames frames.
        EXPECT_LT(std::fabs(out[0] - (c.replay ? 0.8f : 0.4f)), 0.01f) << c.how;
        float expected_end = c.replay ? 0.4f : 0.0f;
        EXPECT_NEAR(out[Mixer::Fade_Frames + 10], expected_end, One_Step) << c.how;
        EXPECT_LE(Largest_Step(out), 0.4f / Mixer::Fade_Frames + 1e-4f) << c.how;
        EXPECT_EQ(p.Is_Playing(), c.replay) << c.how;
    }
}

// Voices in phase past full scale: three effects starting in the same frame over loud music.
TEST(Mixer, ManySoundsAtOnceNeverClipAndTheGainGlides) {
    Mixer m;
    Audio_Player music(m), a(m), b(m), c(m);
    music.bus = host::Bus::Music;
    music.clip = Sine(4800, 48, 0.6f); // 480 Hz
    music.loop = true;
    music.Play();
    Mix_Heard(m, 4800, 480);
    for (Audio_Player* p : {&a, &b, &c}) {
        p->clip = Sine(9600, 96, 0.9f);
        p->Play();
    }
    std::vector<float> out = Mix_Heard(m, 24000, 480);
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, Mixer::Ceiling);
    EXPECT_GT(peak, 0.8f * Mixer::Ceiling)
        << "the limiter brings the peaks down to the ceiling, not far below";
    // Unlimited, the four sines in phase would move by up to 0.157 a frame (and clip at 1); limited,
    // the sound stays smooth: no step of the gain adds a jump of its own.
    EXPECT_LT(Largest_Step(out), 0.1f);
    // And back: once the three have ended the music is as loud as before within the release.
    std::vector<float> after = Mix_Heard(m, 4800 * 4, 480);
    float late = 0;
    for (std::size_t i = after.size() - 4800; i < after.size(); ++i)
        late = std::max(late, std::fabs(after[i]));
    EXPECT_NEAR(late, 0.6f * Mixer::Headroom, 0.01f);
}

TEST(Mixer, EachBusHasItsVolumeAndTheMasterSilencesBoth) {
    struct Bus_Case {
        float master, music, effects;
        float expected; // the sum of a music voice of 0.5 and an effect of 0.25
    };
    const Bus_Case cases[] = {
        {1, 1, 1, 0.75f}, {1, 0, 1, 0.25f}, {1, 1, 0, 0.5f}, {1, 0.5f, 0.4f, 0.35f}, {0, 1, 1, 0},
    };
    for (const Bus_Case& c : cases) {
        Mixer m;
        Voice_Sum sum{m};
        Audio_Player music(m), effect(m);
        music.bus = host::Bus::Music;
        music.clip = Constant(48000, 0.5f);
        effect.clip = Constant(48000, 0.25f);
        music.Play();
        effect.Play();
        m.Set_Master_Volume(c.master);
        m.Set_Bus_Volume(host::Bus::Music, c.music);
        m.Set_Bus_Volume(host::Bus::Effects, c.effects);
        std::vector<float> out = sum(2000, 500);
        EXPECT_NEAR(out[1500], c.expected, 2 * One_Step) << c.music << " " << c.effects;
        // A change glides over one block: no jump in the middle of the sound.
        m.Set_Bus_Volume(host::Bus::Music, 0);
        std::vector<float> glide = sum(1000, 500);
        EXPECT_LE(Largest_Step(glide), 0.5f / 500 * c.master + 1e-4f);
    }
}

} // namespace

namespace {

TEST(Mixer, ARemovedVoiceIsSilentAndHandedOutAgainOnce) {
    Mixer m;
    const int a = m.Add_Voice(), b = m.Add_Voice();
    m.Play(a, Sine(4800, 10, 0.5f), true);
    m.Remove_Voice(a);
    m.Remove_Voice(a); // twice: still one free voice
    EXPECT_FALSE(m.Is_Playing(a));
    const int c = m.Add_Voice(), d = m.Add_Voice();
    EXPECT_EQ(c, a) << "the removed voice is used again";
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_FALSE(m.Is_Playing(c)) << "it comes back without its old sound";
    std::vector<float> out(512 * 2);
    m.Mix(out.data(), 512);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
}

#if defined(__linux__)
// The resident kilobytes of the mapping that holds `p` (/proc/self/smaps); -1 when none does.
long Resident_Kb(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2 && line.find(':') > line.find(' ')) {
            inside = at >= lo && at < hi;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::atol(line.c_str() + 4);
        }
    }
    return -1;
}

TEST(Mixer, MusicFromTheMappedCacheLetsItsPagesGoOnceFadedOutAndPlaysTheSameAgain) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("shapefall-mixer-music-" + std::to_string(getpid()));
    constexpr int Frames = 200000; // 800 kB of samples
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(Frames) * 2);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
    }
    std::shared_ptr<const std::string_view> bytes = host::Map_File(file);
    ASSERT_TRUE(bytes);
    auto clip = std::make_shared<Clip>();
    clip->Fill(bytes, reinterpret_cast<const std::int16_t*>(bytes->data()), Frames);
    Mixer m;
    const int voice = m.Add_Voice();
    m.Play(voice, clip, true, 1, host::Bus::Music);
    const std::vector<float> first = Mix_Heard(m, Frames, 4096); // every page read
    EXPECT_GT(Resident_Kb(bytes->data()), 600);
    m.Stop(voice);
    Mix_Heard(m, Mixer::Fade_Frames * 2, 256); // faded out
    EXPECT_LT(Resident_Kb(bytes->data()), 16) << "the music nobody hears stays resident";
    Mixer again;
    const int v2 = again.Add_Voice();
    again.Play(v2, clip, true, 1, host::Bus::Music);
    EXPECT_EQ(Mix_Heard(again, 20000, 4096), std::vector<float>(first.begin(), first.begin() + 20000))
        << "the samples come back from the file as they were";
    std::filesystem::remove(file);
}
#endif

} // namespace
