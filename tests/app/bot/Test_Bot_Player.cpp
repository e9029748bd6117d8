// The bot on the real game: it wins an early stage through the controller's own operations, a run is
// the same game whatever was played before it, a short soak is clean, and the soak's checks see each
// kind of damage done to the game between two turns.
#include <gtest/gtest.h>

#include <functional>

#include "app/bot/Bot_Player.h"
#include "app/bot/Soak.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/Resources.h"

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
        Fault_Case{"CodeOutOfRange", [](GM_ControlCenter& gm) { gm.Block_All[90].Block_Type = 5; }, "code 5"},
        Fault_Case{"PreviewCode", [](GM_ControlCenter& gm) { gm.Block_Next[1].Block_Type = -1; }, "code -1"},
        Fault_Case{"LostCell", [](GM_ControlCenter& gm) { gm.Block_All.pop_back(); }, "90 cells"},
        Fault_Case{"GapInAColumn",
                   [](GM_ControlCenter& gm) {
                       gm.Block_All[5 * 7 + 3].Block_Type = 1;
                       gm.Block_All[6 * 7 + 3].Block_Type = 0;
                   },
                   "column 3"},
        Fault_Case{"DeadZoneWhilePlaying", [](GM_ControlCenter& gm) { gm.Block_All[3].Block_Type = 2; },
                   "dead zone"},
        Fault_Case{"PieceLostACell",
                   [](GM_ControlCenter& gm) {
                       for (auto& c : gm.Block_Current)
                           if (c.Block_Type != 0) {
                               c.Block_Type = 0;
                               break;
                           }
                   },
                   "2 filled cells"},
        Fault_Case{"LifeAboveItsCeiling",
                   [](GM_ControlCenter& gm) { gm.Block_Stage[0].Life = gm.Block_Stage[0].Life_Max + 1; },
                   "life"},
        Fault_Case{"DeadTarget", [](GM_ControlCenter& gm) { gm.Block_Stage[0].Life = 0; }, "target"},
        Fault_Case{"EffectPoolRunsAway",
                   [](GM_ControlCenter& gm) { gm.EffectLists.resize(1000, gm.EffectLists.front()); },
                   "effect pool"},
        Fault_Case{"ClearListOverflow", [](GM_ControlCenter& gm) { gm.Block_Clear.resize(1000, 0); },
                   "clear list"}),
    [](const ::testing::TestParamInfo<Fault_Case>& info) { return std::string(info.param.name); });
