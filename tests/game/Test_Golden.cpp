// The golden game: a fixed seed and a scripted series of drops over several stages, through the real
// controller with every wait played out. After each turn a hash of the board, the stage and the
// monsters' lives is compared with the stored one; any change of a rule, of a wait that reorders events,
// or of the random draws shows up here. When a change is meant, the failure prints the new hashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/ui/Button.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

std::uint64_t Hash_Turn(const GM_ControlCenter& gm) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::int64_t v) {
        h ^= static_cast<std::uint64_t>(v);
        h *= 1099511628211ull;
    };
    for (std::uint8_t code : gm.m_Match.Board.Cells)
        mix(code);
    for (const Monster_Slot& slot : gm.m_Match.Monsters)
        mix(slot.Life);
    mix(gm.m_Match.Stage);
    mix(gm.m_Match.Target);
    return h;
}

// Tables of the golden game's own, so that tuning the shipped tables does not change it: weak monsters
// of every kind with skills that change cells, drop cells and heal, over the first layouts.
const char* const Golden_Stages = "StageTile_Idx\tTile_Monster_Number\tTile_Probability\tTile_Idx\t"
                                  "StageTile_BasicLife\tLimit_ControlTime\tMap_Property\n"
                                  "1\t1\t100000\t0\t6\t10\t8\n"
                                  "2\t2\t50000/100000\t0/1\t6\t10\t0\n"
                                  "3\t2\t33333/66666/100000\t0/1/2\t6\t9\t2\n"
                                  "4\t3\t33333/66666/100000\t0/1/2\t6\t9\t1\n"
                                  "5\t3\t33333/66666/100000\t0/1/2\t7\t8\t5\n"
                                  "6\t3\t33333/66666/100000\t0/1/2\t7\t8\t7\n"
                                  "7\t3\t33333/66666/100000\t0/1/2\t8\t8\t3\n"
                                  "8\t3\t33333/66666/100000\t0/1/2\t8\t8\t4\n";
const char* const Golden_Kinds = "Idx\tLife_Max\tSkill_Idx\tSkill_Power\tSkill_Turn_Max\n"
                                 "0\t2\t1/4/5/7\t3/2/4/4\t2/3/3/3\n"
                                 "1\t2\t3/8/2/12\t3/4/3/4\t2/2/3/3\n"
                                 "2\t2\t0/6/14/15\t1/4/1/4\t3/2/3/3\n";

// The player holds the next piece, or the stage's result is on the screen: only then can a player choose
// what comes next (before it, the turn is still finishing the stage).
bool Settled(const GM_ControlCenter& gm, const Controller_Result& result) {
    const bool decided = gm.m_Match.State == GS::Game_Result_Win || gm.m_Match.State == GS::Game_Result_Lose;
    return gm.m_Match.State == GS::Game_Playing_BlockSelect || (decided && result.Owner().Active_Self());
}

TEST(Golden, AScriptedGameReplaysTheSameTurns) {
    Game_Fixture f(
        20240601, false,
        [](const std::filesystem::path& dir) {
            Player_Property p;
            p.Tutorial_Idx = "Tutorial_Idx_01";
            auto file = GeneralClass::AndroidPath(Save_Location::Desktop(dir.string()), "PlayerData.dat");
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            ASSERT_TRUE(Write_Player_File(file, p).ok);
        },
        [](host::Engine& engine) {
            engine.Assets().Override_Text("Data/Stage_Property", Golden_Stages);
            engine.Assets().Override_Text("Data/Tile_Property", Golden_Kinds);
        });
    GM_ControlCenter& gm = f.gm();
    ASSERT_EQ(gm.DataLoad().Stage_PropertyList.size(), 8u);
    f.scene().ui->Lobby->Game_Start_Button->Get<host::Button>()->Click();

    const Controller_Result& result = *f.scene().ui->Result;
    std::vector<std::uint64_t> hashes;
    int wins = 0;
    for (int turn = 0; turn < 60; ++turn) {
        ASSERT_TRUE(
            f.backend.Run_Until([&] { return gm.m_Match.State == GS::Game_Playing_BlockSelect; }, 10));
        const int steps = turn % 7 - 3;
        for (int s = 0; s < (steps < 0 ? -steps : steps); ++s)
            gm.Block_Move(steps < 0 ? "Left" : "Right");
        for (int r = 0; r < turn % 4; ++r)
            gm.Block_Move("Rotation");
        gm.Block_Move("Down");
        ASSERT_TRUE(f.backend.Run_Until([&] { return Settled(gm, result); }, 60)) << "turn " << turn;
        hashes.push_back(Hash_Turn(gm));
        if (gm.m_Match.State == GS::Game_Result_Win) {
            ++wins;
            result.Clear->Get<host::Button>()->Click();
        } else if (gm.m_Match.State == GS::Game_Result_Lose) {
            host::Node* choice = result.Fail_Continue_Button->Active_Self() ? result.Fail_Continue_Button
                                                                            : result.Fail_Retry_Button;
            choice->Get<host::Button>()->Click();
        }
    }
    EXPECT_GE(wins, 2) << "the script should reach a few stages";
    EXPECT_GE(gm.m_PlayerProperty.Level_Max, 2);

    const std::vector<std::uint64_t> stored = {
        0x61f95fc0461a35eeull, 0x40f5e8530633be12ull, 0xd6434f6ea9ef0117ull, 0x107094386493df7aull,
        0xfc55f578f846175full, 0xd24b417326d8fcb4ull, 0xddba3f306b25dc65ull, 0x5b489c7b8d2742c0ull,
        0x2a9b13ea49bb1a7ull,  0xe47453320335b340ull, 0x7111ec93220fb530ull, 0x9066755990dc12dbull,
        0x7ec437f066f328eull,  0xcda3ee0921d3c73full, 0x12d551e0aec1a72ull,  0xae1f1dfb0df00ec6ull,
        0x595b17f51dea9a76ull, 0x5385ea33074b66b1ull, 0xd3756bb3db22a1daull, 0x4d5d4b4da10fba2full,
        0x13b2eb5afbfed53dull, 0x2c9cc04de403a388ull, 0x4fedf75ee8ca4536ull, 0x12778d2b8cb7bbaull,
        0xd2433fff9860fadcull, 0xd8b4caf0d3c93b2ull,  0x696b4e12905e3931ull, 0x113afe548bbe3c62ull,
        0xcdd2f60985d308aaull, 0x9651f0bc79da4414ull, 0x282226ce4601221ull,  0x82ed31422f4b09baull,
        0xc0a035f32e720f76ull, 0x46371cffc00fc715ull, 0xfab36086c93f19e0ull, 0x605a996ad7b0fc01ull,
        0x5cb63f26ee621b94ull, 0x94a53d91ed1b93bfull, 0x912213da1ce91222ull, 0xb1eaad3c872a9be1ull,
        0xc323d9f40619571bull, 0x9fcecf4e2731a320ull, 0xb4f16087f36b6a7full, 0xf0987426a1e673d5ull,
        0x62c5075caf2cbfe9ull, 0xac83d84fda51dfedull, 0x69438e3cbd224974ull, 0xf934f13887218330ull,
        0xaa36efd665782b73ull, 0x178d820cc58e3bf2ull, 0xc0099326db7109d7ull, 0x9a6fe0d8ac7ab34full,
        0xc22b87e065a27ee5ull, 0x65caf91f3998f499ull, 0xcc9577d9bc68f4e1ull, 0x4fedd232532303bbull,
        0x4b87c0b9c6a4a394ull, 0xf316f94edc65d9b5ull, 0xe0aba05e94896e5full, 0xaa5c17c407f353aaull,
    };
    std::ostringstream now;
    for (std::uint64_t h : hashes)
        now << "        0x" << std::hex << h << "ull,\n";
    EXPECT_EQ(hashes, stored) << "the turns' hashes are now:\n" << now.str();
}

} // namespace
