// The player's settings in the running game: each one set, the game ended and started again on its
// files, and the setting in force; a damaged settings file gives the defaults and leaves the record.
#include <gtest/gtest.h>

#include <fstream>

#include "base/Log.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/audio/Mixer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "services/Local_Services.h"
#include "support/Play_Setup.h"
#include "support/Relaunch.h"
#include "support/Unprivileged.h"
#include "views/Controller_Settings.h"

namespace fs = std::filesystem;

namespace {

// Takes the path from the game's own save place, so the tests look at the very file the running
// game reads and writes.
fs::path Settings_Path(Game_Fixture& f) {
    return GeneralClass::AndroidPath(f.gm().Save_Place(), Settings_File_Name);
}

TEST(Settings, AMarkIsKeptAtOnceAndSeenAfterARelaunch) {
    auto game = std::make_unique<Game_Fixture>();
    EXPECT_FALSE(game->gm().m_Settings.Flag("hint.obstacles"));
    EXPECT_FALSE(fs::exists(Settings_Path(*game))) << "nothing is written before something changes";
    game->gm().Settings_Mark("hint.obstacles");
    EXPECT_TRUE(fs::exists(Settings_Path(*game)));
    game = Relaunch(std::move(game));
    EXPECT_TRUE(game->gm().m_Settings.Flag("hint.obstacles"));
    // A second mark that was never set: the file must bring back just the mark that was made, not
    // turn on every flag.
    EXPECT_FALSE(game->gm().m_Settings.Flag("hint.second_monster"));
}

TEST(Settings, ADamagedFileGivesTheDefaultsAndLeavesTheRecord) {
    // Stands before the fixture, so that lines logged while the game starts and reads its files
    // are caught too.
    host::Log::Capture log;
    Player_Property record;
    record.Level_Max = 23;
    record.Score_Max = 4100;
    record.Sound_Switch = false;
    fs::path record_file;
    // The callback puts both files in place before the game reads them at launch; the record's
    // values all have to survive the broken settings beside it.
    Game_Fixture f(1, false, [&](const fs::path& dir) {
        const Save_Location where = Save_Location::Desktop(dir.string());
        record_file = GeneralClass::AndroidPath(where, "PlayerData.dat");
        ASSERT_TRUE(Write_Player_File(record_file, record).ok);
        // The text stops inside a value, so it is not valid JSON. The 40 before the break is
        // readable: had it been taken over, the comparison with a default Player_Settings below
        // would fail.
        std::ofstream(GeneralClass::AndroidPath(where, Settings_File_Name), std::ios::binary)
            << "{\"music_volume\": 40, \"relaxed\": tr";
    });
    EXPECT_EQ(f.gm().m_Settings, Player_Settings{});
    EXPECT_EQ(f.gm().m_PlayerProperty, record);
    EXPECT_EQ(Read_Player_File(record_file), record);
    EXPECT_FALSE(fs::exists(Backup_Path(record_file))) << "the record was not written again";
    int warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.text.find("Settings.json") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// The control of the settings screen for row `name` that passes `delta`, touched as the player does:
// through its click handlers, with the page open over the option page.
void Touch_Setting(Game_Fixture& f, std::string_view name, int delta) {
    f.gm().Option_Page(true);
    f.gm().Settings_Page(true);
    ASSERT_TRUE(f.app->Settings_Screen().page->Active_Self());
    for (const Settings_Controls::Control& c : f.app->Settings_Screen().controls)
        if (Setting_Rows[static_cast<std::size_t>(c.row)].Name == name && c.delta == delta) {
            c.node->Get<host::Button>()->Click();
            break;
        }
    f.backend.Press(host::Key::Escape); // the settings page closes, the option page stays
    f.backend.Run_Frames(1);
    EXPECT_FALSE(f.app->Settings_Screen().page->Active_Self());
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self());
    f.backend.Press(host::Key::Escape);
    f.backend.Run_Frames(1);
}

// Whether a sideways drag of `fraction` of the width, in play, moves the piece one column.
bool Drag_Moves(Game_Fixture& f, double fraction) {
    Play_Setup play(f);
    const int before = f.gm().m_Match.Pivot;
    using P = host::Touch_Phase;
    // In pixels of a 720 wide screen: 0.045 gives 32.4 and 0.030 gives 21.6, to either side of the
    // game's own step of about 29.5 (4.1 %).
    const float x = 360, dx = static_cast<float>(720 * fraction);
    f.backend.Touch(P::Began, x, 400);
    f.backend.Run_Frames(1);
    f.backend.Touch(P::Moved, x + dx, 400);
    f.backend.Run_Frames(1);
    f.backend.Touch(P::Ended, x + dx, 400);
    f.backend.Run_Frames(1);
    // Exactly one column to the right counts; no move and a move of two both give false.
    return f.gm().m_Match.Pivot == before + 1;
}

// One setting and how to reach it: `touches` presses of the control with `delta`, which is 0 for
// the on/off rows. `in_force` runs on three launches for each case, so it must set up whatever it
// needs itself.
struct Setting_Case {
    const char* name;
    int delta;
    int touches;
    // Holds in a game with the setting, fails in one without it.
    std::function<bool(Game_Fixture&)> in_force;
};

// A settings file that merely cannot be read (no permission) holds the stars won and the hints seen:
// the game plays on the defaults, and a hint shown, a setting changed or a star won writes nothing over
// it in that run.
TEST(Settings, AFileThatCannotBeReadIsNotWrittenOver) {
    Player_Settings won;
    won.Keep_Stars(4, 3);
    won.Set_Flag("hint.obstacles");
    const std::string kept = Settings_To_Json(won);
    // The game runs as a user who cannot read the file (its own data directory, the file's mode none).
    const int played = Run_Unprivileged({}, [&] {
        fs::path file;
        Game_Fixture f(1, false, [&](const fs::path& dir) {
            file = GeneralClass::AndroidPath(Save_Location::Desktop(dir.string()), Settings_File_Name);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << kept;
            fs::permissions(file, fs::perms::none);
        });
        if (!(f.gm().m_Settings == Player_Settings{})) return 1;
        f.gm().Settings_Mark("hint.second_monster");
        f.gm().Setting_Change("Relaxed", 0);
        if (!f.gm().m_Settings.Relaxed) return 2; // in force for this run all the same
        fs::permissions(file, fs::perms::owner_read);
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}) == kept ? 0 : 3;
    });
    EXPECT_EQ(played, 0);
}

TEST(Settings, EachSettingIsInForceAtOnceAndAfterARelaunch) {
    int buzzes = 0;
    const std::vector<Setting_Case> cases = {
        {"Music", -1, 3,
         [](Game_Fixture& f) {
             return std::fabs(f.engine.Audio().Bus_Volume(host::Bus::Music) - 0.7f) < 1e-6f &&
                    f.engine.Audio().Bus_Volume(host::Bus::Effects) == 1.0f;
         }},
        {"Effects", -1, 10,
         [](Game_Fixture& f) {
             return f.engine.Audio().Bus_Volume(host::Bus::Effects) == 0.0f &&
                    f.engine.Audio().Bus_Volume(host::Bus::Music) == 1.0f;
         }},
        // A drag of 4.5 % of the width moves the piece one column at the game's own step (4.1 %), not at
        // the longer step.
        {"Drag", +1, 1, [](Game_Fixture& f) { return !Drag_Moves(f, 0.045); }},
        {"Drag", -1, 2, [](Game_Fixture& f) { return Drag_Moves(f, 0.030); }},
        {"Relaxed", 0, 1,
         [](Game_Fixture& f) {
             f.gm().Stage_Prepare(0, GM_ControlCenter::Stage_Monsters::Fresh);
             return f.gm().m_Match.Drop_Limit ==
                    2.0f * static_cast<float>(f.gm().m_Stage_Property.Limit_ControlTime);
         }},
        {"Left_Handed", 0, 1,
         [](Game_Fixture& f) {
             Play_Setup play(f);
             f.backend.Run_Frames(1);
             const GM_ControlCenter& gm = f.gm();
             return gm.m_UI->Ingame->Option_Button->local_position.x < 0 &&
                    gm.m_Board.Block_Next[0].Block_GameObject->World_Position().x > 200 &&
                    gm.m_UI->Ingame->Owner().Find("Next_Frame")->local_position.x > 200;
         }},
        {"Vibration", 0, 1,
         [&buzzes](Game_Fixture& f) {
             buzzes = 0;
             f.engine.Services().vibrate = [&buzzes](int ms) { buzzes += ms > 0; };
             Play_Setup play(f);
             play.Board(Grid_From_Text<Rules::Board>({".CC...."}));
             play.Piece(Piece_From_Text({"C . .", ". . .", ". . ."}), 0);
             f.gm().Block_Move("Down");
             play.Settle();
             return buzzes == 1;
         }},
        // Usage data off: the event of the opened leaderboard is recorded nowhere.
        {"Usage_Data", 0, 1,
         [](Game_Fixture& f) {
             struct Recorder : Analytics_Service {
                 int events = 0;
                 bool Is_Enabled() const override { return true; }
                 void Track_Event(const std::string&, int) override { ++events; }
             } recorder;
             Local_Games_Service games(f.dir.Path());
             games.Initialize();
             f.gm().m_GamesService = &games;
             f.gm().m_Analytics = &recorder;
             f.gm().Google_Login();
             f.backend.Run_Frames(1); // the sign-in's answer
             f.gm().Google_ShowToGoogleBoard("LeaderBoard");
             f.gm().m_GamesService = nullptr;
             f.gm().m_Analytics = nullptr;
             return recorder.events == 0;
         }},
        {"Large_Text", 0, 1,
         [](Game_Fixture& f) {
             host::Label& stage = *f.gm().m_UI->Ingame->Stage_Level;
             return f.engine.Text_Scale() > 1.1f &&
                    stage.Drawn_Size(f.engine.Text()) > 1.1f * static_cast<float>(stage.font_size);
         }},
    };
    for (const Setting_Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.delta));
        {
            Game_Fixture plain;
            EXPECT_FALSE(c.in_force(plain)) << "the default is the game as it was";
        }
        auto game = std::make_unique<Game_Fixture>();
        for (int i = 0; i < c.touches; ++i)
            Touch_Setting(*game, c.name, c.delta);
        EXPECT_TRUE(c.in_force(*game)) << "at once";
        game = Relaunch(std::move(game));
        EXPECT_TRUE(c.in_force(*game)) << "after a relaunch";
    }
}

TEST(Settings, TheScreenShowsEachValueAndTheSoundSwitchStillSilencesBoth) {
    Game_Fixture f;
    Touch_Setting(f, "Music", -1);
    Touch_Setting(f, "Drag", +1);
    Touch_Setting(f, "Relaxed", 0);
    f.gm().Option_Page(true);
    f.gm().Settings_Page(true);
    const auto* view = f.app->Settings_Screen().page->Get<Controller_Settings>();
    const char* shown[] = {"90%", "100%", "Long", "On", "Off", "Off", "Off", "On"};
    for (std::size_t i = 0; i < Setting_Rows.size(); ++i)
        EXPECT_EQ(view->Values[i]->text, shown[i]) << Setting_Rows[i].Name;
    f.gm().Sound_Switch(GM_ControlCenter::Sound_Change::Toggle);
    EXPECT_EQ(f.engine.Audio().Master_Volume(), 0.0f);
    EXPECT_FLOAT_EQ(f.engine.Audio().Bus_Volume(host::Bus::Music), 0.9f) << "the volumes are kept for later";
}

} // namespace
