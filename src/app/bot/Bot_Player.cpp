// The bot at the controls (see Bot_Player.h). A turn, in order: read the situation in
// Game_Playing_BlockSelect, choose, aim, turn, step, check that the piece stands where the plan put it,
// drop, and run frames until the state is Game_Playing_BlockSelect again or the result has been shown.
//
// The subtle point is telling a loss of the bot's own drop from one a monster's skill caused: the turn
// makes the next piece (Block_Make puts it back at the start pivot) before the monsters act, so a result
// that comes while the dropped piece still stands in its grid where it was dropped came from the drop.
#include "app/bot/Bot_Player.h"

#include <random>
#include <stdexcept>
#include <system_error>

#include "app/Game_App.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "views/GM_UI.h"

namespace Bot {

namespace {

using GameState = GM_ControlCenter::GameState;

constexpr double Settle_Limit = 600; // seconds of game time a turn or a banner may take at most
constexpr const char* Tutorial_Done = "Tutorial_Idx_01";

struct Private_Dir {
    std::filesystem::path path;
    Private_Dir() {
        std::random_device rd;
        for (;;) {
            path = std::filesystem::temp_directory_path() / ("shapefall-bot-" + std::to_string(rd()));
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
    case Loss_Cause::Mismatch:
        return "mismatch";
    case Loss_Cause::Turn_Limit:
        return "turn_limit";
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

Player::Player(const std::filesystem::path& asset_root, std::uint64_t seed, Weights weights)
    : m(std::make_unique<Parts>(asset_root, seed)), m_Weights(weights), m_Seed(seed) {
    Game_Options options;
    options.data_dir = m->dir.path;
    options.services = false;
    options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-sound-cache";
    m->app = std::make_unique<Game_App>(m->engine, options);
    GM_ControlCenter& gm = Game();
    gm.m_Watch.result = [this](bool win) { m_Result = win; };
    Frame(); // the start: the lobby
    // A player who has seen the tutorial: every stage opens with its banner.
    gm.m_PlayerProperty.Tutorial_Idx = Tutorial_Done;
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
        if (gm.m_GameState == GameState::Game_Playing_BlockSelect) return true;
        if (Decided(gm.m_GameState) && m_Result) return true;
        if (m->engine.Time() >= end) return false;
        Frame();
    }
}

void Player::Enter_Stage(int stage, bool fresh) {
    GM_ControlCenter& gm = Game();
    m_Result.reset();
    gm.m_UI->Result->Owner().Set_Active(false);
    gm.m_Block_Type.Circle = gm.m_Block_Type.Square = gm.m_Block_Type.Triangle = 0;
    gm.Game_StagePlay_Ready(stage, fresh);
    Wait_For_Banner(stage);
}

void Player::Wait_For_Banner(int stage) {
    // A player waits for the banner to go even where the state would let the piece move under it.
    GM_ControlCenter& gm = Game();
    const double end = m->engine.Time() + Settle_Limit;
    while (gm.m_UI->Start->Owner().Active_Self() || gm.m_GameState != GameState::Game_Playing_BlockSelect) {
        if (m->engine.Time() >= end)
            throw std::runtime_error("stage " + std::to_string(stage + 1) + " never handed over the piece");
        Frame();
    }
}

Situation Player::Read_Situation() {
    GM_ControlCenter& gm = Game();
    Situation s;
    for (int i = 0; i < Rules::Board_Cells; ++i)
        s.Board[i] = static_cast<std::uint8_t>(gm.Block_All[static_cast<std::size_t>(i)].Block_Type);
    for (int i = 0; i < Rules::Piece::Size; ++i)
        s.Piece[i] = static_cast<std::uint8_t>(gm.Block_Current[static_cast<std::size_t>(i)].Block_Type);
    s.Pivot = gm.Block_Pivot_Index;
    Rules::Preview next;
    for (int i = 0; i < Rules::Preview::Size; ++i)
        next[i] = static_cast<std::uint8_t>(gm.Block_Next[static_cast<std::size_t>(i)].Block_Type);
    s.Next = Rules::Piece_From_Preview(next);
    s.Has_Next = true;
    const int monsters = std::min(gm.m_Stage_Property.Tile_Monster_Number, 3);
    for (int k = 0; k < monsters; ++k) {
        const GM_ControlCenter::Stage_Block_Property& slot = gm.Block_Stage[static_cast<std::size_t>(k)];
        s.Monsters[static_cast<std::size_t>(k)] = {slot.Type, std::max(slot.Life, 0)};
    }
    s.Target = gm.Tile_Pivot_Index;
    return s;
}

Turn_Outcome Player::Play_One_Turn() {
    GM_ControlCenter& gm = Game();
    if (gm.m_GameState != GameState::Game_Playing_BlockSelect)
        throw std::runtime_error("the bot was asked to move while the game does not take a move");
    const Situation s = Read_Situation();
    const Plan plan = Choose(s, m_Weights);

    if (plan.Target != gm.Tile_Pivot_Index) gm.Change_Tile_Pivot(plan.Target);
    for (int t = 0; t < plan.Turns; ++t)
        gm.Block_Move("Rotation");
    while (gm.Block_Pivot_Index != plan.Pivot) {
        const int before = gm.Block_Pivot_Index;
        gm.Block_Move(plan.Pivot < before ? "Left" : "Right");
        if (gm.Block_Pivot_Index == before)
            throw std::runtime_error("the game refused a step to pivot " + std::to_string(plan.Pivot));
    }
    // The piece must stand as the rules placed it: the same cells over the same columns.
    Rules::Piece expected = s.Piece;
    int pivot = s.Pivot;
    for (int t = 0; t < plan.Turns; ++t)
        pivot = Rules::Turn_Piece(expected, pivot);
    for (int i = 0; i < Rules::Piece::Size; ++i)
        if (gm.Block_Current[static_cast<std::size_t>(i)].Block_Type != expected[i])
            throw std::runtime_error("the piece turned differently in the game than in the rules");
    const Rules::Piece dropped = expected;

    m_Result.reset();
    gm.Block_Move("Down");
    if (!Settle(Settle_Limit)) throw std::runtime_error("a turn did not end within its time");

    Turn_Outcome out;
    out.Safe = plan.Safe;
    if (m_Result) {
        out.Decided = true;
        out.Win = *m_Result;
        bool same_piece = gm.Block_Pivot_Index == plan.Pivot;
        for (int i = 0; i < Rules::Piece::Size && same_piece; ++i)
            same_piece = gm.Block_Current[static_cast<std::size_t>(i)].Block_Type == dropped[i];
        out.Lost_In_Own_Turn = !out.Win && same_piece;
    }
    return out;
}

Stage_Outcome Player::Play_Stage(int stage, int run, int turn_limit) {
    GM_ControlCenter& gm = Game();
    m->engine.Rng().Seed(Run_Seed(m_Seed, stage, run));
    gm.continue_Switch = true;
    Enter_Stage(stage, true);
    Stage_Outcome out;
    while (out.Turns < turn_limit) {
        const Turn_Outcome t = Play_One_Turn();
        ++out.Turns;
        if (!t.Decided) continue;
        out.Win = t.Win;
        if (!t.Win)
            out.Cause = !t.Safe              ? Loss_Cause::Cornered
                        : t.Lost_In_Own_Turn ? Loss_Cause::Mismatch
                                             : Loss_Cause::Skill;
        out.Damage = gm.Stage_Score;
        return out;
    }
    out.Win = false;
    out.Cause = Loss_Cause::Turn_Limit;
    out.Damage = gm.Stage_Score;
    return out;
}

} // namespace Bot
