// Particle emission and the shipped effect settings.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/audio/Audio_Player.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/audio/Synth.h"
#include "platform/fx/Particle_System.h"
#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"

using namespace host;

namespace {

// Drives particle systems by hand, with fixed Animate steps instead of a running loop, and counts
// what is alive or looks at what is drawn. The emission tests start from one plain emitter with
// half-second lives and a cap of 1000, and override what they need. The later tests parse broken
// effect settings for their error messages, then build every shipped effect they look up and play
// it briefly.
Emitter_Settings Steady(float rate, float duration) {
    Emitter_Settings s;
    s.rate = rate;
    s.duration = duration;
    s.life_min = s.life_max = 0.5f;
    s.max = 1000;
    return s;
}

// The count wanted is burst + rate * duration, held at the emitter's cap: 5 + 30 * 0.5 = 20.
struct Rate_Case {
    float rate, duration;
    int burst;
    std::size_t expected_born;
};

class Emission : public ::testing::TestWithParam<Rate_Case> {};

// Lives of 10 s so that every particle born is still there to be counted.
TEST_P(Emission, BurstPlusRateOverTheDurationWithNothingLostToRounding) {
    const Rate_Case& c = GetParam();
    Engine engine;
    Emitter_Settings s = Steady(c.rate, c.duration);
    s.burst = c.burst;
    s.life_min = s.life_max = 10;
    auto& ps = engine.Scene().Create_Child("Fx").Add<Particle_System>(std::vector<Emitter_Settings>{s});
    ps.Play();
    // 150 steps make 2.5 s: past the longest duration in the table (2 s), so emission has ended,
    // and well short of the 10 s lives.
    for (int i = 0; i < 150; ++i)
        ps.Animate(1.0f / 60.0f);
    EXPECT_EQ(ps.Alive(), c.expected_born);
    EXPECT_FALSE(ps.Is_Emitting());
}

// The last row would bear 2000 particles, but the cap of 1000 from Steady holds it.
INSTANTIATE_TEST_SUITE_P(Table, Emission,
                         ::testing::Values(Rate_Case{10, 1, 0, 10}, Rate_Case{3, 1, 0, 3},
                                           Rate_Case{0, 0.1f, 12, 12}, Rate_Case{30, 0.5f, 5, 20},
                                           Rate_Case{1000, 2, 0, 1000}));

TEST(Particles, StopEndsTheEmissionAndTheLivingFinish) {
    Engine engine;
    Emitter_Settings s = Steady(60, 1);
    s.loop = true;
    auto& ps = engine.Scene().Create_Child("Fx").Add<Particle_System>(std::vector<Emitter_Settings>{s});
    ps.Play();
    for (int i = 0; i < 30; ++i)
        ps.Animate(1.0f / 60.0f);
    // Half a second at 60 a second bears about 30; the looser bound leaves room for rounding and
    // for the oldest reaching the end of their lives.
    EXPECT_GT(ps.Alive(), 20u);
    ps.Stop();
    std::size_t at_stop = ps.Alive();
    ps.Animate(0.1f);
    // Not an exact count, as some may die during this step; what matters is that none are born.
    // The system still counts as playing while any particle lives.
    EXPECT_LE(ps.Alive(), at_stop);
    EXPECT_TRUE(ps.Is_Playing());
    // Now 0.6 s after Stop, longer than the 0.5 s life, so even the youngest is gone.
    ps.Animate(0.5f);
    EXPECT_EQ(ps.Alive(), 0u);
    EXPECT_FALSE(ps.Is_Playing());
}

TEST(Particles, WorldSpaceParticlesStayBehindAMovingNode) {
    Engine engine;
    Node& node = engine.Scene().Create_Child("Fx");
    Emitter_Settings s = Steady(0, 0.05f);
    s.burst = 1;
    s.speed_min = s.speed_max = 0;
    s.world_space = true;
    auto& ps = node.Add<Particle_System>(std::vector<Emitter_Settings>{s});
    node.local_position = {100, 50, 0};
    ps.Play();
    // Moved after Play but before the first step: the particle has to keep the place the node had
    // at Play, x = 100.
    node.local_position = {300, 50, 0};
    ps.Animate(0.01f);
    ASSERT_EQ(ps.Alive(), 1u);
    // Drawn where it was born, not where the node went.
    Canvas canvas;
    Atlas atlas(64);
    canvas.Begin(720, 1280, Transform2D{}, &atlas);
    canvas.Begin_Item(0);
    Draw_State st;
    // The state carries the moved node's transform, x = 300, which must not shift a world-space
    // particle.
    st.world = node.World_Transform();
    ps.Draw(canvas, st);
    canvas.Finish();
    ASSERT_FALSE(canvas.Vertices().empty());
    float min_x = 1e9f, max_x = -1e9f;
    for (const Vertex& v : canvas.Vertices())
        min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
    // Twenty units either side of 100 leave room for the particle's own size, while one drawn at
    // 300 fails.
    EXPECT_LT(max_x, 120.0f);
    EXPECT_GT(min_x, 80.0f);
}

TEST(Effect_Settings, AMalformedEntryNamesTheFileAndThePlace) {
    struct Bad {
        std::string text, expected;
    };
    // Each message gives the path to the faulty value; a bad value in a preset is reported at the
    // preset, not at the emitter that uses it.
    for (
        const Bad& b :
        {Bad{R"({"kinds": {"Block": [{"name": "A", "emitters": [{"sped": 3}]}]}})",
             "/kinds/Block/0/emitters/0/sped: unknown setting"},
         Bad{R"({"kinds": {"Block": [{"name": "A", "emitters": [{"preset": "nope"}]}]}})",
             "/kinds/Block/0/emitters/0/preset: no such preset"},
         Bad{R"({"presets": {"p": {"color_end": "red"}}, "kinds": {"B": [{"name": "A", "emitters": [{"preset": "p"}]}]}})",
             "/presets/p/color_end: expected a colour"},
         Bad{R"({"kinds": {"Tile": [{"name": "A"}]}})", "/kinds/Tile/0/emitters: expected"}}) {
        try {
            Parse_Effects(b.text, "effects/E.json");
            ADD_FAILURE() << b.expected;
        } catch (const Effect_Error& e) {
            // Only the start of the message is compared, so the wording after the expected text is
            // free.
            EXPECT_EQ(std::string(e.what()).rfind("effects/E.json: " + b.expected, 0), 0u) << e.what();
        }
    }
}

TEST(Effect_Settings, ShippedEffectsCoverEveryKindWithArtAndASound) {
    Engine engine;
    // Settings and sounds must both be loaded before the effect nodes are built from them below.
    Load_Effects(engine.Assets(), engine.Assets().Asset_Root());
    Load_Sounds(engine.Assets(), engine.Assets().Asset_Root());
    auto lib = engine.Assets().Get_Object<Effect_Library>("Effect/Settings");
    ASSERT_TRUE(lib);
    struct Need {
        const char* kind;
        std::size_t count;
    };
    // The counts are exact, so adding or removing a shipped effect of these kinds means changing
    // this table too.
    for (Need n : {Need{"Block", 9}, Need{"Tile", 4}, Need{"Tail", 4}, Need{"Magic", 4}, Need{"Stock", 4},
                   Need{"UI", 4}}) {
        const auto* entries = lib->Find(n.kind);
        ASSERT_NE(entries, nullptr) << n.kind;
        EXPECT_EQ(entries->size(), n.count) << n.kind;
        for (const Effect_Entry& e : *entries) {
            for (const Emitter_Settings& s : e.emitters)
                EXPECT_TRUE(Has_Art(s.art)) << e.name << " " << s.art;
            auto node = Make_Effect_Node(e, engine.Assets(), engine.Audio());
            auto* player = node->Get<Audio_Player>();
            ASSERT_NE(player, nullptr) << e.name << " has no sound " << e.sound;
            EXPECT_GT(player->clip->Frames(), 0u) << e.name;
            auto* ps = node->Get<Particle_System>();
            ps->Play();
            ps->Animate(0.1f);
            EXPECT_GT(ps->Alive(), 0u) << e.name << " shows nothing";
        }
    }
}

} // namespace
