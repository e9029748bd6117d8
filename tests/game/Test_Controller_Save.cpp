// The controller's saving routine and its restoring of the record at start-up, on a headless engine with
// a temporary data directory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "base/Log.h"
#include "data/GM_DataLoad.h"
#include "game/GM_ControlCenter.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/Engine.h"

namespace fs = std::filesystem;

namespace {

class Controller_Save : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("shapefall-controller-" + std::to_string(rd()));
        fs::create_directories(dir);
        where = Save_Location::Desktop(dir.string());
        file = GeneralClass::AndroidPath(where, "PlayerData.dat");
        host::Node& node = engine.Scene().Create_Child("Controller");
        controller = &node.Add<GM_ControlCenter>(engine, data, where);
        // Its node stays hidden, so the controller never starts: these tests drive its save operations
        // alone, without a scene.
        node.Set_Active(false);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    host::Log::Capture log;
    host::Engine engine;
    GM_DataLoad data;
    fs::path dir, file;
    Save_Location where;
    GM_ControlCenter* controller = nullptr;
};

TEST_F(Controller_Save, CreationLoadsTheTables) {
    EXPECT_GE(data.Stage_PropertyList.size(), 201u);
    EXPECT_EQ(data.Tile_PropertyList.size(), 3u);
}

TEST_F(Controller_Save, AFirstRunWritesNothingUntilASave) {
    controller->PlayerData_Load();
    EXPECT_EQ(controller->m_PlayerProperty, Player_Property());
    EXPECT_FALSE(controller->Take_PlayerData_Notice());
    for (int i = 0; i < 5; ++i)
        engine.Frame(0.02f);
    EXPECT_FALSE(fs::exists(file));
}

// Frames (with a little time for the writer's thread) until `until` holds; false when it never does.
template <class Until>
bool Frames_Until(host::Engine& engine, Until until) {
    for (int i = 0; i < 2000 && !until(); ++i) {
        engine.Frame(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return until();
}

TEST_F(Controller_Save, AQuitComesOnlyOnceTheRecordIsOnDisk) {
    controller->m_PlayerProperty.Level_Max = 12;
    controller->m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    host::Routine save = controller->DataSave(true, "");
    EXPECT_FALSE(engine.Quit_Requested()); // the frame goes on; the writer has the record
    const Player_Property saved = controller->m_PlayerProperty;
    controller->m_PlayerProperty.Level_Max = 13; // a change after the save is not in it
    ASSERT_TRUE(Frames_Until(engine, [&] { return engine.Quit_Requested(); }));
    EXPECT_EQ(Read_Player_File(file), saved);
    EXPECT_TRUE(save.Done());
}

TEST_F(Controller_Save, TheQuitFollowsInTheFrameAfterTheWriteIsReported) {
    host::Routine save = controller->DataSave(true, "");
    controller->Writer().Flush(); // written and reported
    EXPECT_EQ(Read_Player_File(file), controller->m_PlayerProperty);
    EXPECT_FALSE(engine.Quit_Requested());
    engine.Frame(0.02f);
    EXPECT_TRUE(engine.Quit_Requested());
    EXPECT_TRUE(save.Done());
}

TEST_F(Controller_Save, ASaveWithoutQuitKeepsTheGameRunning) {
    host::Routine save = controller->DataSave(false, "");
    EXPECT_TRUE(save.Done()); // nothing waits for the disk
    controller->Writer().Flush();
    engine.Frame(0.02f);
    EXPECT_FALSE(engine.Quit_Requested());
    EXPECT_EQ(Read_Player_File(file), Player_Property());
}

TEST_F(Controller_Save, ASaveBelongsToTheControllerAndEndsWithIt) {
    // Started inside a routine of the stage, the save is still the controller's own.
    host::Routine save;
    {
        const host::Routine_Scope in_stage(controller->Stage_Routines());
        save = controller->DataSave(true, "");
    }
    EXPECT_FALSE(save.Done()); // a quit waits for the writer's report, a frame at a time
    EXPECT_EQ(controller->Own_Routines().Live(), 1u);
    controller->Stage_Routines().Cancel(); // the stage is left: the save goes on
    EXPECT_FALSE(save.Done());

    // The controller goes while the save waits: the routine ends with it, and the frames after it
    // neither resume it nor quit.
    std::unique_ptr<host::Node> gone = controller->Owner().Detach();
    gone.reset();
    controller = nullptr;
    EXPECT_TRUE(save.Done());
    for (int i = 0; i < 5; ++i)
        engine.Frame(0.02f);
    EXPECT_FALSE(engine.Quit_Requested());
}

TEST_F(Controller_Save, ATestBuildNeverWritesAndQuitsAtOnce) {
    controller->Release_Version_Game = false;
    host::Let_Run(controller->DataSave(false, ""));
    engine.Frame(0.02f);
    EXPECT_FALSE(engine.Quit_Requested());
    host::Let_Run(controller->DataSave(true, ""));
    EXPECT_TRUE(engine.Quit_Requested()); // at once, without waiting for a frame
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Controller_Save, AFailedWriteCancelsTheQuit) {
    // A file where the save directory should be: the save cannot be written.
    std::ofstream(dir / "Data") << "in the way";
    host::Routine save = controller->DataSave(true, "");
    ASSERT_TRUE(Frames_Until(engine, [&] { return save.Done(); }));
    EXPECT_FALSE(engine.Quit_Requested());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, host::Log::Level::Warning);
    EXPECT_NE(log.Lines().back().text.find("the player record was not saved"), std::string::npos);
}

TEST_F(Controller_Save, ADamagedSaveIsToldOnceAndTheBackupRestored) {
    Player_Property older;
    older.Level_Max = 30;
    controller->m_PlayerProperty = older;
    host::Let_Run(controller->DataSave(false, ""));
    controller->Writer().Flush(); // two saves apart in time: the second keeps the first as the backup
    controller->m_PlayerProperty.Level_Max = 31;
    host::Let_Run(controller->DataSave(false, ""));
    controller->Writer().Flush();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "scribbled over";

    controller->PlayerData_Load();
    EXPECT_EQ(controller->m_PlayerProperty, older);
    std::optional<std::string> notice = controller->Take_PlayerData_Notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find(file.string() + ".damaged"), std::string::npos) << *notice;
    EXPECT_FALSE(controller->Take_PlayerData_Notice());
}

TEST_F(Controller_Save, ARecordThatCannotBeReadIsNeverSavedOverAndQuittingStillWorks) {
    fs::create_directories(file.parent_path());
    fs::create_directory(file); // where the record should be: it cannot be read, nor replaced
    controller->PlayerData_Load();
    ASSERT_TRUE(controller->PlayerData_Unreadable);
    std::optional<std::string> notice = controller->Take_PlayerData_Notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("is a directory, not a regular file"), std::string::npos) << *notice;
    controller->m_PlayerProperty.Level_Max = 5;
    host::Let_Run(controller->DataSave(true, ""));
    EXPECT_TRUE(engine.Quit_Requested());
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
    EXPECT_FALSE(fs::exists(file.string() + ".bak"));
}

} // namespace
