// The bot on the real game: it wins an early stage through the controller's own operations, a run is
// the same game whatever was played before it, a short soak is clean, and the soak's checks see each
// kind of damage done to the game between two turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/bot/Bot_Player.h"
#include "app/bot/Soak.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "rules/Chain.h"

TEST(Bot_Player, WinsTheFirstStageAndARunReplaysWhateverCameBefore) {
    auto player = std::make_unique<Bot::Player>(host::Resources::Find_Asset_Root(), 3);
    const Bot::Stage_Outcome first = player->Play_Stage(0, 0, 300);
    EXPECT_TRUE(first.Win);
    EXPECT_GT(first.Turns, 0);
    EXPECT_GT(first.Damage, 0);
    // Another stage in between, then the first one's run again: the same game.
    player->Play_Stage(5, 1, 300);
    const Bot::Stage_Outcome again = player->Play_Stage(0, 0, 300);
    EXPECT_EQ(again.Turns, first.Turns);
    EXPECT_EQ(again.Damage, first.Damage);
    // A fresh game on the same seed plays it the same too.
    Bot::Player other(host::Resources::Find_Asset_Root(), 3);
    const Bot::Stage_Outcome fresh = other.Play_Stage(0, 0, 300);
    EXPECT_EQ(fresh.Turns, first.Turns);
    EXPECT_EQ(fresh.Damage, first.Damage);
}

TEST(Bot_Player, AShortSoakAcrossStagesIsClean) {
    Bot::Player player(host::Resources::Find_Asset_Root(), 11);
    const Bot::Soak_Result r = Bot::Soak(player, 300, nullptr);
    EXPECT_EQ(r.Turns, 300);
    EXPECT_TRUE(r.Faults.empty()) << (r.Faults.empty() ? "" : r.Faults.front());
    EXPECT_GT(r.Stages_Won + r.Stages_Lost, 3);
    EXPECT_GT(r.Furthest, 0);
}

// One kind of damage to the game, and a word the fault line must hold.
struct Fault_Case {
    const char* name;
    std::function<void(GM_ControlCenter&)> damage;
    const char* word;
};

class Check_Game_Table : public ::testing::TestWithParam<Fault_Case> {};

TEST_P(Check_Game_Table, EachFaultIsReported) {
    Bot::Player player(host::Resources::Find_Asset_Root(), 5);
    GM_ControlCenter& gm = player.Game();
    ASSERT_TRUE(Bot::Check_Game(gm, player.Engine()).empty());
    GetParam().damage(gm);
    const std::vector<std::string> faults = Bot::Check_Game(gm, player.Engine());
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find(GetParam().word), std::string::npos) << faults.front();
}

INSTANTIATE_TEST_SUITE_P(
    Soak, Check_Game_Table,
    ::testing::Values(
        Fault_Case{"CodeOutOfRange", [](GM_ControlCenter& gm) { gm.m_Match.Board[90] = 5; }, "code 5"},
        Fault_Case{"PreviewCode", [](GM_ControlCenter& gm) { gm.m_Match.Preview[1] = 9; }, "code 9"},
        Fault_Case{"LostCell", [](GM_ControlCenter& gm) { gm.m_Board.Block_All.pop_back(); },
                   "90 cell views"},
        Fault_Case{"GapInAColumn",
                   [](GM_ControlCenter& gm) {
                       gm.m_Match.Board[5 * 7 + 3] = 1;
                       gm.m_Match.Board[6 * 7 + 3] = 0;
                   },
                   "column 3"},
        Fault_Case{"DeadZoneWhilePlaying", [](GM_ControlCenter& gm) { gm.m_Match.Board[3] = 2; },
                   "dead zone"},
        Fault_Case{"PieceLostACell",
                   [](GM_ControlCenter& gm) {
                       for (std::uint8_t& c : gm.m_Match.Piece.Cells)
                           if (c != 0) {
                               c = 0;
                               break;
                           }
                   },
                   "2 filled cells"},
        Fault_Case{
            "LifeAboveItsCeiling",
            [](GM_ControlCenter& gm) { gm.m_Match.Monsters[0].Life = gm.m_Match.Monsters[0].Life_Max + 1; },
            "life"},
        Fault_Case{"DeadTarget", [](GM_ControlCenter& gm) { gm.m_Match.Monsters[0].Life = 0; }, "target"},
        Fault_Case{"EffectPoolRunsAway",
                   [](GM_ControlCenter& gm) { gm.EffectLists.resize(1000, gm.EffectLists.front()); },
                   "effect pool"}),
    [](const ::testing::TestParamInfo<Fault_Case>& info) { return std::string(info.param.name); });

// The skill levels at the controls of the game: what a stretch of play from stage 1 shows of each (its
// slips, its time to decide, the drop timer), on a fixed seed.
struct Play_Case {
    const char* name;
    Bot::Skill skill;
    int min_slips, max_slips; // of 60 turns
    double think_min, think_max;
};

class Skill_Play_Table : public ::testing::TestWithParam<Play_Case> {};

TEST_P(Skill_Play_Table, SlipsAndTimeToDecideAsTheLevelSays) {
    const Play_Case& c = GetParam();
    Bot::Player player(host::Resources::Find_Asset_Root(), 7, Bot::Weights{}, c.skill);
    int stage = 0, slips = 0;
    double least = 1e9, most = 0;
    for (int t = 0; t < 60; ++t) {
        const double before = player.Game_Time();
        const Bot::Turn_Outcome o = player.Play_One_Turn();
        EXPECT_FALSE(o.Timed_Out) << "turn " << t << ": every stage gives more time than the player takes";
        slips += o.Rank > 0 ? 1 : 0;
        least = std::min(least, o.Thought);
        most = std::max(most, o.Thought);
        EXPECT_GE(player.Game_Time() - before, o.Thought);
        if (o.Decided) {
            stage = o.Win ? stage + 1 : stage;
            player.Enter_Stage(stage, true);
        }
    }
    EXPECT_GE(slips, c.min_slips);
    EXPECT_LE(slips, c.max_slips);
    const double frame = 1.0 / 60 + 1e-6;
    EXPECT_GE(least, c.think_min);
    EXPECT_LE(most, c.think_max + frame);
    if (c.think_max > 0) {
        EXPECT_GT(most - least, (c.think_max - c.think_min) / 3) << "times are spread";
    }
}

INSTANTIATE_TEST_SUITE_P(Bot_Player, Skill_Play_Table,
                         ::testing::Values(Play_Case{"Novice", Bot::Skill::Novice, 3, 18, 1.5, 6.0},
                                           Play_Case{"Casual", Bot::Skill::Casual, 1, 9, 0.8, 3.0},
                                           Play_Case{"Expert", Bot::Skill::Expert, 0, 0, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<Play_Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(Bot_Player, ANoviceTooSlowForTheDropTimerLetsThePieceFall) {
    Bot::Player player(host::Resources::Find_Asset_Root(), 7, Bot::Weights{}, Bot::Skill::Novice);
    GM_ControlCenter& gm = player.Game();
    // Less time per piece than a novice ever takes: the timer drops the piece where it stands.
    gm.m_Match.Drop_Limit = 1.0f;
    const Rules::Board before = gm.m_Match.Board;
    const Rules::Piece piece = gm.m_Match.Piece;
    const int pivot = gm.m_Match.Pivot;
    const Bot::Turn_Outcome o = player.Play_One_Turn();
    EXPECT_TRUE(o.Timed_Out);
    EXPECT_LT(o.Thought, 1.5); // the least a novice takes
    // The board is the one the piece makes at the start position, unturned.
    Rules::Board expected = before;
    Rules::Play_Turn(expected, piece, pivot);
    EXPECT_EQ(gm.m_Match.Board, expected);
    // The expert on the same limit moves before the timer.
    Bot::Player expert(host::Resources::Find_Asset_Root(), 7);
    expert.Game().m_Match.Drop_Limit = 1.0f;
    const Bot::Turn_Outcome e = expert.Play_One_Turn();
    EXPECT_FALSE(e.Timed_Out);
    EXPECT_EQ(e.Thought, 0);
}
