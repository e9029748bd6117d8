// Leaving the game when its save fails (a full disk, a file in the way): the player is told why and asked
// whether to quit without saving or to try again; the window stays open until then. Where the program
// cannot end itself (a browser's page), Save and Quit saves and brings the lobby back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/Log.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/text/Label.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace fs = std::filesystem;

namespace {

struct Quit_Save : ::testing::Test {
    host::Log::Capture log;
    Game_Fixture f;
    fs::path blocker = f.dir / "Data"; // a file where the save's directory belongs: no save can be written
    fs::path file =
        GeneralClass::AndroidPath(Save_Location::Desktop(f.dir.Path().string()), "PlayerData.dat");

    Controller_Confirm& Question() { return *f.scene().ui->Confirm; }
    bool Asked() { return Question().Owner().Active_Self(); }
    void Block() { std::ofstream(blocker) << "in the way"; }
    void Unblock() { fs::remove(blocker); }
};

TEST_F(Quit_Save, ClosingTheWindowAfterAFailedSaveAsksAndKeepsItOpen) {
    Block();
    ASSERT_TRUE(f.engine.Services().on_close);
    EXPECT_FALSE(f.engine.Services().on_close()); // the window stays
    ASSERT_TRUE(Asked());
    // The reason, its paths cut to their names, in lines the panel holds.
    EXPECT_EQ(Question().Text->text, "Your progress could not be saved:\nData is a regular file, not a\n"
                                     "directory, so Test cannot be made\nQuit without saving?");
    EXPECT_EQ(Question().Yes_Label->text, "Quit");
    EXPECT_EQ(Question().No_Label->text, "Try again");
    f.backend.Run_Frames(3);
    EXPECT_FALSE(f.engine.Quit_Requested());

    // Trying again while it still fails asks again; once it can be written, the game saves and ends.
    f.gm().Confirm_Answer(false);
    f.Written(2);
    EXPECT_TRUE(Asked());
    EXPECT_FALSE(f.engine.Quit_Requested());
    Unblock();
    f.gm().Confirm_Answer(false);
    f.Written(2);
    EXPECT_FALSE(Asked());
    EXPECT_TRUE(f.engine.Quit_Requested());
    EXPECT_TRUE(Read_Player_File(file));
}

TEST_F(Quit_Save, QuitWithoutSavingEndsAtOnceAndWritesNothing) {
    Block();
    EXPECT_FALSE(f.gm().Close_Window());
    f.gm().Confirm_Answer(true);
    EXPECT_TRUE(f.engine.Quit_Requested());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Quit_Save, SaveAndQuitAsksTheSameAndOtherQuestionsStillSayCancel) {
    Block();
    f.gm().GameQuit();
    f.Written(2);
    ASSERT_TRUE(Asked());
    EXPECT_FALSE(f.engine.Quit_Requested());
    f.gm().BackSpace(nullptr); // the back key closes the question: play goes on, nothing is lost
    f.backend.Run_Frames(2);
    EXPECT_FALSE(Asked());
    EXPECT_FALSE(f.engine.Quit_Requested());
    f.gm().Confirm_Answer(true); // no question open: nothing happens
    EXPECT_FALSE(f.engine.Quit_Requested());
    f.gm().Ask_Confirm("GameStart");
    EXPECT_EQ(Question().No_Label->text, "Cancel");
    f.gm().GameQuit();
    f.Written(1); // the failed save's question takes the place of the open one
    f.gm().Confirm_Answer(true);
    EXPECT_TRUE(f.engine.Quit_Requested());
}

TEST_F(Quit_Save, AWindowClosedWithASaveThatWorksEndsAtOnce) {
    EXPECT_TRUE(f.engine.Services().on_close());
    EXPECT_FALSE(Asked());
    EXPECT_TRUE(Read_Player_File(file));
}

TEST_F(Quit_Save, WhereTheProgramCannotEndSaveAndQuitSavesAndGoesBackToTheLobby) {
    f.engine.Services().can_quit = false;
    GM_ControlCenter& gm = f.gm();
    GM_UI& ui = *f.scene().ui;
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.m_PlayerProperty.Level_Max = 6;
    gm.Game_Start_Continue();
    ASSERT_TRUE(f.backend.Run_Until(
        [&] { return gm.m_Match.State == GM_ControlCenter::GameState::Game_Playing_BlockSelect; }, 10));
    gm.Block_Move(GM_ControlCenter::Piece_Command::Right);
    gm.Option_Page(true);
    gm.GameQuit();
    f.Written(2);
    EXPECT_FALSE(f.engine.Quit_Requested());
    EXPECT_TRUE(ui.Lobby->Owner().Active_Self());
    EXPECT_FALSE(ui.Ingame->Owner().Active_Self());
    EXPECT_FALSE(ui.Option_Page->Active_Self());
    EXPECT_TRUE(gm.BackSpace_List.empty());
    EXPECT_EQ(gm.m_GameMode, GM_ControlCenter::GameMode::Game_Menu);
    // The record is on disk, and Continue resumes the stage that was left, the piece where it was.
    const auto saved = Read_Player_File(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Level_Max, 6);
    EXPECT_TRUE(ui.Lobby->Game_Continue_Button->Active_Self());
    ASSERT_TRUE(gm.m_Resume_Match);
    EXPECT_EQ(gm.m_Resume_Match->Pivot, 3);
    EXPECT_TRUE(fs::exists(file.parent_path() / "Match.dat"));

    // From the lobby's own option page it saves and closes the page.
    gm.Option_Page(true);
    ASSERT_TRUE(ui.Option_Page->Active_Self());
    gm.GameQuit();
    f.Written(2);
    EXPECT_FALSE(f.engine.Quit_Requested());
    EXPECT_FALSE(ui.Option_Page->Active_Self());
    EXPECT_TRUE(ui.Lobby->Owner().Active_Self());
    EXPECT_TRUE(gm.BackSpace_List.empty());
}

// Where the files are kept elsewhere as well (the browser's storage), Save and Quit says saved (the
// lobby, or the end) only once that storage holds them; one that refuses them is a failed save.
TEST_F(Quit_Save, SaveAndQuitWaitsUntilTheStorageHoldsTheSave) {
    std::vector<std::function<void(bool)>> asked;
    f.engine.Services().keep_written = [&asked](std::function<void(bool)> done) { asked.push_back(done); };
    f.gm().GameQuit();
    f.Written(3);
    ASSERT_EQ(asked.size(), 1u) << "asked once the record is written";
    EXPECT_TRUE(Read_Player_File(file));
    EXPECT_FALSE(f.engine.Quit_Requested()) << "not before the storage holds it";
    asked[0](true);
    f.backend.Run_Frames(1);
    EXPECT_TRUE(f.engine.Quit_Requested());

    f.engine.Services().keep_written = {};
}

TEST_F(Quit_Save, AStorageThatRefusesTheSaveIsAFailedSave) {
    std::vector<std::function<void(bool)>> asked;
    f.engine.Services().keep_written = [&asked](std::function<void(bool)> done) { asked.push_back(done); };
    f.gm().GameQuit();
    f.Written(3);
    ASSERT_EQ(asked.size(), 1u);
    asked[0](false);
    f.backend.Run_Frames(1);
    EXPECT_FALSE(f.engine.Quit_Requested());
    ASSERT_TRUE(Asked());
    EXPECT_NE(Question().Text->text.find("the browser refused to keep it"), std::string::npos)
        << Question().Text->text;
    f.engine.Services().keep_written = {};
}

} // namespace
