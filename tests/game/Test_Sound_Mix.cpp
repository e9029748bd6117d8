// The sound of play as the player hears it: the music and every effect of a turn mixed as the audio
// device would pull them, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/Audio_Player.h"
#include "platform/audio/Mixer.h"
#include "support/Play_Setup.h"
#include "views/GM_Sound.h"

namespace {

using GS = GM_ControlCenter::GameState;

// The mix of each frame, pulled after it as the device pulls it: 800 stereo frames a 1/60 s frame.
struct Mix_Recorder {
    explicit Mix_Recorder(Game_Fixture& f) : f(f) {}
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            f.backend.Run_Frame();
            Pull();
        }
    }
    void Pull() {
        const int frames = host::Mixer::Sample_Rate / 60;
        std::vector<float> buf(static_cast<std::size_t>(frames) * 2);
        f.engine.Audio().Mix(buf.data(), frames);
        samples.insert(samples.end(), buf.begin(), buf.end());
    }
    float Peak() const {
        float p = 0;
        for (float s : samples)
            p = std::max(p, std::fabs(s));
        return p;
    }
    int Clipped() const {
        return static_cast<int>(
            std::count_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) >= 0.999f; }));
    }
    Game_Fixture& f;
    std::vector<float> samples;
};

// The loudest moment seen in play: three monsters cast in the same frame (their spells' sounds start
// together, in phase) while two flights land and a monster is hit, over the music, at the end of a turn
// in which the whole board cleared.
TEST(Sound_Mix, TheLoudestMomentOfATurnNeverClips) {
    Game_Fixture f;
    f.Load_Sounds();
    Play_Setup play(f, {{1, 100000}, {2, 100000}, {3, 100000}});
    // Every row runs of each shape: the whole board clears at once, every cell with its sound, and the
    // chains of the collapse after it.
    play.Board(Grid_From_Text<Rules::Board>({"CCCTTTS", "TTTSSSC", "SSSCCCT", "CCCTTTS", "TTTSSSC", "SSSCCCT",
                                             "CCCTTTS", "TTTSSSC", "SSSCCCT", "CCCTTTS"}));
    GM_ControlCenter& gm = f.gm();
    gm.m_Sound->Audio_Play_BG(0);
    Mix_Recorder mix(f);
    mix.Frames(30);
    gm.Block_Move("Down");
    ASSERT_TRUE(f.backend.Run_Until(
        [&] {
            mix.Pull();
            return gm.m_Match.State != GS::Game_Playing_BlockCheck;
        },
        30));
    for (int k = 0; k < 3; ++k)
        gm.Effect_Play(Effect_Kind::Magic, 4, gm.Monster_Position(k), {}, true);
    gm.Effect_Play(Effect_Kind::Tail, 4, {}, gm.Monster_Position(0), true);
    gm.Effect_Play(Effect_Kind::Tail, 4, {}, gm.Monster_Position(1), true);
    gm.Effect_Play(Effect_Kind::Tile, 4, gm.Monster_Position(0), {}, true);
    mix.Frames(90);
    EXPECT_EQ(mix.Clipped(), 0) << "of " << mix.samples.size();
    EXPECT_LE(mix.Peak(), host::Mixer::Ceiling);
}

// What the music player holds: "track N", "win", "lose", and whether it is playing.
std::string Music_Of(Game_Fixture& f) {
    const GM_Sound& sound = *f.gm().m_Sound;
    const auto& clip = sound.m_Audio_BG_Player->clip;
    std::string what = "?";
    for (std::size_t i = 0; i < sound.m_AudioList_BG.size(); ++i)
        if (clip == sound.m_AudioList_BG[i]) what = "track " + std::to_string(i);
    if (clip == sound.m_AudioList_Jingle[GM_Sound::Jingle_Win]) what = "win";
    if (clip == sound.m_AudioList_Jingle[GM_Sound::Jingle_Lose]) what = "lose";
    return what + (sound.m_Audio_BG_Player->Is_Playing() ? "" : " (ended)");
}

void Result(GM_ControlCenter& gm, bool win) {
    gm.m_Match.State = win ? GS::Game_Result_Win : GS::Game_Result_Lose;
    gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, win, gm.Rules_Setup()));
}

TEST(Sound_Mix, EachPartOfTheGameHasItsMusicAndAResultItsJingle) {
    Game_Fixture f;
    f.Load_Sounds();
    GM_ControlCenter& gm = f.gm();
    EXPECT_EQ(Music_Of(f), "track 0") << "the lobby";
    gm.GameStart();
    EXPECT_EQ(Music_Of(f), "track 1") << "play";
    Result(gm, true);
    EXPECT_EQ(Music_Of(f), "win");
    Mix_Recorder(f).Frames(8 * 60); // the voices move as the device pulls the mix
    EXPECT_EQ(Music_Of(f), "win (ended)") << "a jingle plays once";
    gm.Game_Stage_Next();
    EXPECT_EQ(Music_Of(f), "track 1") << "the next stage brings the track back";
    Result(gm, false);
    EXPECT_EQ(Music_Of(f), "lose");
    gm.Game_StagePlay_Ready(GM_ControlCenter::Late_Music_Stage, GM_ControlCenter::Stage_Monsters::Fresh);
    EXPECT_EQ(Music_Of(f), "track 2") << "the late stages";
    // A track that plays goes on from stage to stage, without starting again.
    Mix_Recorder mix(f);
    mix.Frames(60);
    gm.Game_StagePlay_Ready(GM_ControlCenter::Late_Music_Stage + 1, GM_ControlCenter::Stage_Monsters::Fresh);
    mix.Frames(1);
    const std::size_t frame = host::Mixer::Sample_Rate / 60 * 2;
    float step = 0;
    for (std::size_t i = mix.samples.size() - 2 * frame; i + 2 < mix.samples.size(); i += 2)
        step = std::max(step, std::fabs(mix.samples[i + 2] - mix.samples[i]));
    EXPECT_EQ(Music_Of(f), "track 2");
    EXPECT_LT(step, 0.1f);
}

TEST(Sound_Mix, TheJinglesFollowTheMusicVolumeAndTheSoundSwitch) {
    struct Case {
        int music_volume;
        bool sound_on;
        bool heard;
    };
    for (Case c : {Case{100, true, true}, Case{0, true, false}, Case{100, false, false}}) {
        Game_Fixture f;
        f.Load_Sounds();
        f.Load_Sounds();
        GM_ControlCenter& gm = f.gm();
        gm.m_Settings.Music_Volume = c.music_volume;
        gm.m_Settings.Effects_Volume = 100;
        gm.Settings_Apply();
        if (!c.sound_on) gm.Sound_Switch(GM_ControlCenter::Sound_Change::Toggle);
        Mix_Recorder(f).Frames(1); // a change of volume glides over one block
        gm.m_Sound->Audio_Play_Jingle(GM_Sound::Jingle_Win);
        Mix_Recorder mix(f);
        mix.Frames(60);
        EXPECT_EQ(mix.Peak() > 0.05f, c.heard) << c.music_volume << " " << c.sound_on;
    }
}

} // namespace
