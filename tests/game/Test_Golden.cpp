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

bool Settled(const GM_ControlCenter& gm) {
    return gm.m_GameState == GS::Game_Playing_BlockSelect || gm.m_GameState == GS::Game_Result_Win ||
           gm.m_GameState == GS::Game_Result_Lose;
}

TEST(Golden, AScriptedGameReplaysTheSameTurns) {
    Game_Fixture f(20240601, false, [](const std::filesystem::path& dir) {
        Player_Property p;
        p.Tutorial_Idx = "Tutorial_Idx_01";
        auto file = GeneralClass::AndroidPath(Save_Location::Desktop(dir.string()), "PlayerData.dat");
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        ASSERT_TRUE(Write_Player_File(file, p).ok);
    });
    GM_ControlCenter& gm = f.gm();
    // Weak monsters, so that the script goes through several stages.
    for (auto& row : gm.DataLoad().Stage_PropertyList)
        row.StageTile_BasicLife = 6;
    for (auto& kind : gm.DataLoad().Tile_PropertyList)
        kind.Life_Max = 2;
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
        0x61f95fc0461a35eeull, 0x40f5e8530633be12ull, 0xc0fb089d93e632e3ull, 0xc92c5d1963e0b869ull,
        0x2cac690b90c76b70ull, 0xa1b76fd2be125557ull, 0xf782ef5ad4da72adull, 0xbe6050510eec4f93ull,
        0xaf40b76c8c94c63cull, 0x4298cfefc3a6b890ull, 0x513cb22152565d08ull, 0xcd81cd889d706194ull,
        0x1e4a04c38dac4f6full, 0x9644d3ddfd2c9dbaull, 0xecd6ef5fba9e7430ull, 0xe9ed0002066cf511ull,
        0x2fb14c0fe785a926ull, 0xe720f4cc78bc99d6ull, 0x3a777ccf63dec94ull,  0x140d5b2b5b21dbfdull,
        0x673378a86c495c21ull, 0x8558e1048e4183aaull, 0xb610a6daa6844910ull, 0x95a06100eb187c56ull,
        0x91cca3d305931f07ull, 0xdb3f63f6fc4a9b17ull, 0x3c3fe13a78166b84ull, 0x9c29b54deafbe363ull,
        0xf4c9072577f7c58full, 0x9f60b386316911full,  0x3b4d4a21d924b283ull, 0xd42d8da387efa939ull,
        0x4fdca9297d1ea383ull, 0x2029415a043de0a5ull, 0x408de0cb0a54d444ull, 0xcab940eb232c31f6ull,
        0xa253dcc35c093042ull, 0x1fd9f629037e55b3ull, 0xc26253228bfc60ull,   0x7401abddc69cbd16ull,
        0x702072b99dff6102ull, 0xf470995344a5de86ull, 0x5336b798e3da636dull, 0x3dd05f6399700f24ull,
        0x9cbede454639df10ull, 0xe355881b65155f4bull, 0x21bebf7b9a3aca82ull, 0xe935eb39cf7a0610ull,
        0x282c3306ae6db2b0ull, 0x9f0a34fe8e05835eull, 0xc5e752bb2bbcb5c5ull, 0x7923d39b74895887ull,
        0x184dfd7310d44550ull, 0x895ef92c663493c4ull, 0x4edcb10518c3dbe1ull, 0xc8e5b57165b4d2e7ull,
        0x24f5337bda32b112ull, 0x37d81fd5eeb2468aull, 0xee4c5b2b6a08a114ull, 0x278c718d564a9377ull,
    };
    std::ostringstream now;
    for (std::uint64_t h : hashes)
        now << "        0x" << std::hex << h << "ull,\n";
    EXPECT_EQ(hashes, stored) << "the turns' hashes are now:\n" << now.str();
}

} // namespace
