// The bot at the controls (see Bot_Player.h). A turn, in order: read the situation in
// Game_Playing_BlockSelect, choose, aim, turn, step, check that the piece stands where the plan put it,
// drop, and run frames until the state is Game_Playing_BlockSelect again or the result has been shown.
//
// A drop the planner calls safe cannot lose in its own turn: the planner's turn (Rules::Play_Turn) and the
// game's turn take the same chain steps on the same board, so a loss after a safe drop is a monster's.
#include "app/bot/Bot_Player.h"

#include <unistd.h>

#include <random>
#include <stdexcept>
#include <system_error>

#include "app/Game_App.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "rules/Chain.h"
#include "views/GM_UI.h"

namespace Bot {

namespace {

using GameState = GM_ControlCenter::GameState;

constexpr double Settle_Limit = 600; // seconds of game time a turn or a banner may take at most
constexpr const char* Tutorial_Done = "Tutorial_Idx_01";
constexpr std::uint64_t Mind_Stream = 0x6d696e64; // the player's own sequence, apart from the game's

// Where the private directory goes: memory-backed storage when the system has it, since the saves the
// game makes there (each synced to the disk) are thrown away at the end and syncing them would cost the
// bot more time than its play; else the temporary directory.
std::filesystem::path Scratch_Root() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec) && access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

struct Private_Dir {
    std::filesystem::path path;
    Private_Dir() {
        std::random_device rd;
        const std::filesystem::path root = Scratch_Root();
        for (;;) {
            path = root / ("shapefall-bot-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(path, ec)) break;
            if (ec) throw std::runtime_error("cannot make a data directory: " + ec.message());
        }
    }
    ~Private_Dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

host::Engine_Config Config(const std::filesystem::path& asset_root, std::uint64_t seed) {
    host::Engine_Config c;
    c.asset_root = asset_root;
    c.seed = seed;
    return c;
}

bool Decided(GameState s) {
    return s == GameState::Game_Result_Lose || s == GameState::Game_Result_Win;
}

} // namespace

const char* Loss_Cause_Name(Loss_Cause cause) {
    switch (cause) {
    case Loss_Cause::Cornered:
        return "cornered";
    case Loss_Cause::Skill:
        return "skill";
    case Loss_Cause::Turn_Limit:
        return "turn_limit";
    case Loss_Cause::Timer:
        return "timer";
    }
    return "";
}

std::uint64_t Run_Seed(std::uint64_t seed, int stage, int run) {
    // splitmix64 over the three numbers: neighbouring stages and runs get unrelated sequences.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL +
                      static_cast<std::uint64_t>(stage) * 0xBF58476D1CE4E5B9ULL +
                      static_cast<std::uint64_t>(run) * 0x94D049BB133111EBULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct Player::Parts {
    Private_Dir dir;
    host::Engine engine;
    host::Headless_Backend backend;
    std::unique_ptr<Game_App> app;

    Parts(const std::filesystem::path& asset_root, std::uint64_t seed)
        : engine(Config(asset_root, seed)), backend(engine) {}
};

Player::Player(const std::filesystem::path& asset_root, std::uint64_t seed, Weights weights, Skill skill,
               const Client_Setup* client)
    : m(std::make_unique<Parts>(asset_root, seed)), m_Weights(weights), m_Skill(skill),
      m_Mind(seed, Mind_Stream), m_Seed(seed) {
    Game_Options options;
    options.data_dir = m->dir.path;
    options.services = false;
    if (client) {
        if (!client->data_dir.empty()) options.data_dir = client->data_dir;
        options.services = true;
        options.server = client->server;
        options.server_name = client->name;
        options.spare_runs = false;
        options.run_seed = [seed] { return seed; };
        options.replays = true; // each stage's replay is what goes to the server
    }
    options.sounds = false;
    options.keep_match = false;
    options.reads_hints = false; // the bot decides in its own time, whatever the game says meanwhile
    options.writes_in_frames = true;
    options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-sound-cache";
    m->app = std::make_unique<Game_App>(m->engine, options);
    GM_ControlCenter& gm = Game();
    gm.m_Watch.result = [this](bool win) { m_Result = win; };
    Frame(); // the start: the lobby
    // A player who has seen the tutorial: every stage opens with its banner.
    gm.m_PlayerProperty.Tutorial_Idx = Tutorial_Done;
    if (client) return;
    gm.GameStart();
    Wait_For_Banner(0);
}

Player::~Player() = default;

GM_ControlCenter& Player::Game() {
    return m->app->Controller();
}

host::Engine& Player::Engine() {
    return m->engine;
}

Server_Games_Service* Player::Server() {
    return m->app->Server();
}

int Player::Stage_Count() const {
    return static_cast<int>(m->app->Data().Stage_PropertyList.size());
}

double Player::Game_Time() const {
    return m->engine.Time();
}

void Player::Frame() {
    m->backend.Run_Frame();
    ++m_Frames;
}

bool Player::Settle(double max_seconds) {
    GM_ControlCenter& gm = Game();
    const double end = m->engine.Time() + max_seconds;
    for (;;) {
        if (gm.m_Match.State == GameState::Game_Playing_BlockSelect) return true;
        if (Decided(gm.m_Match.State) && m_Result) return true;
        if (m->engine.Time() >= end) return false;
        Frame();
    }
}

void Player::Enter_Stage(int stage, bool fresh) {
    GM_ControlCenter& gm = Game();
    m_Result.reset();
    gm.m_UI->Result->Owner().Set_Active(false);
    gm.m_Match.Account = {};
    gm.Game_StagePlay_Ready(stage, fresh ? GM_ControlCenter::Stage_Monsters::Fresh
                                         : GM_ControlCenter::Stage_Monsters::Kept);
    Wait_For_Banner(stage);
}

void Player::Wait_For_Banner(int stage) {
    // A player waits for the banner to go even where the state would let the piece move under it.
    GM_ControlCenter& gm = Game();
    const double end = m->engine.Time() + Settle_Limit;
    while (gm.m_UI->Start->Owner().Active_Self() || gm.m_Match.State != GameState::Game_Playing_BlockSelect) {
        if (m->engine.Time() >= end)
            throw std::runtime_error("stage " + std::to_string(stage + 1) + " never handed over the piece");
        Frame();
    }
}

Situation Read_Situation(const GM_ControlCenter& gm) {
    const Match& m = gm.m_Match;
    Situation s;
    s.Board = m.Board;
    s.Piece = m.Piece;
    s.Pivot = m.Pivot;
    s.Next = Rules::Piece_From_Preview(m.Preview);
    s.Has_Next = true;
    const int monsters = std::min(m.Monster_Count, Monster_Slots);
    for (int k = 0; k < monsters; ++k) {
        const Monster_Slot& slot = m.Monsters[static_cast<std::size_t>(k)];
        s.Monsters[static_cast<std::size_t>(k)] = {slot.Type, std::max(slot.Life, 0)};
    }
    s.Target = m.Target;
    return s;
}

Situation Player::Read_Situation() {
    return Bot::Read_Situation(Game());
}

Turn_Outcome Player::Play_One_Turn() {
    GM_ControlCenter& gm = Game();
    if (gm.m_Match.State != GameState::Game_Playing_BlockSelect)
        throw std::runtime_error("the bot was asked to move while the game does not take a move");
    const Situation s = Read_Situation();
    const Skill_Level& level = Level(m_Skill);
    Turn_Outcome out;
    if (level.Slip > 0 && m_Mind.Value() < level.Slip) out.Rank = m_Mind.Range(1, level.Slip_Ranks + 1);
    const Plan plan = Choose(s, m_Weights, level.Look_Ahead, out.Rank);
    if (level.Think_Max > 0) {
        // Deciding: the game runs on, and the drop timer may drop the piece where it stands.
        const double start = m->engine.Time();
        const double think =
            m_Mind.Range(static_cast<float>(level.Think_Min), static_cast<float>(level.Think_Max));
        m_Result.reset();
        while (m->engine.Time() - start < think && gm.m_Match.State == GameState::Game_Playing_BlockSelect)
            Frame();
        out.Thought = m->engine.Time() - start;
        if (gm.m_Match.State != GameState::Game_Playing_BlockSelect) {
            out.Timed_Out = true;
            Rules::Board board = s.Board;
            out.Safe = !Rules::Play_Turn(board, s.Piece, s.Pivot).Lost;
            if (!Settle(Settle_Limit)) throw std::runtime_error("a turn did not end within its time");
            if (m_Result) {
                out.Decided = true;
                out.Win = *m_Result;
            }
            return out;
        }
    }

    if (plan.Target != gm.m_Match.Target) gm.Change_Tile_Pivot(plan.Target);
    for (int t = 0; t < plan.Turns; ++t)
        gm.Block_Move(GM_ControlCenter::Piece_Command::Rotation);
    while (gm.m_Match.Pivot != plan.Pivot) {
        const int before = gm.m_Match.Pivot;
        gm.Block_Move(plan.Pivot < before ? GM_ControlCenter::Piece_Command::Left
                                          : GM_ControlCenter::Piece_Command::Right);
        if (gm.m_Match.Pivot == before)
            throw std::runtime_error("the game refused a step to pivot " + std::to_string(plan.Pivot));
    }
    // The piece must stand as the rules placed it: the same cells over the same columns.
    Rules::Piece expected = s.Piece;
    int pivot = s.Pivot;
    for (int t = 0; t < plan.Turns; ++t)
        pivot = Rules::Turn_Piece(expected, pivot);
    if (gm.m_Match.Piece != expected)
        throw std::runtime_error("the piece turned differently in the game than in the rules");

    m_Result.reset();
    gm.Block_Move(GM_ControlCenter::Piece_Command::Down);
    if (!Settle(Settle_Limit)) throw std::runtime_error("a turn did not end within its time");

    out.Safe = plan.Safe;
    if (m_Result) {
        out.Decided = true;
        out.Win = *m_Result;
    }
    return out;
}

void Player::Keep_Replays(const std::filesystem::path& dir) {
    Game().Replay_Keep_Files(dir, 1 << 30);
}

Stage_Outcome Player::Play_Stage(int stage, int run, int turn_limit) {
    GM_ControlCenter& gm = Game();
    // Each stage's run is a game of its own from its own seed, which its replay names.
    gm.m_Run_Seed = Run_Seed(m_Seed, stage, run);
    gm.m_Match.Random.Seed(gm.m_Run_Seed);
    m_Mind.Seed(Run_Seed(m_Seed, stage, run), Mind_Stream);
    gm.m_Match.Continue_Offer = true;
    Enter_Stage(stage, true);
    Stage_Outcome out;
    while (out.Turns < turn_limit) {
        const Turn_Outcome t = Play_One_Turn();
        ++out.Turns;
        if (!t.Decided) continue;
        out.Win = t.Win;
        if (!t.Win)
            out.Cause = t.Timed_Out && !t.Safe ? Loss_Cause::Timer
                        : !t.Safe              ? Loss_Cause::Cornered
                                               : Loss_Cause::Skill;
        out.Damage = gm.m_Match.Stage_Score;
        if (!out.Win && Take_Continue) {
            m_Result.reset();
            gm.Game_Stage_Continue();
            Wait_For_Banner(stage);
            for (int turns = 0; turns < turn_limit && !Play_One_Turn().Decided; ++turns) {
            }
        }
        return out;
    }
    out.Win = false;
    out.Cause = Loss_Cause::Turn_Limit;
    out.Damage = gm.m_Match.Stage_Score;
    return out;
}

} // namespace Bot
