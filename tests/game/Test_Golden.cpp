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
    for (const auto& cell : gm.Block_All)
        mix(cell.Block_Type);
    for (const auto& slot : gm.Block_Stage)
        mix(slot.Life);
    mix(gm.m_Stage_Property.StageTile_Idx);
    mix(gm.Tile_Pivot_Index);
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

bool Settled(const GM_ControlCenter& gm) {
    return gm.m_GameState == GS::Game_Playing_BlockSelect || gm.m_GameState == GS::Game_Result_Win ||
           gm.m_GameState == GS::Game_Result_Lose;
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
        ASSERT_TRUE(f.backend.Run_Until([&] { return gm.m_GameState == GS::Game_Playing_BlockSelect; }, 10));
        const int steps = turn % 7 - 3;
        for (int s = 0; s < (steps < 0 ? -steps : steps); ++s)
            gm.Block_Move(steps < 0 ? "Left" : "Right");
        for (int r = 0; r < turn % 4; ++r)
            gm.Block_Move("Rotation");
        gm.Block_Move("Down");
        ASSERT_TRUE(f.backend.Run_Until([&] { return Settled(gm); }, 60)) << "turn " << turn;
        hashes.push_back(Hash_Turn(gm));
        if (gm.m_GameState == GS::Game_Result_Win) {
            ++wins;
            result.Clear->Get<host::Button>()->Click();
        } else if (gm.m_GameState == GS::Game_Result_Lose) {
            host::Node* choice = result.Fail_Continue_Button->Active_Self() ? result.Fail_Continue_Button
                                                                            : result.Fail_Retry_Button;
            choice->Get<host::Button>()->Click();
        }
    }
    EXPECT_GE(wins, 2) << "the script should reach a few stages";
    EXPECT_GE(gm.m_PlayerProperty.Level_Max, 2);

    const std::vector<std::uint64_t> stored = {
        0x61f95fc0461a35eeull, 0x40f5e8530633be12ull, 0xd6434f6ea9ef0117ull, 0x107094386493df7aull,
        0xfc528f78f8433436ull, 0x5a5ddb248eb3086aull, 0x1f217812059bfac6ull, 0xaa868f58877a0e50ull,
        0x19f09bf840be23ffull, 0xd9355ff6b0096a20ull, 0x663f7e8672276acbull, 0x211263f57f03e24eull,
        0x916d561dc0d92491ull, 0xb8225ca0a6fc840ull,  0x794d7e70589344bcull, 0x14f8fe64fe74768eull,
        0x9f127f6c63823dbaull, 0x9704721f850c4ea4ull, 0x9fa2825c5d00f9eull,  0x763611974b37e7bdull,
        0x6f3a3f3b3ac749d3ull, 0x680ac07edb26df76ull, 0x4bbab4f137e56369ull, 0x92827df33db26fd4ull,
        0xebd843bdfd7ef2b1ull, 0x9d1418127943aa4dull, 0x970441848a0e34d3ull, 0xdee35c4e7c6c6a7cull,
        0xbd4b4b82baa096d2ull, 0x6778cf810d5beadull,  0x7cbc15c4274a3235ull, 0xcbc005efb0b5b11eull,
        0x5bc5245a0cd54f2cull, 0x5fc5adfe6eb2563full, 0xfafd643b616d3c2aull, 0x72cb44c8b3a2a8aaull,
        0x3efab465c33deadull,  0xb2c95d767cb859aull,  0x8cc8acd5d53688bcull, 0xc57f5b70de1462e7ull,
        0xf3d5c159d3ffd73cull, 0xcb43a69d760fa28dull, 0xb7c9b7f4fcd4198cull, 0xbc8d50f63ec3cb7bull,
        0xecbd01c231c56042ull, 0xa2a0e60238e569f8ull, 0x3c4725caa1e0f5b4ull, 0x21ddd4a804bd8a44ull,
        0x52bacaca310c1f71ull, 0x43f9f21d48e821e9ull, 0xb5264afc26afafcfull, 0xdd0515a8ae743c7aull,
        0x83ef75b88504e3a7ull, 0x57618d6936e238fbull, 0xe9f3ad13ffde5bd6ull, 0x1ca0dc34d50f6259ull,
        0x24bed22b072f9897ull, 0xdfbb1eff0ad58297ull, 0x3926c9ff35ae43dull,  0x5613831cd0f8c84bull,
    };
    std::ostringstream now;
    for (std::uint64_t h : hashes)
        now << "        0x" << std::hex << h << "ull,\n";
    EXPECT_EQ(hashes, stored) << "the turns' hashes are now:\n" << now.str();
}

} // namespace
