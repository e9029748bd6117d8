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
        0x61f95fc0461a35eeull, 0x40f5e8530633be12ull, 0xa387c2c4b4b1578bull, 0xddb5078e6f5635eeull,
        0xfc528f78f8433436ull, 0x45fbe18a5a285c97ull, 0xd05bf87bb4bcc03eull, 0xc224f036b465374bull,
        0xada3e11e3bb0d588ull, 0xd0bb2b6031562979ull, 0xef54e00f2ea2003full, 0x520e1fcfa1aff7e1ull,
        0xe00cbf7b5e5076cdull, 0xc17dced3a50ddcf3ull, 0x867e0b0c03a2874ull,  0xf43f7205da18b017ull,
        0x40870ae33de2e268ull, 0xd61d2d735180b764ull, 0x9dbf7f878d7995eull,  0x84f4af84d78a1b6ull,
        0xc0cff0c6ec270725ull, 0xda090e15b7ef87bcull, 0x10003d7665c9b46dull, 0x56c47ad406dc5078ull,
        0xc62e4be571312ad6ull, 0x66581dd2310a1f77ull, 0x4c026926b4d5e86cull, 0xdbe46d006aa2fce9ull,
        0xd7089f0d21a81815ull, 0x2f21b57ae8f549edull, 0xb2bb709002b24c5bull, 0x66eebea11ecbbefeull,
        0xbbf6f60157a03ba8ull, 0xa385cfd82e236231ull, 0xf55af70ad57c35e1ull, 0x1e6ffdafcd837a14ull,
        0xb8edb07f9cad2fa9ull, 0x459d7fa262080987ull, 0xaaa22b7f1fae13f3ull, 0x6b8794ba381e96beull,
        0xc8895321e4a96a1ull,  0x6ac79b1b817c09e1ull, 0xd22ad2cf871192eeull, 0x379df07c7056d1c8ull,
        0x59955c63efbe15b9ull, 0x4e01ea776779c491ull, 0xd121ee8505caa75full, 0x94035bac4f01bce5ull,
        0x8fee8d59968dc8b7ull, 0x1005f93309af3886ull, 0x673d9ea6eefa137bull, 0x2c294e690489e6eull,
        0x7a6ac11eb39b05dull,  0x3a0d01a8ba48f9eeull, 0x7e00adb28ee77ed9ull, 0x59d78ca31895934aull,
        0xf699fb423396d4ecull, 0x244af9f1b268fe78ull, 0x2d3a7f8eacbdf8f3ull, 0x81da95626a2b9b3dull,
    };
    std::ostringstream now;
    for (std::uint64_t h : hashes)
        now << "        0x" << std::hex << h << "ull,\n";
    EXPECT_EQ(hashes, stored) << "the turns' hashes are now:\n" << now.str();
}

} // namespace
