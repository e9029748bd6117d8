// Scores into clips: errors that name the file and the place, pitch and timing of notes, loops that meet
// themselves, the cache, and the shipped music and effects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/Files.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/audio/Synth.h"

using namespace host;

namespace {

std::string Score(const std::string& clip) {
    return R"({"instruments": {"tone": {"wave": "sine", "attack": 0.01, "decay": 0.01, "sustain": 1, "release": 0.01}},
               "clips": {"C": )" +
           clip + "}}";
}

struct Bad_Score {
    std::string text;
    std::string expected;
};

class Malformed_Score : public ::testing::TestWithParam<Bad_Score> {};

TEST_P(Malformed_Score, IsAnErrorNamingTheFileAndThePlace) {
    try {
        Render_Score(GetParam().text, "audio/Test.json");
        FAIL() << "no error";
    } catch (const Score_Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("audio/Test.json: " + GetParam().expected, 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Malformed_Score,
    ::testing::Values(Bad_Score{"[1,", "/: not valid JSON"}, Bad_Score{"{}", "/: missing \"clips\""},
                      Bad_Score{Score(R"({"tracks": [{"instrument": "horn", "notes": "A4"}]})"),
                                "/clips/C/tracks/0/instrument: no instrument \"horn\""},
                      Bad_Score{Score(R"({"tracks": [{"instrument": "tone", "notes": "A4 H2"}]})"),
                                "/clips/C/tracks/0/notes: bad note \"H2\""},
                      Bad_Score{Score(R"({"tracks": [{"instrument": "tone", "notes": "A4:0"}]})"),
                                "/clips/C/tracks/0/notes: bad length"},
                      Bad_Score{Score(R"({"tracks": [{"instrument": "tone", "notes": "@X"}]})"),
                                "/clips/C/tracks/0/notes: no pattern \"X\""},
                      Bad_Score{Score(R"({"loop": true, "tracks": [{"instrument": "tone", "notes": "A4"}]})"),
                                "/clips/C/beats: a looping clip needs"},
                      Bad_Score{Score(R"({"loop": 0.8, "tracks": [{"instrument": "tone", "notes": "A4"}]})"),
                                "/clips/C/loop: expected true or false"}));

// Every value of a score has a bound: a tiny tempo, a huge release or a long loop no longer asks for
// gigabytes of samples or minutes of rendering, and no double is cast to a float it does not fit.
std::string Nested_Patterns(int levels) {
    std::string patterns =
        R"("P0": "A4:0.01 A4:0.01 A4:0.01 A4:0.01 A4:0.01 A4:0.01 A4:0.01 A4:0.01 A4:0.01 A4:0.01")";
    for (int k = 1; k <= levels; ++k) {
        std::string refs;
        for (int i = 0; i < 10; ++i)
            refs += (i ? " @P" : "@P") + std::to_string(k - 1);
        patterns += ", \"P" + std::to_string(k) + "\": \"" + refs + "\"";
    }
    return R"({"tempo": 2000, "patterns": {)" + patterns +
           R"(}, "tracks": [{"instrument": "tone", "notes": "@P)" + std::to_string(levels) + "\"}]}";
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, Malformed_Score,
    ::testing::Values(
        Bad_Score{Score(R"({"tempo": 0.001, "tracks": [{"instrument": "tone", "notes": "A4"}]})"),
                  "/clips/C/tempo: expected a tempo from 10 to 2000 beats a minute"},
        Bad_Score{Score(R"({"tempo": 1e300, "tracks": [{"instrument": "tone", "notes": "A4"}]})"),
                  "/clips/C/tempo: expected a number from -1e+06 to 1e+06"},
        Bad_Score{
            R"({"instruments": {"tone": {"release": 1e6}}, "clips": {"C": {"tracks": [{"instrument": "tone", "notes": "A4"}]}}})",
            "/instruments/tone/release: expected a number from 0 to 10"},
        Bad_Score{Score(R"({"tracks": [{"instrument": "tone", "volume": 1e39, "notes": "A4"}]})"),
                  "/clips/C/tracks/0/volume: expected a number from 0 to 4"},
        Bad_Score{Score(R"({"loop": true, "beats": 1e6, "tracks": [{"instrument": "tone", "notes": "A4"}]})"),
                  "/clips/C: lasts 500000 s, longer than a clip may (600 s)"},
        Bad_Score{Score(R"({"tempo": 10, "tracks": [{"instrument": "tone", "notes": "A4:100 A4:100"}]})"),
                  "/clips/C: lasts 1200.01 s, longer than a clip may (600 s)"},
        Bad_Score{Score(R"({"tracks": [{"instrument": "tone", "notes": "A4:1e9"}]})"),
                  "/clips/C/tracks/0/notes: bad length in \"A4:1e9\" (above 0, at most 256 beats)"},
        Bad_Score{Score(R"({"tracks": [{"instrument": "tone", "notes": "v1e30 A4"}]})"),
                  "/clips/C/tracks/0/notes: bad loudness \"v1e30\" (from 0 to 4)"},
        Bad_Score{
            Score(
                R"({"tempo": 10, "tracks": [{"instrument": "tone", "notes": "C4+D4+E4+F4+G4+A4+B4+C5:100"}]})"),
            "/clips/C/tracks/0/notes: the notes sound for 4800.08 s together, more than a clip's 3600 s"},
        Bad_Score{Score(Nested_Patterns(5)),
                  "/clips/C/tracks/0/notes: more than 20000 notes, patterns expanded"}));

// Rising zero crossings of the left channel between two times, as a frequency.
float Frequency(const Clip& c, float from, float to) {
    int a = static_cast<int>(from * Mixer::Sample_Rate), b = static_cast<int>(to * Mixer::Sample_Rate),
        rising = 0;
    for (int i = a + 1; i < b; ++i)
        if (c.Sample((i - 1) * 2) < 0 && c.Sample(i * 2) >= 0) ++rising;
    return static_cast<float>(rising) / (to - from);
}

float Rms(const Clip& c, float from, float to) {
    int a = static_cast<int>(from * Mixer::Sample_Rate), b = static_cast<int>(to * Mixer::Sample_Rate);
    double sum = 0;
    for (int i = a; i < b; ++i)
        sum += c.Sample(i * 2) * c.Sample(i * 2);
    return static_cast<float>(std::sqrt(sum / (b - a)));
}

TEST(Synth, NotesSoundAtTheirPitchAndTime) {
    // Tempo 60: a beat is a second. Silence, then A4, then (through a pattern) E5 transposed up an octave.
    auto clips = Render_Score(Score(R"({"tempo": 60, "patterns": {"P": "E4:1"},
                  "tracks": [{"instrument": "tone", "volume": 1, "notes": "r:1 A4:1 @P"}],
                  "transpose": 12})"),
                              "t");
    ASSERT_EQ(clips.size(), 1u);
    const Clip& c = *clips[0].clip;
    EXPECT_NEAR(c.Frames() / static_cast<float>(Mixer::Sample_Rate), 3.01f, 0.01f);
    EXPECT_EQ(Rms(c, 0, 0.99f), 0.0f);
    EXPECT_NEAR(Frequency(c, 1.1f, 1.9f), 880.0f, 3.0f);
    EXPECT_NEAR(Frequency(c, 2.1f, 2.9f), 659.26f, 3.0f);
    EXPECT_GT(Rms(c, 1.1f, 1.9f), 0.3f);
}

// The highest note slid four octaves further up asks for a pitch far above what the sample rate can
// carry: every wave still sounds inside its bounds (the phase never passes a whole period).
TEST(Synth, APitchAboveHalfTheSampleRateStaysInsideTheWave) {
    for (const char* wave : {"sine", "triangle", "square", "saw"}) {
        const std::string score = R"({"instruments": {"up": {"wave": ")" + std::string(wave) +
                                  R"(", "attack": 0.001, "decay": 0.01, "sustain": 1, "release": 0.01,
                                  "slide": 96, "detune": 50}},
               "clips": {"C": {"tempo": 60, "tracks": [{"instrument": "up", "volume": 1, "notes": "B8:1"}],
                               "transpose": 24}}})";
        auto clips = Render_Score(score, "t");
        ASSERT_EQ(clips.size(), 1u) << wave;
        const Clip& c = *clips[0].clip;
        float peak = 0;
        for (std::size_t i = 0; i < c.Frames() * 2; ++i) {
            ASSERT_TRUE(std::isfinite(c.Sample(i))) << wave << " at " << i;
            peak = std::max(peak, std::abs(c.Sample(i)));
        }
        EXPECT_LE(peak, 1.0f) << wave;
        EXPECT_GT(Rms(c, 0.1f, 0.9f), 0.0f) << wave;
    }
}

TEST(Synth, ALoopIsExactlyItsBeatsAndItsTailComesRoundToTheStart) {
    // A note in the last beat rings on 0.5 s past the end: that ring is heard at the loop's beginning.
    auto clips = Render_Score(
        R"({"instruments": {"bell": {"wave": "sine", "attack": 0.005, "decay": 0.01, "sustain": 1, "release": 0.5}},
            "clips": {"L": {"tempo": 120, "loop": true, "beats": 4,
                            "tracks": [{"instrument": "bell", "volume": 1, "notes": "r:3 A4:1"}]}}})",
        "t");
    const Clip& c = *clips[0].clip;
    EXPECT_TRUE(clips[0].loop);
    EXPECT_EQ(c.Frames(), 2u * Mixer::Sample_Rate);
    EXPECT_GT(Rms(c, 0.0f, 0.1f), 0.2f);
    EXPECT_EQ(Rms(c, 0.6f, 1.4f), 0.0f);
    float wrap = std::fabs(c.Sample(0) - c.Sample(2 * c.Frames() - 2));
    EXPECT_LT(wrap, 0.07f); // one sample's step of a full-scale 440 Hz sine is 0.058
}

TEST(Synth, TheCacheGivesBackTheSameClipsAndFollowsTheScore) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("shapefall_synth_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "audio");
    auto write = [&](const std::string& notes) {
        std::ofstream(root / "audio" / "S.json")
            << Score(R"({"tracks": [{"instrument": "tone", "notes": ")" + notes + R"("}]})");
    };
    write("A4:1");
    Resources first(root), second(root), third(root);
    Load_Sounds(first, root, root / "cache");
    ASSERT_TRUE(fs::exists(root / "cache" / "sounds-S.cache"));
    Load_Sounds(second, root, root / "cache");
    EXPECT_EQ(first.Get_Object<Clip>("Audio/C")->Pcm(), second.Get_Object<Clip>("Audio/C")->Pcm());

    write("A4:2"); // a changed score is rendered again, not read from the old cache
    Load_Sounds(third, root, root / "cache");
    EXPECT_GT(third.Get_Object<Clip>("Audio/C")->Frames(), first.Get_Object<Clip>("Audio/C")->Frames());

    std::ofstream(root / "cache" / "sounds-S.cache", std::ios::trunc) << "SFSC garbage";
    Resources fourth(root);
    Load_Sounds(fourth, root, root / "cache");
    EXPECT_EQ(fourth.Get_Object<Clip>("Audio/C")->Pcm(), third.Get_Object<Clip>("Audio/C")->Pcm());
    fs::remove_all(root);
}

TEST(Sound_Loader, EveryClipIsThereAtOnceAndItsSamplesComeStepByStep) {
    Resources res(Resources::Find_Asset_Root());
    Sound_Loader loader(res, res.Asset_Root()); // no cache: every clip is rendered
    auto music = res.Get_Object<Clip>("Audio/Music_0");
    auto tick = res.Get_Object<Clip>("Audio/Effect_0");
    ASSERT_TRUE(music);
    ASSERT_TRUE(tick);
    EXPECT_FALSE(music->Ready());
    EXPECT_EQ(music->Frames(), 0u);
    int steps = 0;
    while (loader.Step())
        ++steps;
    EXPECT_TRUE(loader.Done());
    EXPECT_GT(steps, 5); // a clip a step
    EXPECT_TRUE(music->Ready());
    EXPECT_TRUE(tick->Ready());
    EXPECT_GE(music->Frames(), 30u * Mixer::Sample_Rate);
    // The same samples as the whole score rendered at once.
    std::optional<std::string> text = Read_File(res.Asset_Root() / "audio" / "Music.json", 1u << 20);
    ASSERT_TRUE(text);
    for (const Rendered_Clip& c : Render_Score(*text, "Music.json"))
        if (c.name == "Music_0") {
            EXPECT_EQ(c.clip->Pcm(), music->Pcm());
        }
}

// Where the program renders elsewhere (the browser's sound worker), every score goes there once the first
// frame has been shown, with its clips' names and the key of its text; the clips are the loader's own
// once filled, a fill that fits no clip is left out, and the loader is done when every score has
// finished, whether its clips came or not.
TEST(Sound_Loader, AfterTheFirstFrameEveryScoreIsRenderedElsewhere) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("shapefall_elsewhere_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "audio");
    const std::string a = Score(R"({"tracks": [{"instrument": "tone", "notes": "A4:1"}]})");
    std::string b = Score(R"({"tracks": [{"instrument": "tone", "notes": "A4:2"}]})");
    b.replace(b.find("\"C\""), 3, "\"D\""); // its clip is D
    std::ofstream(root / "audio" / "A.json") << a;
    std::ofstream(root / "audio" / "B.json") << b;
    Engine_Config config;
    config.asset_root = root;
    Engine engine(config);
    std::vector<std::shared_ptr<Score_Request>> asked;
    engine.Services().render_score = [&](std::shared_ptr<Score_Request> r) { asked.push_back(std::move(r)); };
    Sound_Loader loader(engine.Assets(), root);
    loader.Start_After_First_Frame(engine);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(asked.empty()) << "nothing before the first frame is shown";
    engine.Frame(1.0f / 60);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0]->name, "A.json");
    EXPECT_EQ(asked[0]->text, a);
    EXPECT_EQ(asked[0]->clips, std::vector<std::string>{"C"});
    EXPECT_NE(asked[0]->key, asked[1]->key) << "the key follows the score's text";
    engine.Frame(1.0f / 60);
    EXPECT_EQ(asked.size(), 2u) << "each score once";

    auto clip = engine.Assets().Get_Object<Clip>("Audio/C");
    asked[0]->fill(1, {1, 2});    // no such clip
    asked[0]->fill(0, {1, 2, 3}); // half a frame
    EXPECT_FALSE(clip->Ready());
    const Rendered_Clip made = Render_Score_Clip(a, "A.json", "C");
    asked[0]->fill(0, made.clip->Pcm());
    ASSERT_TRUE(clip->Ready());
    EXPECT_EQ(clip->Pcm(), made.clip->Pcm());
    asked[0]->finished("");
    EXPECT_FALSE(loader.Done()) << "B is still out";
    asked[1]->finished("B.json: cannot be made");
    EXPECT_TRUE(loader.Done());
    EXPECT_FALSE(loader.Step()) << "nothing left to render here";
    fs::remove_all(root);
}

// The loader's thread renders a clip a few milliseconds at a time (so that a quit waits for a step, not
// for the clip): the half-minute music loop rendered a note per step comes out sample for sample as
// rendered at once.
TEST(Clip_Rendering, AClipRenderedInPartsIsTheClipRenderedAtOnce) {
    const std::filesystem::path file = Resources::Find_Asset_Root() / "audio" / "Music.json";
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Rendered_Clip whole = Render_Score_Clip(text, file.string(), "Music_0");
    Clip_Rendering parts(text, file.string(), "Music_0");
    int steps = 1;
    while (!parts.Step(std::chrono::steady_clock::duration::zero()))
        ++steps;
    EXPECT_GT(steps, 100) << "a note a step";
    const Rendered_Clip got = parts.Take();
    EXPECT_EQ(got.loop, whole.loop);
    ASSERT_EQ(got.clip->Frames(), whole.clip->Frames());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < 2 * got.clip->Frames(); ++i)
        differ += got.clip->Sample(i) != whole.clip->Sample(i);
    EXPECT_EQ(differ, 0u);
    EXPECT_THROW(Clip_Rendering(text, file.string(), "No_Such_Clip"), Score_Error);
}

TEST(Shipped_Sounds, MusicLoopsForHalfAMinuteAndNothingClips) {
    Resources res(Resources::Find_Asset_Root());
    Load_Sounds(res, res.Asset_Root());
    auto music = res.Get_Object<Clip>("Audio/Music_0");
    ASSERT_TRUE(music);
    EXPECT_GE(music->Frames(), 30u * Mixer::Sample_Rate);
    for (const char* name : {"Audio/Music_0", "Audio/Effect_0", "Audio/Block_9", "Audio/Tile_4"}) {
        auto c = res.Get_Object<Clip>(name);
        ASSERT_TRUE(c) << name;
        float peak = 0;
        for (std::size_t i = 0; i < 2 * c->Frames(); ++i)
            peak = std::max(peak, std::fabs(c->Sample(i)));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LT(peak, 0.95f) << name;
    }
}

} // namespace
