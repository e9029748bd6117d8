#include "app/Game_App.h"

#include <optional>

#include "app/Templates.h"
#include "game/GM_ControlCenter.h"
#include "persist/Save_Location.h"
#include "platform/Engine.h"
#include "platform/Start_Trace.h"
#include "platform/anim/Skeleton.h"
#include "platform/audio/Audio_Player.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Tween.h"
#include "services/Local_Services.h"
#include "services/Server_Games_Service.h"
#include "views/GM_Sound.h"

using host::Value_Type;

namespace {

// One click handler: target, operation, and its parameters by position.
void On_Click(host::Node* control, host::Component& target, const std::string& method,
              host::Args params = {}) {
    // The node has to exist and carry a Button. Handlers are appended, so wiring a control twice
    // makes one click act twice.
    auto* button = control->Get<host::Button>();
    // The operation is named by a string, so renaming a method on the target is not caught by the
    // compiler; the names in Wire_Controls must be changed along with it.
    host::Click_Handler h(&target, method);
    for (const host::Value& v : params)
        h.params.push_back({v, Value_Type::None});
    button->on_click.push_back(std::move(h));
}

} // namespace

// Each step first looks for what it would add, so a second call on the same engine adds just what
// is absent. `load_sounds` therefore counts only in the call that creates the loader.
void Register_Game_Resources(host::Engine& engine, const std::filesystem::path& sound_cache,
                             bool load_sounds) {
    host::Resources& r = engine.Assets();
    if (!r.Has_Template("Block/Cell")) Register_Block_Templates(r);
    if (!r.Has_Template("Effect/Effect")) Register_Effect_Template(r, engine.Audio());
    if (!r.Has_Template("Text/Text")) Register_Text_Template(r);
    host::Start_Trace("templates registered");
    if (!r.Get_Object<host::Skeleton_Data>("Anim/Block")) host::Load_Skeletons(r, r.Asset_Root());
    host::Start_Trace("skeletons loaded");
    if (!r.Get_Object<host::Sound_Loader>("Audio/Loader")) {
        auto loader = std::make_shared<host::Sound_Loader>(r, r.Asset_Root(), sound_cache);
        // Has to stand before the registration, which moves `loader` away.
        if (load_sounds) loader->Start_After_First_Frame(engine);
        r.Register_Object<host::Sound_Loader>("Audio/Loader", std::move(loader));
    }
    host::Start_Trace("sound scores read");
}

Game_App::Game_App(host::Engine& engine, Game_Options options) : m_Engine(engine) {
    Register_Game_Resources(engine, options.sound_cache.empty() ? options.data_dir : options.sound_cache,
                            options.sounds);
    m_Scene = Build_Scene(engine);
    m_Service_Screens = Build_Service_Screens(m_Scene.ui->Owner());
    m_Settings_Screen = Build_Settings_Screen(m_Scene.ui->Owner(), *m_Scene.ui->Option_Page->Find("Panel"));
    host::Start_Trace("scene built");

    host::Node& node = *m_Scene.controller;
    // The controller's sound player.
    auto& sound = node.Add<GM_Sound>();
    sound.m_Audio_BG_Player = &node.Create_Child("Music").Add<host::Audio_Player>(engine.Audio());
    sound.m_Audio_BG_Player->bus = host::Bus::Music;
    sound.m_Audio_Effect_Player = &node.Create_Child("Effect_Sound").Add<host::Audio_Player>(engine.Audio());
    for (const char* name : {"Audio/Music_0", "Audio/Music_1", "Audio/Music_2"})
        sound.m_AudioList_BG.push_back(engine.Assets().Get_Object<host::Clip>(name));
    for (const char* name : {"Audio/Jingle_Win", "Audio/Jingle_Lose"})
        sound.m_AudioList_Jingle.push_back(engine.Assets().Get_Object<host::Clip>(name));
    sound.m_AudioList_Effect.push_back(engine.Assets().Get_Object<host::Clip>("Audio/Effect_0"));
    sound.m_Audio_Warning_Player =
        &node.Create_Child("Warning_Sound").Add<host::Audio_Player>(engine.Audio());
    sound.m_Warning_Clip = engine.Assets().Get_Object<host::Clip>("Audio/Warning_Tick");

    // Creating the controller loads the tables (its creation entry); the scene references, the settings
    // and the services are in place before its start entry runs on the first frame.
    m_Controller =
        &node.Add<GM_ControlCenter>(engine, m_Data, Save_Location::Desktop(options.data_dir.string()));
    GM_ControlCenter& gm = *m_Controller;
    if (options.writes_in_frames) gm.Writer().Set_Mode(File_Writer::Mode::Inline);
    host::Start_Trace("controller made (tables loaded)");
    // The deployment's settings come after the tables, so that a broken table is what a player hears of
    // first; both stop the game with the file and what is wrong in it.
    m_Config = Service_Config::Load(Service_Config::Default_File(engine.Assets().Asset_Root()));
    if (options.services) Make_Services(options, gm.Writer());

    gm.m_UICamera = m_Scene.camera;
    gm.m_Sound = &sound;
    gm.m_UI = m_Scene.ui;
    gm.m_PoolManager = m_Scene.pools;
    gm.m_GamesService = m_Server ? static_cast<Games_Service*>(m_Server.get()) : m_Games.get();
    gm.m_Analytics =
        m_Server_Analytics ? static_cast<Analytics_Service*>(m_Server_Analytics.get()) : m_Analytics.get();
    gm.m_GamesIds = m_Config.ids;
    gm.m_AnalyticsTokens = m_Config.events;
    gm.m_InfoAddress = m_Config.info_address;
    gm.Match_Keep = options.keep_match;
    gm.Hint_Reading = options.reads_hints;
    if (options.test_stage >= 0) {
        gm.Release_Version_Game = false;
        gm.test_Stage = options.test_stage;
    }
    if (m_Server) {
        gm.InitiatePlayGames();
        m_Server_Ranking = Build_Server_Ranking(m_Scene.ui->Owner());
        host::Weak<GM_ControlCenter> weak(&gm);
        m_Server->show = [this, weak](Server_Games_Service::Screen screen,
                                      const Server_Games_Service::View& view) {
            GM_ControlCenter* c = weak.Get();
            if (!c) return;
            const bool board = screen == Server_Games_Service::Screen::Leaderboard;
            host::Node* node = board ? m_Server_Ranking.screen : m_Service_Screens.achievements;
            // An answer for a screen the player has closed since waits for the next opening.
            if (view.refresh && !node->Active_Self()) return;
            const bool offline = view.freshness == Server_Games_Service::Freshness::Offline;
            if (board) {
                m_Ranking_Note = {view.note, offline};
                m_Server_Ranking.Fill(view.copy, view.note, offline);
            } else {
                m_Service_Screens.Fill_Achievements(view.copy.achievements, view.note, offline);
            }
            if (view.refresh) return;
            node->Set_Active(true);
            c->BackSpace(node);
        };
    }
    if (m_Games) {
        gm.InitiatePlayGames();
        // The service's screens are the game's own: filled from its file, opened on the back stack.
        host::Weak<GM_ControlCenter> weak(&gm);
        m_Games->show = [this, weak](Local_Games_Service::Screen screen) {
            GM_ControlCenter* c = weak.Get();
            if (!c) return;
            host::Node* node = nullptr;
            if (screen == Local_Games_Service::Screen::Leaderboard) {
                m_Service_Screens.Fill_Leaderboard(m_Games->State(), m_Config.ids);
                node = m_Service_Screens.leaderboard;
            } else {
                m_Service_Screens.Fill_Achievements(m_Games->State(), m_Config.ids);
                node = m_Service_Screens.achievements;
            }
            node->Set_Active(true);
            c->BackSpace(node);
        };
    }
    {
        host::Weak<GM_ControlCenter> weak(&gm);
        engine.Services().frame_text = [weak] { return weak ? weak->FrameCheck() : std::string(); };
        // Closing the window keeps what the player changed since the last save (the sound setting): the
        // save writes before the program ends; when it fails the window stays and the player is asked.
        engine.Services().on_close = [weak] { return !weak || weak->Close_Window(); };
        // At rest: the lobby or the option page (and the panels over them) with nothing moving but idle
        // loops; the lesson's pages move, and so do the stage's banner, the lobby's fade and a toast while
        // they play (a fade left when its screen was hidden counts as playing no more).
        engine.Services().at_rest = [weak, ui = m_Scene.ui] {
            const GM_ControlCenter* c = weak.Get();
            return c && c->m_Match.State == GM_ControlCenter::GameState::Game_Pause &&
                   !ui->Ingame->Tutorial->Active_Self() && !ui->Toast->Active_Self() &&
                   !ui->Start->Owner().Active_Self() &&
                   !(ui->Lobby->Owner().Active_Self() && ui->Lobby->Lobby_Title_Tween->Playing());
        };
        // The option page's shade covers the paused game or the lobby: what idles under it holds still
        // on the screen until the page closes, so that a resting page draws a frame only when the page
        // itself changes (a tap on it).
        engine.Services().rest_cover = [ui = m_Scene.ui]() -> std::optional<int> {
            if (ui->Option_Page->Active_Self()) return Layer::Option;
            return std::nullopt;
        };
    }
    if (options.replays) gm.Replay_Keep_Files();
    Wire_Controls();
    host::Start_Trace("services and controls");
}

Game_App::~Game_App() {
    m_Engine.Services().frame_text = {};
    m_Engine.Services().on_close = {};
    m_Engine.Services().at_rest = {};
    m_Engine.Services().rest_cover = {};
    if (m_Games) m_Games->show = {};
    if (m_Server) m_Server->show = {};
}

void Game_App::Make_Services(const Game_Options& options, File_Writer& writer) {
    const bool analytics = options.analytics && m_Config.analytics_enabled;
    const std::string server = options.server.empty() ? m_Config.server : options.server;
    if (server.empty()) {
        m_Games = std::make_unique<Local_Games_Service>(options.data_dir);
        m_Games->Use_Writer(&writer); // its saves go off the frame with the record's, in order
        m_Analytics = std::make_unique<Local_Analytics>(options.data_dir, m_Config.events, analytics);
        return;
    }
    Server_Options so;
    so.server = server;
    so.data_dir = options.data_dir;
    so.name = options.server_name;
    so.spare_runs = options.spare_runs;
    so.seed = options.run_seed;
    m_Server = std::make_unique<Server_Games_Service>(std::move(so));
    m_Server->Use_Writer(&writer);
    m_Server_Analytics = std::make_unique<Server_Analytics>(
        std::make_unique<Local_Analytics>(options.data_dir, m_Config.events, analytics), *m_Server);
}

void Game_App::Wire_Controls() {
    GM_ControlCenter& gm = *m_Controller;
    const Scene_Refs& s = m_Scene;
    Controller_Lobby& lobby = *s.ui->Lobby;
    On_Click(lobby.Game_Option_Button, gm, "Option_Page", {true});
    On_Click(s.lobby.sound, gm, "Sound_Switch", {true});
    On_Click(s.lobby.record_sound, gm, "Sound_Switch", {true});
    On_Click(s.lobby.record, gm, "Show_Record", {true});
    On_Click(s.lobby.record_close, gm, "Show_Record", {false});
    On_Click(lobby.Copy_Replay_Button, gm, "Copy_Last_Replay");
    On_Click(s.lobby.sign_in, gm, "Google_Login");
    On_Click(s.lobby.leaderboard, gm, "Google_ShowToGoogleBoard", {std::string("LeaderBoard")});
    On_Click(s.lobby.achievements, gm, "Google_ShowToGoogleBoard", {std::string("Achievement")});
    On_Click(s.lobby.sign_out, gm, "Google_LogOut");

    // Once a further stage is reached, a new game asks first (it says that the furthest stage stays).
    On_Click(lobby.Game_Start_Button, gm, "Ask_Confirm", {std::string("GameStart")});
    On_Click(lobby.Game_Continue_Button, gm, "Select_RewardAD", {std::string("Continue")});

    On_Click(s.ui->Ingame->Option_Button, gm, "Option_Page", {true});

    Controller_Result& result = *s.ui->Result;
    On_Click(result.Clear, gm, "Game_Stage_Next");
    On_Click(result.Fail, gm, "Ask_Confirm", {std::string("Back_Stage_Result")});
    On_Click(result.Fail_Retry_Button, gm, "Select_RewardAD", {std::string("ReStart")});
    On_Click(result.Fail_Continue_Button, gm, "Select_RewardAD", {std::string("Retry_Continue")});

    On_Click(s.option.back_stage, gm, "Ask_Confirm", {std::string("Back_Stage_Option")});
    On_Click(s.option.lobby, gm, "Back_Lobby");
    On_Click(s.ui->Confirm->Yes, gm, "Confirm_Answer", {true});
    On_Click(s.ui->Confirm->No, gm, "Confirm_Answer", {false});
    On_Click(s.option.sound, gm, "Sound_Switch", {true});
    On_Click(s.option.quit, gm, "GameQuit");
    On_Click(s.option.terms, gm, "Open_Info", {std::string("Service")});
    On_Click(s.option.privacy, gm, "Open_Info", {std::string("Private")});
    // The page is closed as the back key closes it: that also gives play back.
    On_Click(s.option.close, gm, "BackSpace", {static_cast<host::Node*>(nullptr)});

    On_Click(m_Settings_Screen.open, gm, "Settings_Page", {true});
    On_Click(m_Settings_Screen.close, gm, "BackSpace", {static_cast<host::Node*>(nullptr)});
    On_Click(m_Settings_Screen.delete_account, gm, "Ask_Confirm", {std::string("Delete_Account")});
    On_Click(m_Settings_Screen.rename, gm, "Name_Change");
    for (const Settings_Controls::Control& c : m_Settings_Screen.controls)
        On_Click(c.node, gm, "Setting_Change",
                 {std::string(Setting_Rows[static_cast<std::size_t>(c.row)].Name), c.delta});
    On_Click(m_Service_Screens.leaderboard_close, gm, "BackSpace", {static_cast<host::Node*>(nullptr)});
    On_Click(m_Service_Screens.achievements_close, gm, "BackSpace", {static_cast<host::Node*>(nullptr)});
    if (m_Server_Ranking.close) {
        On_Click(m_Server_Ranking.close, gm, "BackSpace", {static_cast<host::Node*>(nullptr)});
        // The week's board and back: the screen again from the copy it shows, with its status.
        auto& to_week = *m_Server_Ranking.board_switch->Get<Ranking_Switch>();
        to_week.on_switch = [this] {
            m_Server_Ranking.weekly = !m_Server_Ranking.weekly;
            m_Server_Ranking.Fill(m_Server->Copy(), m_Ranking_Note.first, m_Ranking_Note.second);
        };
        On_Click(m_Server_Ranking.board_switch, to_week, "Switch_Board");
    }

    On_Click(s.tutorial.close, gm, "Show_Tutorial", {false, 0});
    On_Click(s.tutorial.skip, gm, "Show_Tutorial", {false, 0});
    On_Click(s.option.how_to_play, gm, "Show_Tutorial", {true, 0});
    On_Click(s.tutorial.yes, gm, "Lesson_Answer", {true});
    On_Click(s.tutorial.no, gm, "Lesson_Answer", {false});
    for (std::size_t k = 0; k < s.tutorial.monsters.size(); ++k)
        On_Click(s.tutorial.monsters[k], gm, "Lesson_Aim", {static_cast<int>(k)});
}
