// Stars: the star table's thresholds and its refusals, a win's stars kept in the settings (the best of
// each stage, there after a relaunch) and shown on the result screen and the lobby's record, and the
// turns counted through a continue and through a stage left and resumed in a later launch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/GM_DataLoad.h"
#include "platform/Resources.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "rules/Table_Reader.h"
#include "support/Play_Setup.h"
#include "support/Relaunch.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

constexpr const char* Header = "Stage\tThree_Stars\tTwo_Stars\tNote\n";

GM_DataLoad Stars_Of_Text(const std::string& text) {
    host::Resources resources(host::Resources::Find_Asset_Root());
    resources.Override_Text(std::string(Stars_Table_Resource), text);
    GM_DataLoad data;
    data.StarsLoad(resources);
    return data;
}

TEST(Stars, TheTableGivesThreeTwoOrOneStarByTheTurnsTaken) {
    const GM_DataLoad data = Stars_Of_Text(std::string(Header) + "1\t2\t4\tfirst\n2\t5\t5\n");
    const struct {
        int stage, turns, stars;
    } cases[] = {{0, 1, 3},   {0, 2, 3}, {0, 3, 2}, {0, 4, 2}, {0, 5, 1},
                 {0, 300, 1}, {1, 5, 3}, {1, 6, 1}, {2, 1, 0}, {-1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(data.Stars_For(c.stage, c.turns), c.stars) << "stage " << c.stage << ", " << c.turns;
}

TEST(Stars, ATableThatCannotBeReadIsRefusedWithItsLineAndAMissingOneGivesNone) {
    const struct {
        const char* rows;
        const char* message; // a part of the refusal
    } refused[] = {
        {"1\t2\t4\n3\t5\t8\n", "line 3, column 1 (Stage): '3' is not stage 2"},
        {"1\t0\t4\n", "line 2, column 2 (Three_Stars): '0' is not a number of turns"},
        {"1\t5\t4\n", "line 2, column 3 (Two_Stars): '4' is not a number of turns from Three_Stars"},
        {"1\t5\n", "line 2"},
        {"1\tfive\t8\n", "column 2 (Three_Stars): 'five' is not an integer"},
    };
    for (const auto& c : refused) {
        try {
            Stars_Of_Text(std::string(Header) + c.rows);
            ADD_FAILURE() << "accepted: " << c.rows;
        } catch (const Table_Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    host::Resources none(std::filesystem::path(::testing::TempDir()) / "no-assets-here");
    GM_DataLoad data;
    data.StarsLoad(none);
    EXPECT_TRUE(data.Stage_StarsList.empty());
    EXPECT_EQ(data.Stars_For(0, 1), 0);

    // The shipped table: a row for every stage, each with turns for three stars no more than for two.
    Game_Fixture f;
    const GM_DataLoad& shipped = f.gm().DataLoad();
    ASSERT_EQ(shipped.Stage_StarsList.size(), shipped.Stage_PropertyList.size());
    for (const auto& row : shipped.Stage_StarsList)
        EXPECT_TRUE(row.Three_Stars >= 1 && row.Three_Stars < row.Two_Stars) << "stage " << row.Stage;
}

// A board where the drop of a circle over column 3 makes a run: a monster of life 1 dies at once.
void Win_In(Play_Setup& p, int turns) {
    GM_ControlCenter& gm = p.f.gm();
    for (int t = 1; t < turns; ++t) { // drops that clear nothing, at the left edge
        p.Board(Rules::Board{});
        gm.Block_Move("Down");
        ASSERT_TRUE(p.Settle());
    }
    p.Board(Board_From_Text({"...C...", "...C..."}));
    p.Piece(Piece_From_Text({".C.", "...", "..."}));
    gm.Block_Move("Down");
    ASSERT_TRUE(p.f.backend.Run_Until([&] { return gm.m_UI->Result->Owner().Active_Self(); }, 10));
}

std::string Star_Colours(const Controller_Result& r) {
    std::string s;
    for (const host::Sprite* star : r.Stars)
        s += star->color.b < 0.5f ? "*" : "-"; // won: gold; not won: slate blue
    return s;
}

TEST(Stars, AWinKeepsTheBestStarsOfItsStageAndTheResultAndTheRecordShowThem) {
    auto f = std::make_unique<Game_Fixture>(1, false, nullptr, [](host::Engine& engine) {
        engine.Assets().Override_Text(std::string(Stars_Table_Resource), std::string(Header) + "1\t1\t3\n");
    });
    const struct {
        int turns;
        std::string shown, note;
        int kept;
    } wins[] = {
        {3, "**-", "Won in 3 turns\n3 stars: 1 turn or fewer", 2},
        {1, "***", "Won in 1 turn", 3},
        {5, "*--", "Won in 5 turns\n2 stars: 3 turns or fewer", 3}, // a worse win keeps the best
    };
    for (const auto& w : wins) {
        SCOPED_TRACE(w.note);
        Play_Setup p(*f, {{1, 1}});
        Win_In(p, w.turns);
        const Controller_Result& r = *f->scene().ui->Result;
        EXPECT_TRUE(r.Stars_Row->Active_Self());
        EXPECT_EQ(Star_Colours(r), w.shown);
        EXPECT_EQ(r.Stars_Note->text, w.note);
        EXPECT_EQ(f->gm().m_Settings.Stars_Of(0), w.kept);
        f->gm().Stage_Prepare(0, GM_ControlCenter::Stage_Monsters::Fresh); // the stage again, its count at 0
        r.Owner().Set_Active(false);
    }
    // Kept in the settings file, and told on the lobby's record of the next launch: 3 of the table's 3.
    f = Relaunch(std::move(f));
    EXPECT_EQ(f->gm().m_Settings.Stars_Of(0), 3);
    f->gm().Show_Record(true);
    EXPECT_EQ(f->scene().ui->Lobby->Record_Stars->text,
              "Stars 3 of " + std::to_string(3 * f->gm().DataLoad().Stage_PropertyList.size()));

    // A loss shows no stars.
    Play_Setup p(*f);
    p.Board(Board_From_Text({"CTSCTSC", "TSCTSCT", "SCTSCTS", "CTSCTSC", "TSCTSCT", "SCTSCTS", "CTSCTSC",
                             "TSCTSCT", "SCTSCTS", "CTSCTSC"}));
    f->gm().Block_Move("Down");
    ASSERT_TRUE(f->backend.Run_Until([&] { return f->scene().ui->Result->Owner().Active_Self(); }, 10));
    EXPECT_FALSE(f->scene().ui->Result->Stars_Row->Active_Self());
}

// Drops the piece where it is, on an empty board (nothing clears, nothing loses), until the piece is the
// player's again or a result is up.
void Drop(Game_Fixture& f) {
    f.gm().m_Match.Board = {};
    f.gm().Match_Show();
    f.gm().Block_Move("Down");
    ASSERT_TRUE(f.backend.Run_Until(
        [&] {
            return f.gm().m_Match.State == GS::Game_Playing_BlockSelect ||
                   f.scene().ui->Result->Owner().Active_Self();
        },
        20));
}

TEST(Stars, TheTurnsCountOnThroughAContinueAndAStageLeftAndResumed) {
    auto f = std::make_unique<Game_Fixture>(3);
    f->gm().m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    f->gm().m_PlayerProperty.Level_Max = 30;
    f->gm().Game_Start_Continue();
    ASSERT_TRUE(
        f->backend.Run_Until([&] { return f->gm().m_Match.State == GS::Game_Playing_BlockSelect; }, 10));
    for (int t = 0; t < 3; ++t)
        Drop(*f);
    EXPECT_EQ(f->gm().m_Stage_Turns, 3);

    // Left for the lobby and resumed in the next launch: it counts on from 3.
    f->gm().Option_Page(true);
    f->gm().Back_Lobby();
    f = Relaunch(std::move(f));
    f->gm().Game_Start_Continue();
    ASSERT_TRUE(
        f->backend.Run_Until([&] { return f->gm().m_Match.State == GS::Game_Playing_BlockSelect; }, 10));
    EXPECT_EQ(f->gm().m_Stage_Turns, 3);
    Drop(*f);
    EXPECT_EQ(f->gm().m_Stage_Turns, 4);

    // Lost, then continued: the count runs on; a retry starts it again.
    f->gm().m_Match.Board = Board_From_Text({"CTSCTSC", "TSCTSCT", "SCTSCTS", "CTSCTSC", "TSCTSCT", "SCTSCTS",
                                             "CTSCTSC", "TSCTSCT", "SCTSCTS", "CTSCTSC"});
    f->gm().Match_Show();
    f->gm().Block_Move("Down");
    ASSERT_TRUE(f->backend.Run_Until([&] { return f->scene().ui->Result->Owner().Active_Self(); }, 10));
    EXPECT_EQ(f->gm().m_Stage_Turns, 5);
    ASSERT_TRUE(f->scene().ui->Result->Fail_Continue_Button->Active_Self());
    f->gm().Select_RewardAD("Retry_Continue");
    ASSERT_TRUE(
        f->backend.Run_Until([&] { return f->gm().m_Match.State == GS::Game_Playing_BlockSelect; }, 10));
    Drop(*f);
    EXPECT_EQ(f->gm().m_Stage_Turns, 6);

    // A match kept only at a turn boundary (the game ended without its way out) counts from its resume.
    f->gm().Writer().Flush();
    f = Relaunch(std::move(f));
    f->gm().Game_Start_Continue();
    ASSERT_TRUE(
        f->backend.Run_Until([&] { return f->gm().m_Match.State == GS::Game_Playing_BlockSelect; }, 10));
    EXPECT_EQ(f->gm().m_Stage_Turns, 0);
}

} // namespace
