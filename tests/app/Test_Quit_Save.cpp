// Leaving the game when its save fails (a full disk, a file in the way): the player is told why and asked
// whether to quit without saving or to try again; the window stays open until then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

} // namespace
