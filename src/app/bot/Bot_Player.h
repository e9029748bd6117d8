#pragma once
// The bot at the controls of the real game on the headless backend.
//
// It plays as a player does: while the match is in Game_Playing_BlockSelect it reads the board, the piece,
// the preview and the monsters from the controller, asks the planner for a move, touches the monster to
// aim at (Change_Tile_Pivot), turns and steps the piece (Block_Move "Rotation", "Left", "Right") and drops
// it ("Down"). Then frames of 1/60 s run, every wait of the landing, the turn, the monsters' skills and
// the banner played out, until the player holds a piece again or the stage is decided.
//
// A stage is prepared as Game_StagePlay_Ready(i, Stage_Monsters::Fresh) prepares it, with the game's random
// generator seeded from the run's seed and the stage and run numbers, so that every (seed, stage, run) is the
// same game whatever was played before it.
//
// Below the expert, the player takes its time before it moves: frames run while it decides, the drop
// timer counting, and a piece the timer drops first lands where it stands.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/Random.h"
#include "game/bot/Planner.h"

namespace host {
class Engine;
class Headless_Backend;
} // namespace host
class Game_App;
class GM_ControlCenter;
class Server_Games_Service;

namespace Bot {

// Why a stage was lost.
enum class Loss_Cause {
    Cornered,   // every placement of the piece left a cell in the dead zone
    Skill,      // a monster's skill decided it (its own turn resolution after a safe drop)
    Turn_Limit, // the stage went on past the turn limit (the bot gives it up)
    Timer,      // the drop timer dropped the piece while the player was deciding, and that lost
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
    bool Safe = true;       // the planner found a drop that keeps the dead zone empty
    bool Timed_Out = false; // the drop timer dropped the piece before the player had decided
    double Thought = 0;     // seconds of game time the player took to decide
    int Rank = 0;           // the move's rank among the planner's (0: the best one)
};

// The bot as a games server's client: the game plays against the server at `server` as the player
// `name`, every run with the bot's own seed, its account and replays kept in `data_dir` (a private
// temporary directory when empty). The player then starts in the lobby, signed in: its runs begin as
// the client's do (Bot_Client.h).
struct Client_Setup {
    std::string server;
    std::string name;
    std::filesystem::path data_dir;
};

class Player {
public:
    // The game's data is under `asset_root`; saves and service files go to a private temporary
    // directory that is removed at the end.
    // `skill` sets how well it plays (Level(skill)); its slips and its time to decide are drawn from a
    // random generator of its own, seeded as the game's is, so that the game's own draws stay the same.
    // Without `client` the first stage is prepared and its banner played out; with one, see above.
    Player(const std::filesystem::path& asset_root, std::uint64_t seed, Weights weights = Weights{},
           Skill skill = Skill::Expert, const Client_Setup* client = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    GM_ControlCenter& Game();
    host::Engine& Engine();
    // The games server's client of a Client_Setup; none otherwise.
    Server_Games_Service* Server();
    // One frame of 1/60 s of the game.
    void Frame();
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

    // Every stage played from now on leaves its replay in `dir` (none is removed).
    void Keep_Replays(const std::filesystem::path& dir);
    // After a lost stage the player takes the continue once (the monsters as they were, a fresh board)
    // and plays it out; the stage's outcome stays that of its first play.
    bool Take_Continue = false;

private:
    Situation Read_Situation();

    struct Parts;
    std::unique_ptr<Parts> m;
    Weights m_Weights;
    Skill m_Skill;
    host::Random m_Mind; // the player's slips and time to decide
    std::uint64_t m_Seed;
    std::int64_t m_Frames = 0;
    std::optional<bool> m_Result; // set by the game's result watch
};

// What the planner needs of the game as it stands: the board, the piece, the preview, the monsters and
// the target.
Situation Read_Situation(const GM_ControlCenter& gm);

// The random seed of one stage's run: spread from the bot's seed by a fixed mixing of the numbers.
std::uint64_t Run_Seed(std::uint64_t seed, int stage, int run);

} // namespace Bot
