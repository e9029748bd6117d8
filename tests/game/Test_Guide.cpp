// What the game tells the player in play: the warnings before a loss (columns near the red line, the
// last seconds of the drop timer, heard as ticks), the cells that lost a stage, the hints shown once each
// for good, the icons of the monsters' skills, their cards, and the target's mark that needs no colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "platform/Engine.h"
#include "platform/audio/Audio_Player.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"
#include "rules/Chain.h"
#include "rules/Skill_Table.h"
#include "support/Play_Setup.h"
#include "support/Relaunch.h"
#include "views/Controller_Tile.h"
#include "views/GM_Sound.h"

namespace {

using GS = GM_ControlCenter::GameState;

// A column of ten cells without a run: its top is in row 3, one row below the line.
const std::vector<std::string> Tall_Middle = {
    ". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .",
    ". . . S . . .", ". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . ."};

// Reads the switch of each of the seven column warnings and gathers the numbers of those that are
// on. As a set it compares directly with a case's expected columns, so a missing glow and a
// surplus one both fail.
std::set<int> Glowing_Columns(GM_ControlCenter& gm) {
    std::set<int> on;
    for (int c = 0; c < 7; ++c)
        if (gm.m_UI->Ingame->Column_Warning[static_cast<std::size_t>(c)]->Active_Self()) on.insert(c);
    return on;
}

TEST(Warnings, AColumnWhoseTopIsOneOrTwoRowsBelowTheLineGlowsAndTheLinePulses) {
    struct Case {
        const char* what;
        std::vector<std::string> board; // its bottom rows
        std::set<int> glowing;
    };
    const Case cases[] = {
        {"an empty board", {}, {}},
        {"a top three rows below the line",
         {"C . . . . . .", "T . . . . . .", "S . . . . . .", "C . . . . . .", "T . . . . . .",
          "S . . . . . .", "C . . . . . .", "T . . . . . ."},
         {}},
        {"tops in row 4 (two below) and row 3 (one below)",
         {". . C . . . .", ". C T . . . .", ". T S . . . .", ". S C . . . .", ". C T . . . .",
          ". T S . . . .", ". S C . . . .", ". C T . . . .", ". T S . . . .", ". S C . . . ."},
         {1, 2}},
        {"an obstacle on top counts as a cell",
         {". . . . . . X", ". . . . . . C", ". . . . . . T", ". . . . . . S", ". . . . . . C",
          ". . . . . . T", ". . . . . . S", ". . . . . . C", ". . . . . . T"},
         {6}},
    };
    for (const Case& c : cases) {
        Game_Fixture f;
        Play_Setup p(f);
        p.Board(Grid_From_Text<Rules::Board>(c.board));
        std::set<float> heights;
        float faintest = 1; // of a glowing column's sprite, over its pulse
        for (int i = 0; i < 30; ++i) {
            f.backend.Run_Frames(1);
            heights.insert(f.gm().m_UI->Ingame->Dead_Line->height);
            for (int col : Glowing_Columns(f.gm()))
                faintest = std::min(faintest, f.gm()
                                                  .m_UI->Ingame->Column_Warning[static_cast<std::size_t>(col)]
                                                  ->Get<host::Sprite>()
                                                  ->alpha);
        }
        EXPECT_EQ(Glowing_Columns(f.gm()), c.glowing) << c.what;
        EXPECT_GE(faintest, 0.6f) << c.what << ": the glow stays clearly visible at the low of its pulse";
        EXPECT_EQ(heights.size() > 1, !c.glowing.empty()) << c.what << ": the line pulses only in danger";
        // Nothing shows while the piece is not in the player's hands.
        f.gm().m_Match.State = GS::Game_Playing_BlockCheck;
        f.backend.Run_Frames(1);
        EXPECT_TRUE(Glowing_Columns(f.gm()).empty()) << c.what;
    }
}

// The mix of one frame (800 stereo frames at 48 kHz), its loudest sample.
float Frame_Peak(host::Engine& engine) {
    // Mix is told the number of stereo frames, and each frame holds a left and a right sample, so
    // 800 frames need room for 1600 floats. The two numbers must be changed together.
    std::vector<float> out(800 * 2);
    engine.Audio().Mix(out.data(), 800);
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

TEST(Warnings, TheTimersLastThreeSecondsTurnTheBarRedAndTickOnceASecond) {
    Game_Fixture f;
    f.Load_Sounds(); // this test listens
    Play_Setup p(f);
    GM_ControlCenter& gm = f.gm();
    gm.m_Sound->m_Audio_BG_Player->Stop(); // only the warning is to be heard
    // Six seconds leave a calm stretch of three before the warning is due, so both the calm and
    // the red part of the bar get examined.
    gm.m_Match.Drop_Limit = 6;
    gm.m_Match.Drop_Count = 0;
    auto* bar = gm.m_UI->Ingame->Timer_Bar->Get<host::Progress_Bar>();
    // The reference colour is taken before any time has run. Later frames are compared with it by
    // red, green and blue alone; a change of alpha does not count as red.
    const host::Color calm = bar->fill;
    std::vector<double> ticks; // game times at which a sound begins after silence
    bool sounding = false;
    // Both flags hold on to a failure. One red frame too early sets the first for good, and one
    // calm frame too late clears the second for good, so they can be judged once after the loop.
    bool red_early = false, red_late = true;
    while (gm.m_Match.State == GS::Game_Playing_BlockSelect) {
        f.backend.Run_Frames(1);
        // The time left is read after the frame has run, so it matches what the bar has just
        // shown. Between 3.05 and 2.95 seconds neither flag is touched, which leaves the exact
        // frame of the change open.
        const float left = gm.m_Match.Drop_Limit - gm.m_Match.Drop_Count;
        const bool red = !(bar->fill.r == calm.r && bar->fill.g == calm.g && bar->fill.b == calm.b);
        if (left > 3.05f) red_early = red_early || red;
        if (left < 2.95f && gm.m_Match.State == GS::Game_Playing_BlockSelect) red_late = red_late && red;
        // The state can change inside the frame just run, so it is asked again here, before the
        // mix is listened to. Otherwise the noise of the drop could be taken for a fourth tick.
        if (gm.m_Match.State != GS::Game_Playing_BlockSelect) break; // the drop has its own sounds
        // What was playing before (the music's fade) has gone after the first half second.
        const bool now = Frame_Peak(f.engine) > 0.005f && f.engine.Time() > 0.5;
        // Notes the step from silence to sound, so a tick that lasts several frames counts once.
        // What is stored is the seconds left on the drop timer, which is why the expected values
        // below run downwards.
        if (now && !sounding) ticks.push_back(gm.m_Match.Drop_Limit - gm.m_Match.Drop_Count);
        sounding = now;
        // Ends the test if the timer stands still; without this limit the loop would have no other
        // way out.
        ASSERT_LT(f.engine.Time(), 30) << "the piece never dropped";
    }
    EXPECT_FALSE(red_early);
    EXPECT_TRUE(red_late);
    // The ticks are due with 3, 2 and 1 seconds left: index 0 expects 3.0, index 1 expects 2.0 and
    // index 2 expects 1.0, each within 0.05.
    ASSERT_EQ(ticks.size(), 3u) << "one tick as each of the last three seconds begins";
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], 3.0 - static_cast<double>(i), 0.05);
}

// A full board without a run: whatever the piece does, it stays above the line.
Rules::Board Full_To_Row_Three() {
    Rules::Board b;
    // One step down raises the sum by 1 and one step right by 2, and neither is a multiple of 3,
    // so no two neighbours are equal and no run can form. Row 3 begins 1, 3, 2 and row 4 begins 2,
    // 1, 3. The codes stay within 1 to 3, and rows 0 to 2 are not written.
    for (int r = 3; r < 13; ++r)
        for (int c = 0; c < 7; ++c)
            b.At(r, c) = static_cast<std::uint8_t>(1 + (r + 2 * c) % 3);
    return b;
}

TEST(Warnings, ALossRingsTheCellsAboveTheLineBeforeTheResultComes) {
    Game_Fixture f;
    Play_Setup p(f);
    GM_ControlCenter& gm = f.gm();
    p.Board(Full_To_Row_Three());
    gm.Block_Move("Down");
    ASSERT_TRUE(f.backend.Run_Until([&] { return gm.m_Match.State == GS::Game_Result_Lose; }, 10))
        << static_cast<int>(gm.m_Match.State) << "\n"
        << Grid_To_Text(p.Board_Codes());
    const double lost = f.engine.Time();
    const Controller_Ingame& in = *gm.m_UI->Ingame;
    int ringed = 0;
    for (int i = 0; i < 21; ++i) {
        const bool cell = gm.m_Match.Board[i] != Rules::Code::Empty;
        EXPECT_EQ(in.Loss_Marks[static_cast<std::size_t>(i)]->Active_Self(), cell) << "dead-zone cell " << i;
        ringed += cell;
    }
    EXPECT_GE(ringed, 1);
    EXPECT_FALSE(gm.m_UI->Result->Owner().Active_Self()) << "first the cells, then the result";
    ASSERT_TRUE(f.backend.Run_Until([&] { return gm.m_UI->Result->Owner().Active_Self(); }, 3));
    EXPECT_NEAR(f.engine.Time() - lost, GM_ControlCenter::Loss_Mark_Seconds, 0.05);

    // A retry clears the rings; a result still to come for a stage that was left never shows.
    gm.Select_RewardAD("ReStart");
    for (const host::Node* n : in.Loss_Marks)
        EXPECT_FALSE(n->Active_Self());
    f.backend.Run_Seconds(2.1);
    p.Board(Full_To_Row_Three());
    gm.m_Match.State = GS::Game_Result_Lose;
    gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, false, gm.Rules_Setup()));
    gm.Select_RewardAD("ReStart");
    f.backend.Run_Seconds(2);
    EXPECT_FALSE(gm.m_UI->Result->Owner().Active_Self());
}

// The drop as it stands, played on the turn's rules: the cells it would leave above the line are ringed
// where they would end, with their shapes, before the piece is dropped; a drop whose chain clears the
// way, or that lands below the line, rings nothing; steering away takes the rings off.
TEST(Warnings, TheDropThatWouldLoseRingsTheCellsItWouldLeaveAboveTheLine) {
    struct Case {
        const char* what;
        std::vector<std::string> board; // its bottom rows
        std::vector<std::string> piece; // at the start pivot: its columns over board columns 2 to 4
        std::string ringed;             // the dead zone's rows 0 to 2 as the rings show them
    };
    const Case cases[] = {
        {"an empty board", {}, {".C.", ".TS", "..."}, ". . . . . . . / . . . . . . . / . . . . . . ."},
        {"a column full up to the line under one cell",
         {". . . . C . .", ". . . . T . .", ". . . . S . .", ". . . . C . .", ". . . . T . .",
          ". . . . S . .", ". . . . C . .", ". . . . T . .", ". . . . S . .", ". . . . C . ."},
         {"...", ".CS", "..."},
         ". . . . . . . / . . . . . . . / . . . . S . ."},
        {"a column full up to the line under both cells of the piece's column",
         {". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .",
          ". . . S . . .", ". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . ."},
         {".S.", ".C.", "..."},
         ". . . . . . . / . . . S . . . / . . . C . . ."},
        {"a column full up to the line whose top the landing makes a run of, clearing the way",
         {". . . C . . .", ". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . .",
          ". . . T . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .", ". . . S . . ."},
         {".T.", ".C.", "..."},
         ". . . . . . . / . . . . . . . / . . . . . . ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game_Fixture f;
        Play_Setup p(f);
        GM_ControlCenter& gm = f.gm();
        p.Board(Grid_From_Text<Rules::Board>(c.board));
        p.Piece(Grid_From_Text<Rules::Piece>(c.piece));
        f.backend.Run_Frames(1);
        const Controller_Ingame& in = *gm.m_UI->Ingame;
        auto shown = [&] {
            std::string rows;
            for (int i = 0; i < 21; ++i) {
                const host::Node& mark = *in.Losing_Marks[static_cast<std::size_t>(i)];
                const std::string shape = mark.Find("Shape")->Get<host::Sprite>()->name;
                rows += i % 7 == 0 ? (i ? " / " : "") : " ";
                rows += !mark.Active_Self() ? "." : shape == "Circle" ? "C" : shape == "Triangle" ? "T" : "S";
            }
            return rows;
        };
        EXPECT_EQ(shown(), c.ringed);
        // What the rings foretold is what the drop does.
        Rules::Board after = gm.m_Match.Board;
        const bool lost = Rules::Play_Turn(after, gm.m_Match.Piece, gm.m_Match.Pivot).Lost;
        EXPECT_EQ(lost, c.ringed.find_first_of("CTS") != std::string::npos);
        // Steered two columns right, over an empty part of the board: nothing is ringed; nor while the
        // piece falls.
        gm.Block_Move("Right");
        gm.Block_Move("Right");
        f.backend.Run_Frames(1);
        EXPECT_EQ(shown(), cases[0].ringed);
        gm.Block_Move("Left");
        gm.Block_Move("Left");
        gm.Block_Move("Down");
        f.backend.Run_Frames(1);
        EXPECT_EQ(shown(), cases[0].ringed);
    }
}

// Three monsters, the first preparing skill 1, and an obstacle on the board.
void New_Things(Play_Setup& p, GM_ControlCenter& gm) {
    // Skill, power and turns are parallel lists, and Select_Number is the index into them of the
    // skill in preparation. They must be set to equal lengths; here each has one entry and the
    // index is 0. The power of 3 reappears in the hint as "up to 3 cells".
    Monster_Slot& s = gm.m_Match.Monsters[0];
    s.Skill = {1};
    s.Skill_Power = {3};
    s.Skill_Turn = {4};
    s.Select_Number = 0;
    s.CoolTime = 0;
    p.Board(Board_From_Text({"C T X S C T S"}));
}

// Every hint shown while the game runs for `seconds`, in order.
std::vector<std::string> Hints_Seen(Game_Fixture& f, double seconds) {
    std::vector<std::string> seen;
    const Controller_Ingame& in = *f.gm().m_UI->Ingame;
    const double end = f.engine.Time() + seconds;
    // Starting from false makes a hint that is already up at the call count as seen.
    bool was = false;
    while (f.engine.Time() < end) {
        f.backend.Run_Frames(1);
        const bool on = in.Hint->Active_Self();
        // A hint is noted when it appears or when its text changes while it stays up. One that
        // goes away and comes back with the same text is noted again, so a repeat would show in
        // the list. The test for an empty list keeps back() from being called on it.
        if (on && (!was || seen.empty() || seen.back() != in.Hint_Text->text))
            seen.push_back(in.Hint_Text->text);
        was = on;
    }
    return seen;
}

TEST(Hints, EachShowsOnceAndNeverAgainAfterARelaunch) {
    // Held by pointer because the relaunch takes the running game over and hands back the next
    // one.
    auto game = std::make_unique<Game_Fixture>();
    {
        // The setup lives in a block of its own so that it is gone before the game it was built on
        // is given away.
        Play_Setup p(*game, {{1, 100}, {2, 100}, {3, 100}});
        New_Things(p, game->gm());
        // Thirty seconds give all four hints the time to follow one another, and the comparison
        // fixes their order too.
        const std::vector<std::string> seen = Hints_Seen(*game, 30);
        EXPECT_EQ(seen, (std::vector<std::string>{"Several monsters: tap the one your runs should hurt",
                                                  "Three monsters: each counts down to its own skill",
                                                  "Obstacles never match: a run beside one breaks it",
                                                  "New skill: turns up to 3 cells to obstacles"}));
        // Each hint has its own flag in the settings, and skills have one per skill number. That
        // is how a second skill can still be announced after the first has been.
        for (const char* flag : {"hint.monster_2", "hint.monster_3", "hint.obstacles", "hint.skill_1"})
            EXPECT_TRUE(game->gm().m_Settings.Flag(flag)) << flag;
        EXPECT_FALSE(game->gm().m_UI->Ingame->Hint->Active_Self());
    }
    game = Relaunch(std::move(game));
    {
        // The same monsters, skill and obstacle as before the relaunch, so each of the four hints
        // has its occasion again and just the kept flags can hold it back.
        Play_Setup p(*game, {{1, 100}, {2, 100}, {3, 100}});
        New_Things(p, game->gm());
        EXPECT_TRUE(Hints_Seen(*game, 30).empty());
        // Something new still has its hint: another skill.
        game->gm().m_Match.Monsters[1].Skill = {5};
        // Skill 5 with power 4 on the second monster; the power is the number at the end of the
        // expected text.
        game->gm().m_Match.Monsters[1].Skill_Power = {4};
        game->gm().m_Match.Monsters[1].Skill_Turn = {2};
        EXPECT_EQ(Hints_Seen(*game, 6), (std::vector<std::string>{"New skill: heals itself by 4"}));
    }
}

TEST(Hints, NoneShowsWhileTheLessonOrTheOptionPageIsUp) {
    Game_Fixture f;
    Play_Setup p(f, {{1, 100}, {2, 100}});
    // Two monsters are enough for the first hint, which the toast's test sees within one second.
    // Here three seconds pass without it, so it is the pause that holds it back.
    f.gm().m_Match.State = GS::Game_Pause;
    EXPECT_TRUE(Hints_Seen(f, 3).empty());
    EXPECT_FALSE(f.gm().m_Settings.Flag("hint.monster_2")) << "not spent while nobody could read it";
}

// A trophy's toast can come while the next stage is already played (Next tapped at once after a win) and a
// hint is up: the toast's panel must leave the hint's strip and the board free.
TEST(Hints, AToastShownMeanwhileLeavesTheHintStripAndTheBoardFree) {
    Game_Fixture f;
    Play_Setup p(f, {{1, 100}, {2, 100}});
    ASSERT_FALSE(Hints_Seen(f, 1).empty());
    const GM_UI& ui = *f.gm().m_UI;
    ASSERT_TRUE(ui.Ingame->Hint->Active_Self());
    f.gm().Show_Toast("Trophy: Stage 10 cleared");
    // A rectangle in world units: x0 and y0 are the lower bounds, x1 and y1 the upper ones.
    struct Box {
        float x0, y0, x1, y1;
    };
    // Takes two opposite corners of a sprite centred on its node into world space and sorts them,
    // so a mirrored node still gives x0 <= x1 and y0 <= y1. A node that is missing or has no
    // sprite gives an empty box, and the height checks below turn that into a failure.
    auto box = [](const host::Node* n) {
        const host::Sprite* s = n ? n->Get<host::Sprite>() : nullptr;
        if (!s) return Box{0, 0, 0, 0};
        const host::Vec3 a = n->Local_To_World({-s->width / 2, -s->height / 2, 0});
        const host::Vec3 b = n->Local_To_World({s->width / 2, s->height / 2, 0});
        return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    const Box toast = box(ui.Toast->Find("Panel"));
    ASSERT_GT(toast.y1 - toast.y0, 0);
    const std::pair<const char*, Box> others[] = {{"hint", box(ui.Ingame->Hint->Find("Panel"))},
                                                  {"board", box(ui.Ingame->Owner().Find("Board_Frame"))}};
    for (const auto& [name, other] : others) {
        ASSERT_GT(other.y1 - other.y0, 0) << name;
        // Two boxes are apart when one lies wholly beyond the other along either axis, and
        // touching edges are allowed. A toast from 100 to 200 and a strip from 200 to 300 are
        // apart, since 200 <= 200; a toast up to 201 would overlap unless the two were clear of
        // each other sideways.
        const bool apart =
            toast.y0 >= other.y1 || toast.y1 <= other.y0 || toast.x0 >= other.x1 || toast.x1 <= other.x0;
        EXPECT_TRUE(apart) << "toast " << toast.y0 << " to " << toast.y1 << ", " << name << " " << other.y0
                           << " to " << other.y1;
    }
    // The hint must still be up, or the toast would have made room by removing it.
    EXPECT_TRUE(ui.Ingame->Hint->Active_Self());
}

TEST(Monsters, TheBadgeShowsTheFamilyOfTheSkillPrepared) {
    const std::pair<int, const char*> cases[] = {{1, "Disturb"},    {3, "Disturb"},   {8, "Disturb"},
                                                 {12, "Disturb"},   {14, "Disturb"},  {0, "Icon_Fall"},
                                                 {2, "Icon_Fall"},  {6, "Icon_Fall"}, {15, "Icon_Fall"},
                                                 {4, "Icon_Piece"}, {5, "Heart"},     {7, "Icon_Recolour"}};
    Game_Fixture f;
    Play_Setup p(f);
    GM_ControlCenter& gm = f.gm();
    auto* tile = gm.Block_Stage_GameObjectList[0]->Get<Controller_Tile>();
    for (const auto& [skill, icon] : cases) {
        gm.m_Match.Monsters[0].Skill = {skill};
        gm.m_Match.Monsters[0].Skill_Power = {2};
        gm.m_Match.Monsters[0].Skill_Turn = {3};
        f.backend.Run_Frames(1);
        EXPECT_EQ(tile->Skill_Icon->name, icon) << "skill " << skill;
        EXPECT_TRUE(tile->Skill_Icon->Owner().Active_In_Hierarchy() ||
                    !tile->Character_Skill_Count->Owner().Active_Self());
        EXPECT_FALSE(Rules::Skill_Line(skill, 2).empty()) << "skill " << skill;
    }
    gm.m_Match.Monsters[0].Skill = {-1};
    f.backend.Run_Frames(1);
    EXPECT_FALSE(tile->Skill_Icon->Owner().Parent()->Active_Self()) << "no skill, no icon";
}

// Touches and the mouse are given in screen coordinates while nodes stand in world space, so the
// point goes through the camera that draws the interface.
host::Vec3 Screen_Of(Game_Fixture& f, const host::Node& n) {
    return f.scene().ui_camera->World_To_Screen(n.World_Position());
}

TEST(Monsters, HoldingOneShowsItsCardAndDoesNotAimButATapStillAims) {
    Game_Fixture f;
    Play_Setup p(f, {{1, 40}, {2, 55}});
    GM_ControlCenter& gm = f.gm();
    Monster_Slot& s = gm.m_Match.Monsters[1];
    s.Skill = {5};
    s.Skill_Power = {3};
    s.Skill_Turn = {3};
    // One turn of the three has passed, so the card has to say "in 2 turns". The life of 48
    // against the 55 of the setup likewise shows that the card reads both values.
    s.CoolTime = 1;
    s.Life = 48;
    const Controller_Ingame& in = *gm.m_UI->Ingame;
    const host::Vec3 at = Screen_Of(f, *gm.Block_Stage_GameObjectList[1]);
    // The slot's button aims as the stage's set-up binds it.
    gm.Block_Stage_GameObjectList[1]->Get<host::Button>()->on_click_functions.push_back(
        [&gm] { gm.Change_Tile_Pivot(1); });

    f.backend.Touch(host::Touch_Phase::Began, at.x, at.y);
    f.backend.Run_Frames(1);
    EXPECT_FALSE(in.Monster_Card->Active_Self()) << "a touch is not a hold yet";
    // A held finger is reported again for each frame. Thirty frames of that are taken as long
    // enough for a hold, where the single frame above was not.
    for (int i = 0; i < 30; ++i) {
        f.backend.Touch(host::Touch_Phase::Stationary, at.x, at.y);
        f.backend.Run_Frames(1);
    }
    ASSERT_TRUE(in.Monster_Card->Active_Self());
    EXPECT_EQ(in.Card_Title->text, "[b]Triangle[/b]   Life 48 / 55");
    EXPECT_EQ(in.Card_Skill->text, "Heals itself by 3\nin 2 turns");
    EXPECT_EQ(in.Card_Icon->name, "Heart");
    EXPECT_EQ(in.Card_Shape->name, "Triangle");
    f.backend.Touch(host::Touch_Phase::Ended, at.x, at.y);
    f.backend.Run_Frames(1);
    EXPECT_FALSE(in.Monster_Card->Active_Self());
    EXPECT_EQ(gm.m_Match.Target, 0) << "the hold read the card; it did not aim";

    // The same press let go after one frame is a tap. That it aims proves the button works at this
    // point, so the target of 0 after the hold was due to the hold.
    f.backend.Touch(host::Touch_Phase::Began, at.x, at.y);
    f.backend.Run_Frames(1);
    f.backend.Touch(host::Touch_Phase::Ended, at.x, at.y);
    f.backend.Run_Frames(1);
    EXPECT_EQ(gm.m_Match.Target, 1) << "a tap aims as it always did";
    gm.Change_Tile_Pivot(1);
    EXPECT_FALSE(in.Monster_Card->Active_Self());

    // On the desktop a mouse resting on a monster shows its card, and moving off hides it.
    const host::Vec3 first = Screen_Of(f, *gm.Block_Stage_GameObjectList[0]);
    f.backend.Hover(true, first.x, first.y);
    f.backend.Run_Frames(1);
    ASSERT_TRUE(in.Monster_Card->Active_Self());
    EXPECT_EQ(in.Card_Title->text, "[b]Circle[/b]   Life 40 / 40");
    // The target changes while the card is open, and the title must follow on the next frame
    // without the mouse moving.
    gm.Change_Tile_Pivot(0);
    f.backend.Run_Frames(1);
    EXPECT_EQ(in.Card_Title->text, "[b]Circle[/b]   Life 40 / 40   (aimed at)");
    EXPECT_EQ(in.Card_Skill->text, "No skill");
    f.backend.Hover(false);
    f.backend.Run_Frames(1);
    EXPECT_FALSE(in.Monster_Card->Active_Self());
}

TEST(Monsters, TheTargetsMarkerHasAHeavyRimAsWellAsItsColour) {
    Game_Fixture f;
    Play_Setup p(f, {{1, 40}, {2, 55}, {3, 30}});
    GM_ControlCenter& gm = f.gm();
    // The order 0, 2, 1 makes markers lose the bold rim as well as gain it: slot 0 loses it in the
    // second round and slot 2 in the third.
    for (int target : {0, 2, 1}) {
        gm.Change_Tile_Pivot(target);
        f.backend.Run_Frames(1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(
                gm.m_UI->Ingame->Monster_PosList[static_cast<std::size_t>(k)]->Get<host::Sprite>()->name,
                k == target ? "Marker_Bold" : "Marker");
    }
}

} // namespace

namespace {

// Every hint and every card line, at the larger text size too, within its panel at its full size: a hint
// in the strip's two lines, a card's lines within the card, broken onto further lines where they are long.
TEST(Guide_Texts, EveryHintAndCardLineFitsItsPanelAtBothTextSizes) {
    Game_Fixture f;
    Play_Setup p(f);
    Controller_Ingame& in = *f.gm().m_UI->Ingame;
    const float hint_room = 716 - 24;              // the strip less its rims
    const float card_room = 560 / 2.0f - 12 + 220; // from the text's left edge to the card's right rim
    std::vector<std::string> hints = {"Several monsters: tap the one your runs should hurt",
                                      "Three monsters: each counts down to its own skill",
                                      "Obstacles never match: a run beside one breaks it",
                                      GM_ControlCenter::Touch_Area_Hint};
    std::vector<std::string> lines;
    for (int skill = 0; skill <= 15; ++skill)
        for (int power : {1, 9}) {
            std::string line = Rules::Skill_Line(skill, power);
            if (line.empty()) continue;
            lines.push_back(line);
            line[0] = static_cast<char>(line[0] - 'A' + 'a');
            hints.push_back("New skill: " + line);
        }
    for (float scale : {1.0f, GM_ControlCenter::Large_Text_Scale}) {
        f.engine.Set_Text_Scale(scale);
        const host::Text_Context text = f.engine.Text();
        auto full_size = [&](host::Label& l) { return l.Fitted_Size(text) == l.Drawn_Size(text); };
        for (const std::string& h : hints) {
            in.Hint_Text->text = h;
            const host::Text_Layout& laid = in.Hint_Text->Layout(text);
            EXPECT_LE(laid.width, hint_room) << h << " at " << scale;
            EXPECT_LE(laid.line_width.size(), 2u) << h << " at " << scale;
            EXPECT_TRUE(full_size(*in.Hint_Text)) << h << " at " << scale;
        }
        for (const std::string& l : lines) {
            in.Card_Skill->text = l + "\nin 9 turns";
            EXPECT_LE(in.Card_Skill->Layout(text).width, card_room) << l << " at " << scale;
            EXPECT_TRUE(full_size(*in.Card_Skill)) << l << " at " << scale;
        }
        in.Card_Title->text = "[b]Triangle[/b]   Life 9999 / 9999   (aimed at)";
        EXPECT_LE(in.Card_Title->Layout(text).width, card_room) << "at " << scale;
        EXPECT_TRUE(full_size(*in.Card_Title)) << "at " << scale;
    }
}

} // namespace
