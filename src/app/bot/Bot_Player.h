#pragma once
// The bot at the controls of the real game on the headless backend.
//
// It plays as a player does: while m_GameState is Game_Playing_BlockSelect it reads the board, the piece,
// the preview and the monsters from the controller, asks the planner for a move, touches the monster to
// aim at (Change_Tile_Pivot), turns and steps the piece (Block_Move "Rotation", "Left", "Right") and drops
// it ("Down"). Then frames of 1/60 s run, every wait of the landing, the turn, the monsters' skills and
// the banner played out, until the player holds a piece again or the stage is decided.
//
// A stage is prepared as Game_StagePlay_Ready(i, true) prepares it, with the game's random generator
// seeded from the run's seed and the stage and run numbers, so that every (seed, stage, run) is the same
// game whatever was played before it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/bot/Planner.h"

namespace host {
class Engine;
class Headless_Backend;
} // namespace host
class Game_App;
class GM_ControlCenter;

namespace Bot {

// Why a stage was lost.
enum class Loss_Cause {
    Cornered,   // every placement of the piece left a cell in the dead zone
    Skill,      // a monster's skill decided it (its own turn resolution after a safe drop)
    Mismatch,   // a drop the rules called safe lost in the game: the bot's rules and the game disagree
    Turn_Limit, // the stage went on past the turn limit (the bot gives it up)
};
const char* Loss_Cause_Name(Loss_Cause cause);
constexpr int Loss_Cause_Count = 4;

struct Stage_Outcome {
    bool Win = false;
    Loss_Cause Cause = Loss_Cause::Cornered; // when lost
    int Turns = 0;                           // pieces dropped
    int Damage = 0;                          // Stage_Score at the result: damage dealt to the monsters
};

struct Turn_Outcome {
    bool Decided = false; // the stage ended in this turn
    bool Win = false;
    bool Safe = true;              // the planner found a drop that keeps the dead zone empty
    bool Lost_In_Own_Turn = false; // the loss came before the next piece was made
};

class Player {
public:
    // The game's data is under `asset_root`; saves and service files go to a private temporary
    // directory that is removed at the end.
    Player(const std::filesystem::path& asset_root, std::uint64_t seed, Weights weights = Weights{});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    GM_ControlCenter& Game();
    host::Engine& Engine();
    int Stage_Count() const;
    double Game_Time() const;

    // Prepares stage `stage` (from 0) fresh and plays it to its result, or gives it up after `turn_limit`
    // turns. Play starts when the banner has played.
    Stage_Outcome Play_Stage(int stage, int run, int turn_limit);

    // Prepares `stage` as the flow does, with the random generator left as it is, and waits out the
    // banner. Used by the soak, which goes from stage to stage as a player does.
    void Enter_Stage(int stage, bool fresh);

    // One turn: the move, then frames until the player holds the next piece or the stage is decided.
    // Throws std::runtime_error when the game refuses a command the rules allow or stops answering.
    Turn_Outcome Play_One_Turn();

    // Frames until the stage banner has gone and the player holds the piece; throws when it never comes.
    void Wait_For_Banner(int stage);

    // Frames until the player may act or the stage is decided; false when `max_seconds` pass first.
    bool Settle(double max_seconds);

    std::int64_t Frames() const { return m_Frames; }

private:
    Situation Read_Situation();
    void Frame();

    struct Parts;
    std::unique_ptr<Parts> m;
    Weights m_Weights;
    std::uint64_t m_Seed;
    std::int64_t m_Frames = 0;
    std::optional<bool> m_Result; // set by the game's result watch
};

// The random seed of one stage's run: spread from the bot's seed by a fixed mixing of the numbers.
std::uint64_t Run_Seed(std::uint64_t seed, int stage, int run);

} // namespace Bot
