#pragma once
// The whole game on an engine: the data and the templates, the services, the scene, the controller with
// its sound player, and the wiring of every control to the controller's operations. The program, the
// tests and the tools build one of these on the backend of their choice.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/Scene.h"
#include "app/Server_Ranking.h"
#include "app/Service_Screens.h"
#include "app/Settings_Screen.h"
#include "data/GM_DataLoad.h"
#include "services/Service_Config.h"

namespace host {
class Engine;
} // namespace host
class GM_ControlCenter;
class File_Writer;
class Local_Games_Service;
class Local_Analytics;
class Server_Games_Service;
class Server_Analytics;

struct Game_Options {
    std::filesystem::path data_dir;    // the save file, the services' files, the sound cache
    bool analytics = true;             // false: no analytics event is written (--no-analytics)
    bool services = true;              // false: no games service and no analytics at all (tests)
    std::filesystem::path sound_cache; // where rendered sounds are kept; the data directory when empty
    int test_stage = -1;               // from 0: new games start there and nothing is saved (-1: off)
    bool replays = false;              // each stage's replay kept in replays/ under data_dir (the game)
    // False: the sounds are never loaded and stay silent (the bot, the scenario runner: nobody hears
    // them). Else they are loaded after the first frame (platform/audio/Sound_Loader.h).
    bool sounds = true;
    bool keep_match = true; // the match in progress is kept for resuming (false: tools, the bot)
    // False: a player who reads no first-time hint, so the drop timer never waits for one (the bot).
    bool reads_hints = true;
    // True: the saves are written at the start of the next frame on the game's own thread instead of on
    // the writer's thread (the tools whose frames run faster than a clock: what waits for a write then
    // waits the same number of frames whatever the disk and the machine's load).
    bool writes_in_frames = false;
    // The games server to play against (--server); "" takes the deployment's (config/services.json's
    // "server"), and with none there the games service is the local one. `server_name`: the player's name
    // there (--name). `spare_runs` false: every run has the game's own seed from `run_seed` (the bot).
    std::string server{};
    std::string server_name{};
    bool spare_runs = true;
    std::function<std::uint64_t()> run_seed{};
};

class Game_App {
public:
    // Builds everything; the controller is created (tables loaded) but starts with the first frame.
    // Throws on a bad table, a bad setting or missing art data, with a message naming what is wrong.
    Game_App(host::Engine& engine, Game_Options options);
    ~Game_App();
    Game_App(const Game_App&) = delete;
    Game_App& operator=(const Game_App&) = delete;

    GM_ControlCenter& Controller() { return *m_Controller; }
    const Scene_Refs& Scene() const { return m_Scene; }
    GM_DataLoad& Data() { return m_Data; }
    // The local games service and analytics; none while the game plays against a server.
    Local_Games_Service* Games() { return m_Games.get(); }
    Local_Analytics* Analytics() { return m_Analytics.get(); }
    // The games server's client; none without a server.
    Server_Games_Service* Server() { return m_Server.get(); }
    const Server_Ranking& Server_Ranking_Screen() const { return m_Server_Ranking; }
    const Service_Screens& Service_Screens_Of() const { return m_Service_Screens; }
    const Settings_Controls& Settings_Screen() const { return m_Settings_Screen; }

private:
    void Wire_Controls();
    void Make_Services(const Game_Options& options, File_Writer& writer);

    host::Engine& m_Engine;
    GM_DataLoad m_Data;
    Service_Config m_Config;
    std::unique_ptr<Local_Games_Service> m_Games;
    std::unique_ptr<Local_Analytics> m_Analytics;
    std::unique_ptr<Server_Games_Service> m_Server;
    std::unique_ptr<Server_Analytics> m_Server_Analytics;
    Scene_Refs m_Scene;
    Service_Screens m_Service_Screens;
    Server_Ranking m_Server_Ranking;             // built when there is a server
    std::pair<std::string, bool> m_Ranking_Note; // its status line as last shown, and whether offline
    Settings_Controls m_Settings_Screen;
    GM_ControlCenter* m_Controller = nullptr;
};

// Registers the templates, the skeletons and the sounds of the game with the engine's resources; the
// sounds' samples are loaded after the first frame when `load_sounds` is set.
void Register_Game_Resources(host::Engine& engine, const std::filesystem::path& sound_cache,
                             bool load_sounds);
