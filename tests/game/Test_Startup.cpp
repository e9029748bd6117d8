// Start-up on the real scene: what the lobby shows for a first run, a returning player and a player who
// turned the sound off; where the cells stand; the pools and the slots.
#include <gtest/gtest.h>

#include <fstream>

#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/audio/Audio_Player.h"
#include "platform/audio/Mixer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Block.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

// A save file in a data directory, written before the game starts there.
void Write_Save(const std::filesystem::path& dir, const Player_Property& p) {
    // The same Desktop location and "PlayerData.dat" name are used by the damaged-save test below,
    // so both tests plant their file at the path the game reads. If the name or the layout
    // changes, change both.
    Save_Location where = Save_Location::Desktop(dir.string());
    std::filesystem::path file = GeneralClass::AndroidPath(where, "PlayerData.dat");
    std::filesystem::create_directories(file.parent_path());
    // A failed ASSERT leaves this helper but not the test that called it: the failure is recorded
    // and the test body still runs, so later failures in that test may stem from this one. ASSERT
    // also requires the function to return void.
    ASSERT_TRUE(Write_Player_File(file, p).ok);
}

TEST(Startup, AFirstRunShowsOneCentredStartControlWithSoundOn) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    EXPECT_EQ(gm.m_GameMode, GM_ControlCenter::GameMode::Game_Menu);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause); // the lobby: neither input nor the drop timer acts
    EXPECT_TRUE(lobby.Owner().Active_Self());
    EXPECT_FALSE(f.scene().ui->Ingame->Owner().Active_Self());
    EXPECT_TRUE(lobby.Game_Start_Button->Active_Self());
    // Alone, the control sits at x 0. With Continue shown, the two stand at -100 and 100 on the
    // same height, as the next test checks, so the layout depends on the saved record.
    EXPECT_EQ(lobby.Game_Start_Button->local_position, host::Vec3(0, -50, 0));
    EXPECT_FALSE(lobby.Game_Continue_Button->Active_Self());
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_00");
    EXPECT_TRUE(gm.m_PlayerProperty.Sound_Switch);
    EXPECT_FLOAT_EQ(f.engine.Audio().Master_Volume(), 1.0f);
    EXPECT_TRUE(gm.m_Sound->m_Audio_BG_Player->Is_Playing());
    EXPECT_TRUE(gm.m_Sound->m_Audio_BG_Player->loop);
}

TEST(Startup, AReturningPlayerSeesStartAndContinue) {
    Player_Property p;
    // The record differs from a default one in this field alone. Reading it back as 1 below proves
    // that the file was loaded, before the controls are judged.
    p.Level_Max = 1;
    // The lambda holds p by reference, so p has to be filled in before the fixture is built: the
    // file is written during construction, and later changes to p would not reach it.
    Game_Fixture f(1, false, [&](const std::filesystem::path& dir) { Write_Save(dir, p); });
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    EXPECT_EQ(f.gm().m_PlayerProperty.Level_Max, 1);
    EXPECT_TRUE(lobby.Game_Start_Button->Active_Self());
    EXPECT_TRUE(lobby.Game_Continue_Button->Active_Self());
    EXPECT_EQ(lobby.Game_Start_Button->local_position, host::Vec3(-100, -50, 0));
    EXPECT_EQ(lobby.Game_Continue_Button->local_position, host::Vec3(100, -50, 0));
}

TEST(Startup, APlayerWhoTurnedSoundOffStartsSilentWithTheOffIcons) {
    Player_Property p;
    p.Sound_Switch = false;
    Game_Fixture f(1, false, [&](const std::filesystem::path& dir) { Write_Save(dir, p); });
    EXPECT_FLOAT_EQ(f.engine.Audio().Master_Volume(), 0.0f);
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lobby.Sound_Sprite[i]->name, "Icon_Sound_Off");
        EXPECT_EQ(lobby.Sound_Text[i]->text, "Sound OFF");
    }
    // Nothing in this test opens the option page, yet its caption and icon must already match the
    // saved setting, just like both sets in the lobby.
    auto* option = f.scene().ui->Option_Page->Get<Controller_Option>();
    EXPECT_EQ(option->Sound_Label->text, "Sound OFF");
    EXPECT_EQ(option->Sound_Sprite->name, "Icon_Sound_Off");
}

TEST(Startup, SoundToggledTwiceComesBackWithVolumeCaptionsAndIcons) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    gm.Sound_Switch(GM_ControlCenter::Sound_Change::Toggle);
    EXPECT_FALSE(gm.m_PlayerProperty.Sound_Switch);
    EXPECT_FLOAT_EQ(f.engine.Audio().Master_Volume(), 0.0f);
    EXPECT_EQ(lobby.Sound_Text[0]->text, "Sound OFF");
    // Tried while the sound is off, because a Reapply that flipped the flag or forced it on would
    // show at once. The flag runs on, off (Toggle), off (Reapply), on (Toggle).
    gm.Sound_Switch(GM_ControlCenter::Sound_Change::Reapply); // re-applies, never changes
    EXPECT_FALSE(gm.m_PlayerProperty.Sound_Switch);
    gm.Sound_Switch(GM_ControlCenter::Sound_Change::Toggle);
    EXPECT_TRUE(gm.m_PlayerProperty.Sound_Switch);
    EXPECT_FLOAT_EQ(f.engine.Audio().Master_Volume(), 1.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lobby.Sound_Sprite[i]->name, "Icon_Sound_On");
        EXPECT_EQ(lobby.Sound_Text[i]->text, "Sound ON");
    }
}

TEST(Startup, BuildsEveryCellSlotAndPoolMemberInItsPlace) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    // The sizes are asserted, not just expected, because fixed indices such as 90, 5 and 8 are
    // read below and would run past the end of a shorter list. The 91 cells are 13 rows of 7.
    ASSERT_EQ(gm.m_Board.Block_All.size(), 91u);
    ASSERT_EQ(gm.m_Board.Block_Next.size(), 6u);
    ASSERT_EQ(gm.m_Board.Block_Current.size(), 9u);
    ASSERT_EQ(gm.Block_Stage_GameObjectList.size(), 3u);
    EXPECT_EQ(gm.TextLists.size(), 20u);
    // The first and last cells pin the whole grid: x goes from -150 to 150 over 7 columns and y
    // from 67 down to -533 over 13 rows, which fits a step of 50 both ways (300 / 6 and 600 / 12).
    EXPECT_EQ(gm.m_Board.Block_All[0].Block_GameObject->local_position, host::Vec3(-150, 67, 0));
    EXPECT_EQ(gm.m_Board.Block_All[90].Block_GameObject->local_position, host::Vec3(150, -533, 0));
    EXPECT_EQ(gm.m_Board.Block_Next[5].Block_GameObject->local_position, host::Vec3(-241, -16, 0));
    EXPECT_EQ(gm.m_Board.Block_Current[8].Block_GameObject->local_position, host::Vec3(100, -83, 0));
    for (std::size_t i = 0; i < gm.m_Board.Block_All.size(); ++i) {
        // A cell's place in the list, its own index and the index held by its view must agree, or
        // code going from a view back to the board would reach another cell.
        EXPECT_EQ(gm.m_Board.Block_All[i].Block_Index, static_cast<int>(i));
        EXPECT_EQ(gm.m_Board.Block_All[i].Block_GameObject->Get<Controller_Block>()->Block_Idx,
                  static_cast<int>(i));
        EXPECT_TRUE(gm.m_Board.Block_All[i].Block_GameObject->Active_Self());
    }
    for (const auto& c : gm.m_Board.Block_Current) {
        EXPECT_FALSE(c.Block_GameObject->Active_Self());
        auto* block = c.Block_GameObject->Get<Controller_Block>();
        EXPECT_FALSE(block->Block_sprite->Active_Self());
        EXPECT_EQ(block->m_Skel->order, 2); // the piece draws above the board
    }
    for (const auto& c : gm.m_Board.Block_Next)
        EXPECT_FALSE(c.Block_GameObject->Active_Self());
    for (int k = 0; k < 3; ++k) {
        host::Node* slot = gm.Block_Stage_GameObjectList[static_cast<std::size_t>(k)];
        // Each slot hangs under its own monster position, so the offset of (0, 100, 0) is relative
        // to that parent and is the same for all three.
        EXPECT_EQ(slot->Parent(), f.scene().ui->Ingame->Monster_PosList[static_cast<std::size_t>(k)]);
        EXPECT_EQ(slot->local_position, host::Vec3(0, 100, 0));
        EXPECT_FALSE(slot->Active_Self());
    }
    EXPECT_EQ(gm.m_Match.Pivot, 2);
    // The effect sets come after the lobby's first frame, over the next frames, every one hidden (an
    // effect played sooner makes them at once: Test_Cells_And_Pools).
    EXPECT_TRUE(gm.EffectLists.empty());
    // Twelve frames have to be enough for all 100 sets, an average of more than eight a frame.
    // Slower building fails the assertion below.
    f.backend.Run_Frames(12);
    ASSERT_EQ(gm.EffectLists.size(), 100u);
    for (const host::Node* set : gm.EffectLists)
        EXPECT_FALSE(set->Active_Self());
}

TEST(Startup, TheBackKeyShowsAndHidesTheRecordPanelInTheLobby) {
    Game_Fixture f;
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    f.backend.Press(host::Key::Escape);
    // A frame runs after each press so that the first is handled before the second arrives; the
    // same key then closes what it opened.
    f.backend.Run_Frames(1);
    EXPECT_TRUE(lobby.Record->Active_Self());
    f.backend.Press(host::Key::Escape);
    f.backend.Run_Frames(1);
    EXPECT_FALSE(lobby.Record->Active_Self());
    f.gm().Show_Record(true);
    // A first run has no results, so both figures are 0. The comparison is exact, line breaks
    // included.
    EXPECT_EQ(lobby.Record_Text->text, "Clear Stage\n0\n\nHigh Score\n0");
}

} // namespace

namespace {

TEST(Startup, ADamagedSaveIsToldOnTheLobbyWithWhereItsCopyWasKept) {
    Game_Fixture f(1, false, [](const std::filesystem::path& dir) {
        std::filesystem::path file =
            GeneralClass::AndroidPath(Save_Location::Desktop(dir.string()), "PlayerData.dat");
        // An ofstream does not create missing directories; without this step the file would not be
        // written and there would be no damaged save to report.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the game starts. Writing them directly bypasses Write_Player_File, which would
        // produce a valid record.
        std::ofstream(file, std::ios::binary) << "not a record";
    });
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    // The label's parent node is what gets shown or hidden, so that is the node checked here.
    EXPECT_TRUE(lobby.Notice->Owner().Parent()->Active_Self());
    // Fragments are matched, leaving the rest of the wording and the directory free to vary.
    EXPECT_NE(lobby.Notice->text.find("could not be read"), std::string::npos);
    EXPECT_NE(lobby.Notice->text.find("PlayerData.dat.damaged"), std::string::npos);
    EXPECT_EQ(f.gm().m_PlayerProperty, Player_Property()); // no backup: a new record
    EXPECT_FALSE(f.gm().Take_PlayerData_Notice());         // told once
}

} // namespace

namespace {

// A panel opened over the lobby takes every touch: a control beneath it never fires through it.
TEST(Startup, PanelsOverTheLobbyTakeTheTouchesMeantForItsControls) {
    Game_Fixture f;
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    host::Vec3 start = lobby.Game_Start_Button->World_Position();
    // The baseline: with no panel open this point hits Start. Without it, the checks below would
    // also pass for a point that misses the control altogether.
    EXPECT_EQ(host::Find_Button_At(f.engine.Scene(), start), lobby.Game_Start_Button->Get<host::Button>());

    f.gm().Option_Page(true); // the lobby's option control
    host::Node* page = f.scene().ui->Option_Page;
    EXPECT_TRUE(page->Active_Self());
    EXPECT_FALSE(page->Get<Controller_Option>()->Back_Stage_Button->Active_Self()); // no stage to leave
    host::Button* hit = host::Find_Button_At(f.engine.Scene(), start);
    // The page must have a button of its own at this point to receive the touch; finding none
    // would not be enough.
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, lobby.Game_Start_Button->Get<host::Button>());
    // The page is closed before the record panel opens, so the last check depends on that panel
    // alone.
    f.gm().BackSpace(nullptr);
    EXPECT_FALSE(page->Active_Self());
    EXPECT_EQ(f.gm().m_Match.State, GS::Game_Pause); // still the lobby's state

    f.gm().Show_Record(true);
    hit = host::Find_Button_At(f.engine.Scene(), start);
    EXPECT_NE(hit, lobby.Game_Start_Button->Get<host::Button>());
}

} // namespace
