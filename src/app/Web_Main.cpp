// shapefall in the browser: the page's program.
//
// main() makes the engine and the window's backend (a page without WebGL stops here, with a sentence),
// then asks for the data directory from the page's storage; the game is built once the files are there,
// and the frame loop starts. main() returns at once; the page calls back on every animation frame.
//
// The page served by shapefall-server plays against it: the page's origin is the games server (asked
// while the code downloads, web/server_probe.js); offline, the origin it played against before.
//
// The page's address may carry ?bot=1: the game's own bot plays, a move every few tenths of a second, from
// the lobby through the stages; ?stage=N starts new games at stage N without saving (the desktop's
// --test-stage). The page's test hook, Module.shapefall_state(), reads the scenario
// runner's report of the game being played.
#include <algorithm>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <exception>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Game_App.h"
#include "app/Scenario.h"
#include "app/bot/Bot_Player.h"
#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "game/bot/Planner.h"
#include "platform/Engine.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/backend/web/Web_Backend.h"
#include "platform/backend/web/Web_Storage.h"
#include "platform/render/Atlas.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"
#include "services/Server_State.h"
#include "views/GM_UI.h"

// JavaScript of the page, which the formatter must leave alone.
// clang-format off
EM_JS(void, web_fail, (const char* message), {
    var text = UTF8ToString(message);
    if (Module.showError)
        Module.showError(text);
    else
        console.error(text);
});

// A step of the start, for the start-up benchmark (a performance mark of the page).
EM_JS(void, web_mark, (const char* step), {
    if (Module.mark) Module.mark(UTF8ToString(step));
});

EM_JS(int, web_frame_limit, (), {
    try { return Math.max(0, parseInt(new URLSearchParams(location.search).get("frames") || "0", 10) || 0); }
    catch (e) { return 0; }
});

// ?stage=N: new games start at stage N and nothing is saved, as the desktop's --test-stage (0: off).
EM_JS(int, web_test_stage, (), {
    try { return Math.max(0, parseInt(new URLSearchParams(location.search).get("stage") || "0", 10) || 0); }
    catch (e) { return 0; }
});

// The probe of web/server_probe.js: calls web_server_known(1 found, 0 none, -1 unreachable) with the
// page's origin, at once when it has its answer, else when it comes.
EM_JS(void, web_server_wait, (), {
    var probe = Module.shapefallServer;
    var tell = function() {
        var p = allocateUTF8(probe ? probe.origin : "");
        _web_server_known(!probe || probe.state === "none" ? 0 : probe.state === "found" ? 1 : -1, p);
        _free(p);
    };
    if (!probe || probe.state !== null) tell();
    else probe.waiting.push(tell);
});

EM_JS(int, web_bot_wanted, (), {
    try {
        return new URLSearchParams(location.search).get("bot") === "1" ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace {

constexpr const char* Data_Dir = "/save";
constexpr const char* No_Storage_Notice =
    "This browser keeps no storage here (a private window?):\nyou can play, but progress will not be kept.";
constexpr const char* Lost_Storage_Notice =
    "The browser refused to keep the last save (is its\nstorage full?): progress may not be kept.";

// The bot of ?bot=1: a step of its plan (aim, turn, step, drop) every Bot_Step seconds of game time, and
// the result screens answered as a player would (next stage on a win, a retry on a loss).
class Page_Bot {
public:
    void Step(GM_ControlCenter& gm, host::Engine& engine) {
        // The game starts in its first frame; the bot looks from the second on.
        if (engine.Frame_Count() < 2 || engine.Time() < m_Next) return;
        m_Next = engine.Time() + Bot_Step;
        using State = GM_ControlCenter::GameState;
        const GM_UI& ui = *gm.m_UI;
        if (ui.Option_Page->Active_Self()) return;
        if (gm.m_GameMode == GM_ControlCenter::GameMode::Game_Menu) {
            gm.GameStart();
            return;
        }
        if (ui.Ingame->Tutorial->Active_Self()) {
            gm.Show_Tutorial(GM_ControlCenter::Panel_Change::Close, 0);
            return;
        }
        if (gm.m_Match.State == State::Game_Result_Win && ui.Result->Owner().Active_Self()) {
            gm.Game_Stage_Next();
            m_Plan.reset();
            return;
        }
        if (gm.m_Match.State == State::Game_Result_Lose && ui.Result->Owner().Active_Self()) {
            gm.Select_RewardAD("ReStart");
            m_Plan.reset();
            return;
        }
        if (gm.m_Match.State != State::Game_Playing_BlockSelect || ui.Start->Owner().Active_Self()) {
            m_Plan.reset();
            return;
        }
        if (!m_Plan) {
            m_Plan = Bot::Choose(Bot::Read_Situation(gm), Bot::Weights{});
            m_Turned = 0;
        }
        if (m_Plan->Target != gm.m_Match.Target) {
            gm.Change_Tile_Pivot(m_Plan->Target);
        } else if (m_Turned < m_Plan->Turns) {
            gm.Block_Move(Rules::Command::Rotation);
            ++m_Turned;
        } else if (gm.m_Match.Pivot != m_Plan->Pivot) {
            const int before = gm.m_Match.Pivot;
            gm.Block_Move(m_Plan->Pivot < before ? Rules::Command::Left : Rules::Command::Right);
            if (gm.m_Match.Pivot == before) m_Plan.reset(); // refused: plan again
        } else {
            gm.Block_Move(Rules::Command::Down);
            m_Plan.reset();
        }
    }

private:
    static constexpr double Bot_Step = 0.25;
    double m_Next = 0;
    std::optional<Bot::Plan> m_Plan;
    int m_Turned = 0;
};

struct Page {
    std::unique_ptr<host::Engine> engine;
    std::unique_ptr<host::web::Web_Backend> backend;
    std::unique_ptr<Game_App> game;
    std::unique_ptr<Live_Report> report;
    std::unique_ptr<Page_Bot> bot;
    std::string state;                        // the last report handed to the page
    std::vector<std::string> pending_notices; // for the lobby's notice panel once the game has started
    std::optional<bool> storage_ok;           // the storage's answer, when it has come
    std::optional<std::string> server;        // the probe's: the games server ("" none), when it has come
};

Page& The_Page() {
    static Page page;
    return page;
}

// The sentence joins what the lobby's notice panel says (a damaged save, told at the start), once.
void Show_Notice(GM_ControlCenter& gm, const std::string& text) {
    host::Label* notice = gm.m_UI->Lobby->Notice;
    if (!notice) return;
    host::Node& box = *notice->Owner().Parent();
    const bool shown = box.Active_Self() && !notice->text.empty();
    if (shown && notice->text.find(text) != std::string::npos) return;
    notice->text = shown ? notice->text + "\n\n" + text : text;
    box.Set_Active(true);
    gm.Lobby_Notice_Fit();
}

void Start_Game(bool storage_ok, const std::string& server) {
    Page& page = The_Page();
    web_mark("storage");
    try {
        Game_Options options;
        options.data_dir = Data_Dir;
        options.server = server;
        // The rendered sounds are the sound worker's to keep (Web_Sounds.h). Earlier builds kept them with
        // the saves, ten megabytes that every start would load from storage again: they go.
        std::error_code ec;
        std::filesystem::remove_all(std::string(Data_Dir) + "/sound-cache", ec);
        // Each stage's replay beside the record, written back with it (there is no clipboard to copy
        // its place to: the record panel does not offer it).
        options.replays = true;
        if (const int stage = web_test_stage(); stage > 0) options.test_stage = stage - 1;
        page.game = std::make_unique<Game_App>(*page.engine, options);
        web_mark("game");
    } catch (const std::exception& e) {
        // A table, a setting or a save the game cannot use: the player reads what is wrong.
        web_fail((std::string("The game cannot start: ") + e.what()).c_str());
        return;
    }
    GM_ControlCenter& gm = page.game->Controller();
    // The lobby's notice of the start (a damaged save) is filled at the game's start, in the first frame:
    // the word about the storage joins it after that.
    if (!storage_ok) page.pending_notices.push_back(No_Storage_Notice);
    host::web::Web_Storage::On_Failure([] { The_Page().pending_notices.push_back(Lost_Storage_Notice); });
    page.report = std::make_unique<Live_Report>(gm, *page.engine);
    if (web_bot_wanted()) page.bot = std::make_unique<Page_Bot>();
    page.backend->before_frame = [] {
        Page& p = The_Page();
        if (!p.pending_notices.empty() && p.game && p.engine->Frame_Count() >= 1) {
            for (const std::string& text : p.pending_notices)
                Show_Notice(p.game->Controller(), text);
            p.pending_notices.clear();
        }
        if (p.bot && p.game) p.bot->Step(p.game->Controller(), *p.engine);
    };
    // The writes a frame asked for are made at its end, and with them the write-back to the storage:
    // in the same task as the frame, not in the next one.
    page.backend->after_frame = [] {
        Page& p = The_Page();
        if (p.game) p.game->Controller().Writer().Deliver();
    };
    page.backend->on_hide = [] {
        // What the player changed since the last save is kept, and everything goes back to storage, in
        // the page's own event: a page being closed runs no frame and no later task.
        host::Engine& e = *The_Page().engine;
        if (e.Services().on_close) e.Services().on_close();
        host::web::Web_Storage::Write_Back();
    };
    // Save and Quit says the game is saved once the storage holds it (with no storage, the lobby has said
    // that progress is not kept).
    if (storage_ok)
        page.engine->Services().keep_written = [](std::function<void(bool)> done) {
            host::web::Web_Storage::Flush(std::move(done));
        };
    page.backend->Stop_After(web_frame_limit());
    page.backend->Start();
}

// The first shown node called `name` (any name for "*") that has a button, depth first.
host::Node* Find_Shown_Button(host::Node& node, const std::string& name) {
    if (!node.Active_Self()) return nullptr;
    if ((name == "*" || node.Name() == name) && node.Get<host::Button>()) return &node;
    for (const auto& child : node.Children())
        if (host::Node* found = Find_Shown_Button(*child, name)) return found;
    return nullptr;
}

// The first shown node called `name`, depth first.
host::Node* Find_Shown(host::Node& node, const std::string& name) {
    if (!node.Active_Self()) return nullptr;
    if (node.Name() == name) return &node;
    for (const auto& child : node.Children())
        if (host::Node* found = Find_Shown(*child, name)) return found;
    return nullptr;
}

// The first node called `name`, shown or not, depth first.
host::Node* Find_Named(host::Node& node, const std::string& name) {
    if (node.Name() == name) return &node;
    for (const auto& child : node.Children())
        if (host::Node* found = Find_Named(*child, name)) return found;
    return nullptr;
}

// "Button", or "Parent/Button": the button within the first shown node called Parent.
host::Node* Find_Button_Path(host::Node& root, const std::string& path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) return Find_Shown_Button(root, path);
    host::Node* parent = Find_Shown(root, path.substr(0, slash));
    return parent ? Find_Shown_Button(*parent, path.substr(slash + 1)) : nullptr;
}

} // namespace

extern "C" {
// Where a finger would tap the shown button called `name` ("Button", "Parent/Button" or "Parent/*"): "x y"
// in CSS pixels of the canvas, or "" when no such button is shown (for the browser test, which taps what
// a player sees).
EMSCRIPTEN_KEEPALIVE const char* shapefall_locate(const char* name) {
    Page& page = The_Page();
    page.state.clear();
    if (!page.game) return page.state.c_str();
    host::Node* node = Find_Button_Path(page.engine->Scene(), name);
    const host::Ui_Camera* camera = page.engine->Scene().Get_In_Children<host::Ui_Camera>();
    if (!node || !camera) return page.state.c_str();
    const host::Vec3 screen = camera->World_To_Screen(node->World_Position());
    double x = 0, y = 0;
    page.backend->Screen_To_Css(screen.x, screen.y, x, y);
    page.state = std::to_string(x) + " " + std::to_string(y);
    return page.state.c_str();
}

// Whether a node called `name` is on the screen (it and every parent shown).
EMSCRIPTEN_KEEPALIVE int shapefall_shown(const char* name) {
    Page& page = The_Page();
    return page.game && Find_Shown(page.engine->Scene(), name) ? 1 : 0;
}

// The lobby's notice panel: its text while it is open (it shows whenever the lobby does), else "".
EMSCRIPTEN_KEEPALIVE const char* shapefall_notice() {
    Page& page = The_Page();
    page.state.clear();
    if (!page.game) return page.state.c_str();
    const host::Label* notice = page.game->Controller().m_UI->Lobby->Notice;
    if (notice && notice->Owner().Parent()->Active_Self()) page.state = notice->text;
    return page.state.c_str();
}

// The text of the label at `path`: the first node (shown or not) called by the path's first name, then
// the rest of the path below it ("Offer/Text", "Settings_Page/Panel/Drag/Value"); "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* shapefall_text(const char* path) {
    Page& page = The_Page();
    page.state.clear();
    if (!page.game) return page.state.c_str();
    const std::string p = path;
    const std::size_t slash = p.find('/');
    host::Node* node = Find_Named(page.engine->Scene(), p.substr(0, slash));
    if (node && slash != std::string::npos) node = node->Find(p.substr(slash + 1));
    if (const host::Label* label = node ? node->Get<host::Label>() : nullptr) page.state = label->text;
    return page.state.c_str();
}

// The scenario runner's report of the game on the page, as JSON ("{}" before the game has started).
EMSCRIPTEN_KEEPALIVE const char* shapefall_state_json() {
    Page& page = The_Page();
    page.state = page.report ? page.report->Json() : "{}";
    return page.state.c_str();
}
// The bytes the game has allocated (the heap in use, not the memory reserved for it).
EMSCRIPTEN_KEEPALIVE double shapefall_heap_bytes() {
    return static_cast<double>(mallinfo().uordblks);
}
// The game's own work in the last frame, in milliseconds.
EMSCRIPTEN_KEEPALIVE double shapefall_frame_ms() {
    Page& page = The_Page();
    return page.backend ? page.backend->Last_Frame_Ms() : 0.0;
}
// Of that, the bot's (?bot=1) planning and moves, in milliseconds.
EMSCRIPTEN_KEEPALIVE double shapefall_bot_ms() {
    Page& page = The_Page();
    return page.backend ? page.backend->Last_Before_Frame_Ms() : 0.0;
}
// The atlas as JSON: its side, how often it was cleared (once when made) and changed, the pieces of art
// baked into it and the texels they take.
EMSCRIPTEN_KEEPALIVE const char* shapefall_atlas_json() {
    Page& page = The_Page();
    page.state = "{}";
    if (!page.engine || !page.backend) return page.state.c_str();
    const host::Atlas& atlas = page.engine->Texture_Atlas();
    page.state = "{\"size\":" + std::to_string(atlas.Size()) +
                 ",\"clears\":" + std::to_string(atlas.Generation()) +
                 ",\"changes\":" + std::to_string(atlas.Version()) +
                 ",\"baked\":" + std::to_string(page.backend->Baked_Count()) +
                 ",\"baked_texels\":" + std::to_string(page.backend->Baked_Area()) + "}";
    return page.state.c_str();
}
// The probe's answer (web_server_wait): the page's origin is the games server (1), is not (0), or did
// not answer (-1: the server is used when the game played against it before, its folder is there).
EMSCRIPTEN_KEEPALIVE void web_server_known(int found, const char* origin) {
    Page& page = The_Page();
    if (page.server) return;
    const bool known_before =
        found < 0 && std::filesystem::is_directory(Server_Folder(Data_Dir, std::string(origin)));
    page.server = found > 0 || known_before ? std::string(origin) : std::string();
    if (page.storage_ok) Start_Game(*page.storage_ok, *page.server);
}
// Whether every sound is loaded (from the sound worker, which renders them on a first visit): 1 when done.
EMSCRIPTEN_KEEPALIVE int shapefall_sounds_ready() {
    Page& page = The_Page();
    if (!page.game) return 0;
    const auto loader = page.engine->Assets().Get_Object<host::Sound_Loader>("Audio/Loader");
    return !loader || loader->Done() ? 1 : 0;
}
}

int main() {
    Page& page = The_Page();
    web_mark("main");
    try {
        host::Engine_Config config;
        config.asset_root = SHAPEFALL_SOURCE_DIR "/assets";
        page.engine = std::make_unique<host::Engine>(config);
        page.backend = std::make_unique<host::web::Web_Backend>(*page.engine);
        web_mark("engine");
    } catch (const std::exception& e) {
        web_fail(e.what());
        return 0;
    }
    // The game starts once the storage is loaded and the probe has answered, whichever comes last.
    host::web::Web_Storage::Open(Data_Dir, [](bool ok) {
        Page& p = The_Page();
        p.storage_ok = ok;
        if (p.server) Start_Game(ok, *p.server);
    });
    web_server_wait();
    return 0;
}
