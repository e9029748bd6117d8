// Replays: a stage played through the player's own paths (keys, touches, the drop timer, a setting
// changed on the way) at uneven frame rates is recorded by the game and plays back to the same end; a
// replay that does not fit the game is refused with its reason; one that the game no longer follows
// says where.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Replay_Playback.h"
#include "app/Replay_Tool.h"
#include "base/Random.h"
#include "persist/Replay_Store.h"
#include "platform/Resources.h"
#include "platform/text/Label.h"
#include "support/Game_Fixture.h"
#include "support/Temp_Dir.h"
#include "views/GM_UI.h"

namespace {

using GameState = GM_ControlCenter::GameState;
using Replay::Record;

bool Decided(GameState s) {
    return s == GameState::Game_Result_Win || s == GameState::Game_Result_Lose;
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A player with a mind of its own: in the player's turn it presses a key, swipes, taps, aims or waits
// (sometimes past the drop timer), each frame as long as a display's frame may be.
struct Restless_Player {
    Game_Fixture& game;
    host::Random mind;
    Restless_Player(Game_Fixture& g, std::uint64_t seed) : game(g), mind(seed, 99) {}

    float Frame_Length() { return mind.Range(1.0f / 144, 1.0f / 24); }
    void Frames(double seconds) {
        const double end = game.engine.Time() + seconds;
        while (game.engine.Time() < end)
            game.backend.Run_Frame(Frame_Length());
    }
    void Touch_Path(float x0, float y0, float x1, float y1) {
        game.backend.Finger_Down(x0, y0);
        game.backend.Run_Frame(Frame_Length());
        for (int k = 1; k <= 4; ++k) {
            game.backend.Finger_Move(x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
            game.backend.Run_Frame(Frame_Length());
        }
        game.backend.Finger_Up(x1, y1);
        game.backend.Run_Frame(Frame_Length());
    }
    void Act() {
        const host::Key keys[] = {host::Key::Left,  host::Key::Right, host::Key::Up,    host::Key::Space,
                                  host::Key::Num_1, host::Key::Num_2, host::Key::Num_3, host::Key::Down};
        const int choice = mind.Range(0, 14);
        if (choice < 8) {
            game.backend.Press(keys[choice]);
            game.backend.Run_Frame(Frame_Length());
        } else if (choice == 8) {
            Touch_Path(360, 400, 360 + mind.Range(-150.0f, 150.0f), 400); // a drag sideways
        } else if (choice == 9) {
            Touch_Path(360, 400, 361, 400); // a tap turns
        } else if (choice == 10) {
            Touch_Path(360, 600, 360, 300); // a swipe down drops
        } else if (choice == 11) {
            game.gm().Change_Tile_Pivot(mind.Range(0, 3)); // a tool's command
        } else if (choice == 12) {
            Frames(mind.Range(0.0f, 1.0f));
        } else {
            Frames(mind.Range(0.0f, 12.0f)); // thinking: the timer may drop the piece
        }
    }
};

// Plays stage `stage` from the lobby until it is decided or `turns` hand-overs have passed; the relaxed
// setting goes on for a while on the way. Returns the replay the game kept.
std::filesystem::path Play_Recorded(Game_Fixture& game, int stage, std::uint64_t seed, int turns) {
    GM_ControlCenter& gm = game.gm();
    gm.Replay_Keep_Files();
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.test_Stage = stage;
    gm.Release_Version_Game = false;
    gm.GameStart();
    Restless_Player player(game, seed);
    int handed = 0;
    double since = game.engine.Time();
    while (!Decided(gm.m_Match.State) && handed < turns && game.engine.Time() - since < 900) {
        if (gm.m_Match.State == GameState::Game_Playing_BlockSelect) {
            player.Act();
            if (player.mind.Range(0, 40) == 0) {
                gm.m_Settings.Relaxed = !gm.m_Settings.Relaxed;
                gm.Settings_Apply();
            }
            if (gm.m_Match.State != GameState::Game_Playing_BlockSelect) ++handed;
        } else {
            game.backend.Run_Frame(player.Frame_Length());
        }
    }
    // The turn in progress to its end, so the replay ends on a hand-over or the result.
    bool result = false;
    gm.m_Watch.result = [&](bool) { result = true; };
    game.backend.Run_Until([&] { return result || gm.m_Match.State == GameState::Game_Playing_BlockSelect; },
                           60);
    gm.m_Watch.result = {};
    const std::optional<std::filesystem::path> last = Replay::Last(Replay::Directory(game.dir.Path()));
    EXPECT_TRUE(last);
    return last.value_or(std::filesystem::path());
}

struct Played {
    Replay::Playback::Result result;
    std::uint64_t hash;
    std::optional<std::string> departure;
    int inputs;
};

Played Play_Back(const Replay::File& file, float dt) {
    Game_Fixture game(file.header.seed);
    Replay::Playback p(game.gm(), file);
    p.Start();
    while (!p.Done())
        game.backend.Run_Frame(dt);
    return {p.Outcome(), p.Final_Hash(), p.Departure(), p.Inputs_Played()};
}

struct Tool_Run {
    int code;
    std::string out, err;
};

Tool_Run Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = Run_Replay_Tool(args, host::Resources::Find_Asset_Root(), out, err);
    return {code, out.str(), err.str()};
}

// One recorded stage shared by the tool's tests.
const std::string& Recorded_Text() {
    static const std::string text = [] {
        Game_Fixture game(5);
        return Read(Play_Recorded(game, 30, 5, 12));
    }();
    return text;
}

} // namespace

TEST(Replay, AStagePlayedAnyWayPlaysBackToTheSameEnd) {
    struct Case {
        int stage;
        std::uint64_t seed;
        int turns; // the stage is left after these (a replay without its end)
    } cases[] = {{0, 1, 25},   {0, 2, 25},   {25, 3, 25}, {70, 4, 25},
                 {150, 5, 25}, {200, 6, 25}, {3, 7, 2},   {40, 8, 25}};
    int by_origin[4] = {};
    int ends = 0, turns = 0;
    for (const Case& c : cases) {
        Game_Fixture game(c.seed);
        const Replay::File file = Replay::Parse(Read(Play_Recorded(game, c.stage, c.seed, c.turns)));
        ASSERT_FALSE(file.records.empty());
        for (const Record& r : file.records) {
            if (r.kind == Record::Kind::Input) ++by_origin[static_cast<int>(r.origin)];
            ends += r.kind == Record::Kind::End;
            turns += r.kind == Record::Kind::Turn;
        }
        const Record& last = file.records.back();
        ASSERT_TRUE(last.kind == Record::Kind::End || last.kind == Record::Kind::Turn)
            << "stage " << c.stage << ": " << Replay::Describe(last);
        // Headless at a tenth of a second a frame, and at a display's rate: the same stage.
        for (float dt : {0.1f, 1.0f / 60}) {
            const Played p = Play_Back(file, dt);
            EXPECT_FALSE(p.departure) << "stage " << c.stage << ": " << p.departure.value_or("");
            EXPECT_EQ(p.hash, last.hash) << "stage " << c.stage;
            if (last.kind == Record::Kind::End) {
                EXPECT_EQ(p.result,
                          last.win ? Replay::Playback::Result::Win : Replay::Playback::Result::Lose);
            }
        }
    }
    // Stages decided and stages cut short, many turns, and every way an input comes: keys, touches, the
    // timer and a tool's command.
    EXPECT_GT(ends, 0);
    EXPECT_LT(ends, static_cast<int>(std::size(cases)));
    EXPECT_GT(turns, 30);
    for (int origin = 0; origin < 4; ++origin)
        EXPECT_GT(by_origin[origin], 0) << Replay::Origin_Name(static_cast<Replay::Origin>(origin));
}

TEST(Replay, AReplayTheGameNoLongerFollowsSaysWhere) {
    Replay::File file = Replay::Parse(Recorded_Text());
    // The first drop given a step later than it came: the piece is elsewhere when the turn ends.
    std::size_t k = 0;
    while (k < file.records.size() &&
           !(file.records[k].kind == Record::Kind::Input && file.records[k].act == Replay::Act::Down &&
             file.records[k].origin != Replay::Origin::Timer))
        ++k;
    ASSERT_LT(k, file.records.size());
    file.records.erase(file.records.begin() + static_cast<long>(k)); // the drop never comes
    const Played p = Play_Back(file, 0.1f);
    ASSERT_TRUE(p.departure);
    EXPECT_NE(p.departure->find("line "), std::string::npos) << *p.departure;
}

TEST(Replay, TheToolPrintsTheResultAndTheHashAndChecksIt) {
    Temp_Dir dir;
    const std::filesystem::path file = dir / "stage.replay";
    std::ofstream(file) << Recorded_Text();
    const Tool_Run run = Tool({file.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::size_t at = run.out.find("hash ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string hash = run.out.substr(at + 5, 16);
    EXPECT_EQ(run.out.rfind("result ", 0), 0u) << run.out;

    EXPECT_EQ(Tool({file.string(), "--check", hash}).code, 0);
    std::string other = hash;
    other[0] = other[0] == '0' ? '1' : '0';
    const Tool_Run differs = Tool({file.string(), "--check", other});
    EXPECT_EQ(differs.code, 1);
    EXPECT_NE(differs.err.find("not " + other), std::string::npos) << differs.err;
}

// The end's line with another hash (the final match the game reached was not this one): the tool
// says it departs there, at that line, and exits 1.
TEST(Replay, TheToolSaysAChangedEndIsADepartureAtItsLine) {
    Temp_Dir dir;
    const std::string text =
        Read(std::filesystem::path(SHAPEFALL_SOURCE_DIR) / "tests" / "replays" / "first-stage.replay");
    const std::size_t end = text.rfind("\ne ") + 1;
    ASSERT_NE(end, 0u);
    const int line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
    std::string changed = text;
    const std::size_t hash = changed.find('\n', end) - 16;
    changed[hash] = changed[hash] == '0' ? '1' : '0';
    std::ofstream(dir / "stage.replay") << changed;
    const Tool_Run run = Tool({(dir / "stage.replay").string()});
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("line " + std::to_string(line) + " "), std::string::npos) << run.err;
    std::ofstream(dir / "same.replay") << text;
    EXPECT_EQ(Tool({(dir / "same.replay").string()}).code, 0);
}

TEST(Replay, AReplayThatDoesNotFitTheGameIsRefusedWithItsReason) {
    Temp_Dir dir;
    std::string text = Recorded_Text();
    auto with_line = [&](const std::string& key, const std::string& line) {
        std::string t = text;
        const std::size_t at = t.find("\n" + key + " ") + 1;
        t.replace(at, t.find('\n', at) - at, line);
        return t;
    };
    std::string start_cut = text;
    {
        const std::size_t at = start_cut.find("\nstart ") + 7;
        start_cut.erase(at, 40); // the match's bytes lose their head
    }
    struct Case {
        std::string text;
        std::string says;
    } cases[] = {
        {with_line("game", "game 0.9.1"), "recorded by shapefall 0.9.1"},
        {with_line("tables", "tables 0123456789abcdef"), "other stage and monster tables"},
        {with_line("stage", "stage 5000 fresh"), "stage 5001"},
        {start_cut, "start is not a match"},
        {"GIF89a\n", "not a replay this game can read"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = dir / "bad.replay";
        std::ofstream(file, std::ios::trunc) << c.text;
        const Tool_Run run = Tool({file.string()});
        EXPECT_EQ(run.code, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Not a file at all.
    const Tool_Run folder = Tool({dir.Path().string()});
    EXPECT_EQ(folder.code, 2);
    EXPECT_NE(folder.err.find("a directory"), std::string::npos) << folder.err;
    EXPECT_EQ(Tool({(dir / "none.replay").string()}).code, 2);
}

// The player may act under the banner after leaving the option page; a piece dropped then is still
// resolving when the banner ends, and the banner must not hand the piece over in the middle of it.
TEST(Replay, TheBannerDoesNotHandThePieceOverDuringATurn) {
    Game_Fixture game(3);
    GM_ControlCenter& gm = game.gm();
    struct Hand_Overs : GM_ControlCenter::Replay_Sink {
        GM_ControlCenter* gm = nullptr;
        std::vector<float> counts; // the drop timer's count at each hand-over
        void Begin(const Replay::Header&) override {}
        void Record(const Replay::Record& r) override {
            if (r.kind == Record::Kind::Turn) counts.push_back(gm->m_Match.Drop_Count);
        }
    } sink;
    sink.gm = &gm;
    gm.m_Replay = &sink;
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.GameStart();
    game.backend.Run_Seconds(2.5);
    ASSERT_EQ(gm.m_Match.State, GameState::Game_Playing_BlockSelect);
    gm.Option_Page(true);
    gm.Back_Stage(false); // stage 1 again, its banner up, the piece already the player's
    game.backend.Run_Seconds(1.7);
    ASSERT_TRUE(gm.m_UI->Start->Owner().Active_Self());
    gm.Block_Move(GM_ControlCenter::Piece_Command::Down);
    game.backend.Run_Until([&] { return !sink.counts.empty(); }, 30);
    ASSERT_EQ(sink.counts.size(), 1u);
    EXPECT_EQ(sink.counts[0], 0.0f) << "the drop timer counted during the turn";
    gm.m_Replay = nullptr;
}

TEST(Replay, TheRecordPanelCopiesTheLastReplaysPlace) {
    Game_Fixture game(1);
    GM_ControlCenter& gm = game.gm();
    host::Node* button = gm.m_UI->Lobby->Copy_Replay_Button;
    ASSERT_TRUE(button);
    gm.Show_Record(true);
    EXPECT_FALSE(button->Active_Self()) << "no clipboard headless";
    gm.Show_Record(false);
    gm.Copy_Last_Replay();
    EXPECT_NE(gm.m_UI->Toast_Text->text.find("No replay yet"), std::string::npos);

    std::string copied;
    game.engine.Services().copy_text = [&](const std::string& text) {
        copied = text;
        return true;
    };
    gm.Show_Record(true);
    EXPECT_TRUE(button->Active_Self());
    gm.Show_Record(false);
    gm.Replay_Keep_Files();
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.GameStart();
    gm.Copy_Last_Replay();
    const std::optional<std::filesystem::path> last = Replay::Last(Replay::Directory(game.dir.Path()));
    ASSERT_TRUE(last);
    EXPECT_EQ(copied, last->string());
    EXPECT_NE(gm.m_UI->Toast_Text->text.find(last->string()), std::string::npos);
    game.engine.Services().copy_text = {};
}

// A folder grown to hundreds of replays is trimmed by the game's writer, off the frame: the stage's start
// only adds its own, numbered after the newest, which "Copy last replay" then names.
TEST(Replay, TheFolderIsTrimmedOffTheFrameAndTheNewestIsCopied) {
    Game_Fixture game(1);
    GM_ControlCenter& gm = game.gm();
    ASSERT_TRUE(gm.Writer().Set_Mode(File_Writer::Mode::Inline)); // jobs wait for the next Deliver
    const std::filesystem::path replays = Replay::Directory(game.dir.Path());
    std::filesystem::create_directories(replays);
    for (int k = 0; k < 120; ++k)
        std::ofstream(replays / (std::to_string(999'880 + k) + "-stage-001.replay")) << "replay " << k;
    std::string copied;
    game.engine.Services().copy_text = [&](const std::string& text) {
        copied = text;
        return true;
    };
    gm.Replay_Keep_Files();
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.GameStart();
    EXPECT_EQ(Replay::Kept(replays).size(), 121u) << "nothing removed in the stage's start";
    gm.Copy_Last_Replay();
    EXPECT_EQ(copied, (replays / "1000000-stage-001.replay").string());
    gm.Writer().Flush();
    const std::vector<std::filesystem::path> kept = Replay::Kept(replays);
    ASSERT_EQ(kept.size(), 50u);
    EXPECT_EQ(kept.back(), replays / "1000000-stage-001.replay");
    EXPECT_EQ(kept.front(), replays / "999951-stage-001.replay");
    game.engine.Services().copy_text = {};
}

// The window's keys, on a stand-in for the window: the frames run as the backend runs them, with the
// viewer's keys in the engine's input before each.
TEST(Replay, TheWindowPausesSpeedsUpAndEnds) {
    Temp_Dir dir;
    const std::filesystem::path file = dir / "stage.replay";
    std::ofstream(file) << Recorded_Text();
    std::vector<std::pair<double, host::Key>> presses = {
        {3.0, host::Key::Space}, {3.5, host::Key::Space}, {4.0, host::Key::F}, {4.5, host::Key::F}};
    std::vector<double> frame_time; // game time each frame ran
    std::vector<bool> game_saw_key; // whether the game's frame saw any key of the viewer
    int frames_run = 0;
    const Replay_Window window = [&](host::Engine& engine, std::function<float(float)> before,
                                     std::function<void(int)> after, int) {
        const float dt = 1.0f / 60;
        double wall = 0;
        for (int n = 1; !engine.Quit_Requested() && n < 200000; ++n, wall += dt) {
            engine.Input().End_Frame();
            if (!presses.empty() && wall >= presses.front().first) {
                engine.Input().Press(presses.front().second);
                presses.erase(presses.begin());
            }
            const double t0 = engine.Time();
            const float run = before(dt);
            game_saw_key.push_back(engine.Input().Key_Down(host::Key::Space) ||
                                   engine.Input().Key_Down(host::Key::F));
            engine.Frame(run);
            frame_time.push_back(engine.Time() - t0);
            after(n);
            frames_run = n;
            if (presses.empty() && wall > 60) engine.Input().Press(host::Key::Escape); // the viewer closes it
        }
        return 0;
    };
    std::ostringstream out, err;
    const int code =
        Run_Replay_Tool({file.string(), "--window"}, host::Resources::Find_Asset_Root(), out, err, window);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_NE(out.str().find("result "), std::string::npos) << "the report comes once the playback has ended";
    for (bool saw : game_saw_key)
        EXPECT_FALSE(saw);
    // Frames of 1/60 s: normal speed at first, none of game time while paused (3 to 3.5 s), twice as
    // fast after the first F, four times after the second.
    auto at = [&](double wall) { return frame_time.at(static_cast<std::size_t>(wall * 60)); };
    EXPECT_NEAR(at(1.0), 1.0 / 60, 1e-6);
    EXPECT_EQ(at(3.2), 0.0);
    EXPECT_NEAR(at(4.2), 2.0 / 60, 1e-6);
    EXPECT_NEAR(at(5.0), 4.0 / 60, 1e-6);
    EXPECT_LT(frames_run, 200000) << "Escape ends the window";
}

// A stage interrupted (the game killed after its match was kept, with inputs of its own after that; or
// gone to the background mid-piece) and resumed on the next launch is one replay, and it plays back to
// the end the resumed game reached.
TEST(Replay, AStageInterruptedAndResumedIsOneReplay) {
    struct Case {
        std::uint64_t seed;
        int stage;
        bool background; // kept mid-piece by going to the background, else at a turn boundary
    } cases[] = {{11, 40, false}, {12, 120, true}, {13, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", stage " + std::to_string(c.stage));
        auto f = std::make_unique<Game_Fixture>(c.seed);
        f->gm().Replay_Keep_Files();
        f->gm().m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
        f->gm().m_PlayerProperty.Level_Max = c.stage;
        f->gm().Game_Start_Continue();
        Restless_Player before(*f, c.seed);
        int handed = 0;
        while (handed < 3 && !Decided(f->gm().m_Match.State)) {
            if (f->gm().m_Match.State != GameState::Game_Playing_BlockSelect) {
                f->backend.Run_Frame(before.Frame_Length());
                continue;
            }
            before.Act();
            if (f->gm().m_Match.State != GameState::Game_Playing_BlockSelect) ++handed;
        }
        ASSERT_TRUE(f->backend.Run_Until(
            [&] { return f->gm().m_Match.State == GameState::Game_Playing_BlockSelect; }, 60));
        if (c.background) {
            f->gm().Block_Move(GM_ControlCenter::Piece_Command::Rotation);
            f->backend.Run_Frames(20);
            f->backend.Set_Focus(false);
            f->backend.Run_Frames(2);
        } else {
            // Inputs after the match was kept: the game is killed before it keeps another.
            f->gm().Block_Move(GM_ControlCenter::Piece_Command::Left);
            f->gm().Block_Move(GM_ControlCenter::Piece_Command::Rotation);
        }
        f->gm().Writer().Flush();

        // The next launch, on the files left.
        Temp_Dir kept;
        std::filesystem::copy(f->dir.Path(), kept.Path(), std::filesystem::copy_options::recursive);
        f.reset();
        f = std::make_unique<Game_Fixture>(c.seed, false, [&kept](const std::filesystem::path& d) {
            std::filesystem::copy(kept.Path(), d, std::filesystem::copy_options::recursive);
        });
        GM_ControlCenter& gm = f->gm();
        gm.Replay_Keep_Files();
        ASSERT_TRUE(gm.m_Resume_Match.has_value());
        gm.Game_Start_Continue();
        bool result = false;
        gm.m_Watch.result = [&](bool) { result = true; };
        Restless_Player after(*f, c.seed + 100);
        for (handed = 0; handed < 6 && !result;) {
            if (gm.m_Match.State != GameState::Game_Playing_BlockSelect) {
                f->backend.Run_Frame(after.Frame_Length());
                continue;
            }
            after.Act();
            if (gm.m_Match.State != GameState::Game_Playing_BlockSelect) ++handed;
        }
        f->backend.Run_Until(
            [&] { return result || gm.m_Match.State == GameState::Game_Playing_BlockSelect; }, 60);
        gm.m_Watch.result = {};

        const std::vector<std::filesystem::path> replays = Replay::Kept(Replay::Directory(f->dir.Path()));
        ASSERT_EQ(replays.size(), 1u) << "one replay for the stage";
        const Replay::File file = Replay::Parse(Read(replays[0]));
        int resumes = 0;
        for (const Record& r : file.records)
            resumes += r.kind == Record::Kind::Resume;
        EXPECT_EQ(resumes, 1);
        const Played p = Play_Back(file, 0.1f);
        EXPECT_FALSE(p.departure) << p.departure.value_or("");
        EXPECT_EQ(p.hash, Hash(gm.m_Match)) << "the playback ends where the resumed game did";
    }
}
