// The scenario runner: read and check the whole scenario first (a bad one never starts the game), then
// build the game on the headless backend, prepare the stage, lay the overrides over it, run the
// commands, and report.
//
// The stage is prepared as a fresh stage is (its row, its monsters, its board, the preview and the
// piece) but without the banner or the tutorial: play starts at once. The overrides then replace what
// the preparation drew in the match, in the order board, piece, preview, pivot, monsters, target, state,
// the landing guides are found again for the final board and piece, and the match is shown whole
// (Match_Show), as a resumed stage is. The data directory is a fresh one that
// goes at the end, so a scenario neither reads nor changes the player's own record.
#include "app/Scenario.h"
#include "app/Scenario_File.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "app/Game_App.h"
#include "app/Run_Dir.h"
#include "base/Files.h"
#include "base/Json_Text.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "platform/render/Software_Frame.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "services/Local_Services.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

using json = nlohmann::json;
using namespace scenario;

namespace {

// Turns a scenario's JSON into one stage played without a window and one line of JSON telling how
// it ended. Run_Scenario sorts the arguments, parses the file and counts the stages with a
// short-lived engine, then hands the checked Scenario to Play. Play builds the game, hangs
// recorders on its services and its watch hooks, lets Set_Up put the overridden match in place,
// and steps frames as the commands ask. Report reads the final state out of the controller and
// joins it with what the hooks gathered. Live_Report uses the same Report and hooks on a
// controller that somebody else runs, so both outputs share their keys.
constexpr int Exit_Ok = 0;
constexpr int Exit_Failed = 1;
// For a wrong command line, a file that cannot be read or a scenario that is refused. Failures of
// the game's own tables or of the run itself give Exit_Failed, so a caller can tell a bad input
// from a bad run.
constexpr int Exit_Bad = 2;
// 4 * 2^20 = 4194304 bytes, handed to Read_File as the bound on what is read.
constexpr std::size_t Max_Scenario_Bytes = 4u << 20;
// Seconds on the engine's clock, not real time. Both "settle" and "skill" stop stepping frames
// after this long, so a routine that never ends cannot hang the run.
constexpr double Settle_Limit = 60;

// Indexed by the numeric value of m_GameMode in Report, so the order here has to stay that of the
// enum.
const char* const Mode_Names[] = {"Game_Menu", "Game_Option", "Game_Ingame", "Game_Ingame_Option"};

// ---- Laying the overrides ---------------------------------------------------------------------------

int Code_Of(char ch) {
    // The code of a cell is the position of its letter in Cell_Chars. Grid_Rows and Run_Skill
    // index the same string to get the letter back, so reordering it changes reading and reporting
    // together.
    return static_cast<int>(std::string_view(Cell_Chars).find(ch));
}

template <int W, int H>
void Lay_Grid(Rules::Grid<W, H>& cells, const std::vector<std::string>& rows) {
    // Cells are stored row after row: with W = 5, cell 7 is row 7 / 5 = 1, column 7 % 5 = 2. The
    // rows are indexed unchecked, so there must be at least H of them with at least W letters
    // each.
    for (int i = 0; i < W * H; ++i)
        cells[i] = static_cast<std::uint8_t>(
            Code_Of(rows[static_cast<std::size_t>(i / W)][static_cast<std::size_t>(i % W)]));
}

// ---- Reporting --------------------------------------------------------------------------------------

std::string Hex_Color(host::Color c) {
    // Gives eight digits in the order red, green, blue, alpha, with no leading sign.
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (float f : {c.r, c.g, c.b, c.a}) {
        // Clamped first, so that each channel fits two hex digits even when a colour goes beyond 0
        // to 1. For example 0.5 * 255 = 127.5 rounds to 128, whose halves 8 and 0 give "80".
        const int v = static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

json Vec(host::Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

template <int W, int H>
json Grid_Rows(const Rules::Grid<W, H>& cells) {
    // The reverse of Lay_Grid: one string per row, in the letters a scenario is written with, so a
    // reported grid can be compared with a given one directly.
    json rows = json::array();
    for (int i = 0; i < W * H; i += W) {
        std::string row;
        for (int c = 0; c < W; ++c) {
            const int code = cells[i + c];
            // A code outside 0 to 4 becomes '?' instead of an index past the known letters, so a
            // strange cell shows in the report.
            row += code >= 0 && code <= 4 ? Cell_Chars[code] : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Only reads the game. The three lists come from the caller because they are gathered while frames
// run and cannot be found in the final state: Play keeps them whole, Live_Report just the latest
// entries.
json Report(GM_ControlCenter& gm, host::Engine& engine, const json& results, const json& effects,
            const json& texts) {
    json out;
    const Match& m = gm.m_Match;
    out["board"] = Grid_Rows(m.Board);
    out["piece"] = Grid_Rows(m.Piece);
    out["preview"] = Grid_Rows(m.Preview);
    out["pivot"] = m.Pivot;
    out["pivot_pos"] = m.Pivot_Pos();
    out["state"] = State_Names[static_cast<int>(m.State)];
    out["mode"] = Mode_Names[static_cast<int>(gm.m_GameMode)];
    json monsters = json::array();
    // All three slots are listed whatever Monster_Count is, so the index in the output is the slot
    // number. Each entry mixes the match's numbers with what the views show, which lets a reader
    // notice when the two disagree.
    for (int k = 0; k < 3; ++k) {
        const Monster_Slot& slot = m.Monsters[static_cast<std::size_t>(k)];
        const host::Node& view = *gm.Block_Stage_GameObjectList[static_cast<std::size_t>(k)];
        auto* tile = view.Get<Controller_Tile>();
        // May be null when the node carries no sprite; the colour is then reported as an empty
        // string. The tile, in contrast, is used unchecked, so each stage object must have a
        // Controller_Tile.
        const auto* marker =
            gm.m_UI->Ingame->Monster_PosList[static_cast<std::size_t>(k)]->Get<host::Sprite>();
        monsters.push_back(
            {{"type", slot.Type},
             {"life", slot.Life},
             {"life_max", slot.Life_Max},
             {"select", slot.Select_Number},
             {"cooltime", slot.CoolTime},
             {"life_text", tile->Character_Life->text},
             {"skill_text", tile->Character_Skill_Count->text},
             {"skill_shown", tile->Character_Skill_Count->Owner().Active_Self()},
             {"shown", view.Active_Self()},
             {"marker", marker ? Hex_Color(marker->color) : ""},
             {"marker_effect",
              gm.m_UI->Ingame->Monster_PosEffectList[static_cast<std::size_t>(k)]->Active_Self()}});
    }
    out["monsters"] = monsters;
    out["target"] = m.Target;
    out["damage"] = {
        {"circle", m.Account.Circle}, {"triangle", m.Account.Triangle}, {"square", m.Account.Square}};
    out["check_combo"] = m.Check_Combo;
    out["stage"] = m.Stage;
    out["stage_score"] = m.Stage_Score;
    out["total_score"] = m.Total_Score;
    const Player_Property& p = gm.m_PlayerProperty;
    out["record"] = {{"Level_Max", p.Level_Max},
                     {"Level_Continued_Current", p.Level_Continued_Current},
                     {"Score_Max", p.Score_Max},
                     {"Sound_Switch", p.Sound_Switch},
                     {"Tutorial_Idx", p.Tutorial_Idx}};
    out["results"] = results;
    out["effects"] = effects;
    out["texts"] = texts;
    out["time"] = engine.Time();
    return out;
}

json Effect_Json(const GM_ControlCenter::Effect_Note& n) {
    return {{"time", n.Time},    {"kind", Effect_Kind_Name(n.Kind)}, {"number", n.Number},
            {"pos", Vec(n.Pos)}, {"next_pos", Vec(n.Next_Pos)},      {"sound", n.Sound}};
}

json Text_Json(const GM_ControlCenter::Text_Note& n) {
    return {{"time", n.Time},           {"message", n.Message},
            {"font_size", n.Font_Size}, {"color", Hex_Color(n.Color)},
            {"combo", n.Combo},         {"align", GM_ControlCenter::Text_Alignment_Name(n.Align)}};
}

// The services of a run: the local games service (in the run's data directory) with every call the game
// makes to it written down, and an analytics service that keeps the tokens it is sent.
class Recorded_Games_Service : public Games_Service {
public:
    Recorded_Games_Service(const std::filesystem::path& dir, bool signed_in) : m_Local(dir) {
        // Set in the constructor, so the answer is settled before the game can ask to sign in.
        m_Local.Set_Sign_In_Result(signed_in);
    }
    json calls = json::array();

    void Initialize() override {
        // Here and in the calls below the note is written before the call is passed on. Should an
        // answer come back at once and lead to another call, the list still has them in the order
        // they were made.
        Note("initialize");
        m_Local.Initialize();
    }
    void Enable_Debug_Log(bool on) override {
        Note("debug_log", "", on ? 1 : 0);
        m_Local.Enable_Debug_Log(on);
    }
    void Activate() override {
        Note("activate");
        m_Local.Activate();
    }
    void Authenticate(Answer answer) override {
        Note("authenticate");
        m_Local.Authenticate(std::move(answer));
    }
    void Report_Score(std::int64_t score, const std::string& id, Answer answer) override {
        Note("report_score", id, static_cast<double>(score));
        m_Local.Report_Score(score, id, std::move(answer));
    }
    void Report_Progress(const std::string& id, double percent, Answer answer) override {
        Note("report_progress", id, percent);
        m_Local.Report_Progress(id, percent, std::move(answer));
    }
    void Show_Leaderboard_UI() override {
        Note("show_leaderboard");
        m_Local.Show_Leaderboard_UI();
    }
    void Show_Achievements_UI() override {
        Note("show_achievements");
        m_Local.Show_Achievements_UI();
    }
    void Sign_Out() override {
        Note("sign_out");
        m_Local.Sign_Out();
    }
    // A question rather than an action: it is passed on without a note and so does not appear in
    // calls.
    bool Signed_Out_By_Player() const override { return m_Local.Signed_Out_By_Player(); }

private:
    // The id is left out when empty, but the value only when none was given, so a zero is kept:
    // switching the debug log off is noted with value 0, while "activate" has no value at all.
    void Note(const char* operation, const std::string& id = "", std::optional<double> value = {}) {
        json c = {{"operation", operation}};
        if (!id.empty()) c["id"] = id;
        if (value) c["value"] = *value;
        calls.push_back(c);
    }
    Local_Games_Service m_Local;
};

class Recorded_Analytics : public Analytics_Service {
public:
    json tokens = json::array();
    bool Is_Enabled() const override { return true; }
    // Only the token is kept, in the order sent and with repeats; the second argument is dropped.
    void Track_Event(const std::string& token, int) override { tokens.push_back(token); }
};

// "Skill i n p": slot i uses skill n with power p as the monsters' turn would (its effect, its animation,
// the skill's flights, waits, falls and its own turn resolution), and the piece is handed back unless
// the skill decided the stage. What it changed: the cells of the board and the preview, and the lives.
template <class Frame>
json Run_Skill(GM_ControlCenter& gm, const Command& c, Frame& frame) {
    // A copy, because the frames below change gm.m_Match in place and the comparison at the end
    // needs the lives and cells from before.
    const Match before = gm.m_Match;
    host::Routine r;
    {
        // The scope covers just the start of the turn, so the routine belongs to the stage's
        // routines; it has ended before any frame is run.
        const host::Routine_Scope in_stage(gm.Stage_Routines());
        r = gm.Turn_Pass(Match_Rules::Turn::Skill_Use(c.n, c.skill, c.power));
    }
    const double end = gm.Engine().Time() + Settle_Limit;
    // The turn moves on only as frames run. If the limit is reached first, "finished" is false and
    // the changes listed are those made so far.
    while (!r.Done() && gm.Engine().Time() < end)
        frame();
    // Only the checking state is turned back into selecting. Any other state, such as one that
    // ends the stage, is left as the skill made it.
    if (gm.m_Match.State == GameState::Game_Playing_BlockCheck)
        gm.m_Match.State = GameState::Game_Playing_BlockSelect;

    const Match& after = gm.m_Match;
    auto changes = [](const auto& was, const auto& now) {
        // The width and size come from the grid's type, so one lambda serves both the board and
        // the preview. Only the net difference counts: a cell changed and then changed back during
        // the skill is not listed.
        const int width = std::remove_cvref_t<decltype(now)>::Width;
        json list = json::array();
        for (int i = 0; i < std::remove_cvref_t<decltype(now)>::Size; ++i)
            if (was[i] != now[i])
                list.push_back({{"cell", {i / width, i % width}},
                                {"from", std::string(1, Cell_Chars[was[i]])},
                                {"to", std::string(1, Cell_Chars[now[i]])}});
        return list;
    };
    json life = json::array();
    for (std::size_t k = 0; k < after.Monsters.size(); ++k)
        if (after.Monsters[k].Life != before.Monsters[k].Life)
            life.push_back({{"slot", k}, {"from", before.Monsters[k].Life}, {"to", after.Monsters[k].Life}});
    return {{"command", c.text},
            {"finished", r.Done()},
            {"board", changes(before.Board, after.Board)},
            {"preview", changes(before.Preview, after.Preview)},
            {"life", life}};
}

const char* Usage = "usage: shapefall sim FILE.json [--trace] [--screenshot FILE.png]\n";

// The order of the locals matters, since they are destroyed in reverse: the game goes before its
// data directory is removed, and before the backend and the engine it runs on.
int Play(const Scenario& s, const std::filesystem::path& asset_root, bool trace,
         const std::optional<std::string>& screenshot, std::ostream& out, std::ostream& err) {
    host::Engine_Config config;
    config.asset_root = asset_root;
    config.seed = s.seed;
    host::Engine engine(config);
    host::Headless_Backend backend(engine);
    Run_Dir dir("shapefall-sim-");
    Game_Options options;
    options.data_dir = dir.path;
    options.services = false;
    options.sounds = false;
    options.keep_match = false;
    options.writes_in_frames = true;
    // Outside the run's own directory, so it is not removed with it and later runs find the same
    // path.
    options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-sound-cache";
    Game_App app(engine, options);
    GM_ControlCenter& gm = app.Controller();
    Recorded_Games_Service games(dir.path, s.signed_in);
    Recorded_Analytics analytics;
    // Set before InitiatePlayGames and the first frame, so that calls made through these pointers
    // from the start on are recorded.
    gm.m_GamesService = &games;
    gm.m_Analytics = &analytics;
    gm.InitiatePlayGames(); // as at the controller's creation; the sign-in follows its start

    json results = json::array(), effects = json::array(), texts = json::array(), skills = json::array();
    auto event = [&](json e) {
        // The trace goes to err, one object per line and flushed at once, so it can be followed
        // during the run while out holds nothing but the final report.
        if (trace) err << e.dump() << "\n" << std::flush;
    };
    gm.m_Watch.effect = [&](const GM_ControlCenter::Effect_Note& n) {
        json e = Effect_Json(n);
        // Stored before the "event" key is added: the key marks the kind of a trace line and stays
        // out of the report's entries. The text hook below does the same.
        effects.push_back(e);
        e["event"] = "effect";
        event(e);
    };
    gm.m_Watch.text = [&](const GM_ControlCenter::Text_Note& n) {
        json e = Text_Json(n);
        texts.push_back(e);
        e["event"] = "text";
        event(e);
    };
    gm.m_Watch.result = [&](bool win) {
        results.push_back(win);
        event({{"event", "result"}, {"time", engine.Time()}, {"win", win}});
    };

    if (s.screen) backend.Set_Screen(s.screen->first, s.screen->second);
    // Has to come before Set_Up, which replaces the lobby with the prepared stage.
    backend.Run_Frame(); // the start: the lobby
    Set_Up(gm, s);

    // Starts as the state Set_Up left, so that one is not traced; only changes from it are.
    GameState last = gm.m_Match.State;
    auto frame = [&] {
        if (s.screen) backend.Set_Screen(s.screen->first, s.screen->second);
        backend.Run_Frame();
        // Looked at once per frame, after it has run. Several changes within one frame show as a
        // single event with the last state, and a change that is undone in the same frame shows as
        // none.
        if (gm.m_Match.State != last) {
            last = gm.m_Match.State;
            event({{"event", "state"},
                   {"time", engine.Time()},
                   {"state", State_Names[static_cast<int>(last)]}});
        }
    };
    for (const Command& c : s.commands) {
        event({{"event", "command"}, {"time", engine.Time()}, {"command", c.text}});
        switch (c.kind) {
        case Command::Move:
            // Moves and targets act on the controller directly and run no frame. Time does not
            // pass until a later command steps it, so several moves can happen at the same moment.
            gm.Block_Move(c.word);
            break;
        case Command::Target:
            gm.Change_Tile_Pivot(c.n);
            break;
        case Command::Key: {
            // Any word not named here ends up as Escape, so a key newly accepted in scenarios
            // needs its own line too. Touch phases below work alike, with Ended as the last
            // choice.
            const host::Key key = c.word == "Right"       ? host::Key::Right
                                  : c.word == "Left"      ? host::Key::Left
                                  : c.word == "Down"      ? host::Key::Down
                                  : c.word == "LeftShift" ? host::Key::Left_Shift
                                  : c.word == "Up"        ? host::Key::Up
                                  : c.word == "Space"     ? host::Key::Space
                                  : c.word == "P"         ? host::Key::P
                                  : c.word == "1"         ? host::Key::Num_1
                                  : c.word == "2"         ? host::Key::Num_2
                                  : c.word == "3"         ? host::Key::Num_3
                                                          : host::Key::Escape;
            backend.Press(key);
            // One frame for each press, so that two presses in a row reach the game in separate
            // frames.
            frame();
            break;
        }
        case Command::Touch: {
            const host::Touch_Phase phase = c.word == "began"        ? host::Touch_Phase::Began
                                            : c.word == "moved"      ? host::Touch_Phase::Moved
                                            : c.word == "stationary" ? host::Touch_Phase::Stationary
                                                                     : host::Touch_Phase::Ended;
            backend.Touch(phase, static_cast<float>(c.x), static_cast<float>(c.y));
            frame();
            break;
        }
        case Command::Frames:
            for (int i = 0; i < c.n; ++i)
                frame();
            break;
        case Command::Wait: {
            // The small slack absorbs rounding in the summed frame times: after "wait 1", a clock
            // at 0.9999999999 counts as arrived instead of costing one more frame. A wait of 0
            // runs no frame.
            const double end = engine.Time() + c.x - 1e-9;
            while (engine.Time() < end)
                frame();
            break;
        }
        case Command::Settle: {
            const double end = engine.Time() + Settle_Limit;
            // Runs until no routine is alive or the limit has passed. Nothing to wait for means no
            // frame at all, and reaching the limit is not an error: the next command simply
            // follows.
            while (engine.Routines().Live_Routines() > 0 && engine.Time() < end)
                frame();
            break;
        }
        case Command::Skill:
            skills.push_back(Run_Skill(gm, c, frame));
            event({{"event", "skill"}, {"time", engine.Time()}, {"skill", skills.back()}});
            break;
        }
        // A second look, outside frame(), because moves, targets and the end of Run_Skill can
        // change the state without a frame. Without it such a change would be traced late, under
        // the next command that steps one.
        if (gm.m_Match.State != last) {
            last = gm.m_Match.State;
            event({{"event", "state"},
                   {"time", engine.Time()},
                   {"state", State_Names[static_cast<int>(last)]}});
        }
    }

    if (screenshot) {
        // Without a screen in the scenario the picture is 720 by 1280.
        const int w = s.screen ? s.screen->first : 720;
        const int h = s.screen ? s.screen->second : 1280;
        host::Software_Frame picture(w, h);
        picture.Render(engine);
        // Done before the report is printed: a failed write throws, so Run_Scenario returns
        // Exit_Failed and out stays empty.
        if (host::File_Result written = host::Write_Png(*screenshot, picture.Capture()); !written.ok)
            throw std::runtime_error(written.error);
    }
    json report = Report(gm, engine, results, effects, texts);
    report["skills"] = skills;
    report["signed_in"] = gm.googleLogin;
    report["service_calls"] = games.calls;
    report["analytics"] = analytics.tokens;
    out << report.dump() << "\n";
    // The hooks hold references to locals of this function, and the two services are locals
    // declared after app, so they are destroyed first. Letting go of them here keeps the game's
    // own teardown from calling into them.
    gm.m_Watch = {};
    gm.m_GamesService = nullptr;
    gm.m_Analytics = nullptr;
    return Exit_Ok;
}

} // namespace

// Works on its own copy of the match and returns it; an override that is absent leaves what the
// preparation drew.
Match scenario::Scenario_Match(Match m, const Scenario& s) {
    if (s.board) Lay_Grid(m.Board, *s.board);
    if (s.piece) Lay_Grid(m.Piece, *s.piece);
    if (s.preview) Lay_Grid(m.Preview, *s.preview);
    if (s.pivot) m.Pivot = *s.pivot;
    if (s.monsters) {
        m.Monster_Count = static_cast<int>(s.monsters->size());
        for (int k = 0; k < Monster_Slots; ++k) {
            Monster_Slot& slot = m.Monsters[static_cast<std::size_t>(k)];
            if (k >= m.Monster_Count) {
                // A life of 0 takes the slot out of play. Its other fields keep what the
                // preparation put there, and Report still lists them.
                slot.Life = 0;
                continue;
            }
            const Monster& given = (*s.monsters)[static_cast<std::size_t>(k)];
            slot.Type = given.type;
            slot.Life = given.life;
            slot.Life_Max = given.life_max;
            slot.Skill = given.skill;
            slot.Skill_Power = given.skill_power;
            slot.Skill_Turn = given.skill_turn;
            slot.Select_Number = given.select;
            slot.CoolTime = given.cooltime;
        }
        // The mark on the living monster of lowest slot, where a stage played to here would have it
        // (slot 0 when none lives, as a stage won leaves it).
        m.Target = std::max(Match_Rules::Next_Living(m), 0);
    }
    // After the monsters, so that a target given in the scenario wins over the one just worked out
    // from their lives.
    if (s.target) m.Target = *s.target;
    if (s.state) m.State = *s.state;
    // Cleared first, since the marks copied with the match belong to the piece and board that may
    // just have been replaced.
    m.Guides.Clear();
    Match_Rules::Mark_Guides(m);
    return m;
}

void scenario::Set_Up(GM_ControlCenter& gm, const Scenario& s) {
    gm.Stage_Prepare(s.stage, GM_ControlCenter::Stage_Monsters::Fresh);
    Match m = gm.m_Match;
    // Set before Scenario_Match, so it is only the default: a state in the scenario replaces it.
    // All changes are made on the copy, and the game receives the finished match in one step
    // through Enter_Play.
    m.State = GameState::Game_Playing_BlockSelect;
    gm.Enter_Play(Scenario_Match(std::move(m), s));
}

struct Live_Report::Seen {
    std::deque<json> results, effects, texts;
    static void Keep(std::deque<json>& list, json item) {
        // Adds first and then drops the oldest, so a list never holds more than Live_Report_Keep
        // entries however long the game runs.
        list.push_back(std::move(item));
        if (list.size() > Live_Report_Keep) list.pop_front();
    }
    static json Array(const std::deque<json>& list) {
        json a = json::array();
        for (const json& j : list)
            a.push_back(j);
        return a;
    }
};

Live_Report::Live_Report(GM_ControlCenter& gm, host::Engine& engine)
    : m_Game(gm), m_Engine(engine), m_Seen(new Seen) {
    // The hooks capture the heap object and not this, so they depend only on m_Seen staying alive.
    // Assigning them replaces any hooks set earlier: a controller has room for one observer at a
    // time.
    Seen* seen = m_Seen;
    gm.m_Watch.effect = [seen](const GM_ControlCenter::Effect_Note& n) {
        Seen::Keep(seen->effects, Effect_Json(n));
    };
    gm.m_Watch.text = [seen](const GM_ControlCenter::Text_Note& n) { Seen::Keep(seen->texts, Text_Json(n)); };
    gm.m_Watch.result = [seen](bool win) { Seen::Keep(seen->results, win); };
}

Live_Report::~Live_Report() {
    // Unhooked before the delete, because the hooks hold the bare pointer. The controller must
    // therefore outlive this object.
    m_Game.m_Watch = {};
    delete m_Seen;
}

std::string Live_Report::Json() const {
    json report = Report(m_Game, m_Engine, Seen::Array(m_Seen->results), Seen::Array(m_Seen->effects),
                         Seen::Array(m_Seen->texts));
    // Nothing records skills, service calls or analytics here. The empty lists keep the same keys
    // as a scenario's report, so one reader can handle both.
    report["skills"] = json::array();
    report["signed_in"] = m_Game.googleLogin;
    report["service_calls"] = json::array();
    report["analytics"] = json::array();
    return report.dump();
}

int Run_Scenario(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                 std::ostream& out, std::ostream& err) {
    std::optional<std::string> file, screenshot;
    bool trace = false;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << Usage;
        return Exit_Ok;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (!file && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            err << "shapefall sim: unexpected argument '" << args[i] << "'\n" << Usage;
            return Exit_Bad;
        }
    }
    if (!file) {
        err << Usage;
        return Exit_Bad;
    }
    // Only a regular file of bounded size is read: a directory or a FIFO is a sentence, never a hang.
    std::string error;
    std::optional<std::string> text = host::Read_File(*file, Max_Scenario_Bytes, &error);
    if (!text) {
        // An empty error next to a missing text is reported as a file that does not exist;
        // otherwise the reader's own sentence is used.
        err << "shapefall sim: " << (error.empty() ? *file + ": no such file" : error) << "\n";
        return Exit_Bad;
    }
    Scenario scenario;
    try {
        host::Json_Failure failure;
        std::optional<json> parsed = host::Parse_Json(*text, failure);
        if (!parsed)
            throw Bad_Scenario(*file, failure.path.empty() ? failure.problem
                                                           : failure.Pointer() + ": " + failure.problem);
        const json& j = *parsed;
        host::Engine_Config config;
        config.asset_root = asset_root;
        GM_DataLoad tables;
        {
            // An engine only for reading the tables, gone again at the end of the block. The
            // number of stage rows is needed to check the scenario, and Play builds a separate
            // engine with the scenario's seed.
            host::Engine probe(config);
            tables.AssetDataLoad(probe.Assets());
        }
        scenario = Read_Scenario(j, static_cast<int>(tables.Stage_PropertyList.size()));
    } catch (const Bad_Scenario& e) {
        err << "shapefall sim: " << e.what() << "\n";
        return Exit_Bad;
    } catch (const std::exception& e) {
        err << "shapefall sim: " << e.what() << "\n"; // the game's own tables
        return Exit_Failed;
    }
    try {
        // Out of the first try block on purpose: from here on the input has been accepted, so
        // whatever is thrown counts as a failed run and gives Exit_Failed.
        return Play(scenario, asset_root, trace, screenshot, out, err);
    } catch (const std::exception& e) {
        err << "shapefall sim: " << e.what() << "\n";
        return Exit_Failed;
    }
}
