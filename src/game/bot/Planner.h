#pragma once
// The bot's choice of a move: where the piece goes and which monster it aims at.
//
// Every position a player can give the piece (Rules::Placements: four turns, every reachable column) is
// dropped on a copy of the board with Rules::Play_Turn, which lands it, clears the runs and their chains
// and tests the dead line exactly as a turn of the game does. Each result is scored twice over:
//
//   the reward of the turn: the damage each living monster would take as the target (its own shape
//   counts double, damage beyond its life is lost), a bonus for a kill and a far larger one for the last
//   kill, which wins the stage before the dead line is looked at again;
//   the board it leaves: column heights (a column of ten or more shuts the drop over it), the steps
//   between columns, obstacles (which only clear beside a run) and pairs of equal shapes side by side
//   or one above the other, the seeds of the next runs.
//
// A turn that leaves a cell in the dead zone is never chosen while another is possible. With look-ahead
// on, the best few first moves are also tried with the preview's piece on the board they leave, and a
// first move is worth its reward plus the best the second piece can do; the monsters' skills in between
// are not foreseen. Ties keep the first move in the order of Placements, so the choice is a function of
// the situation alone: a seed replays the same game.
//
// Cells always rest packed at the bottom of their columns (a landing cell falls until a cell stops it,
// a clear collapses its column), so the board never has holes under its cells; an obstacle under shapes
// is the nearest thing to one, and it is what the obstacle weight prices.
#include <array>
#include <string>

#include "rules/Board_Codes.h"
#include "rules/Damage.h"
#include "rules/Piece.h"

namespace Bot {

struct Monster {
    int Type = 0; // shape code 1 to 3: runs of it count double
    int Life = 0; // 0: dead or no monster in the slot
};

struct Situation {
    Rules::Board Board;
    Rules::Piece Piece; // at Pivot, as the game holds it before the first command
    int Pivot = Rules::Start_Pivot;
    Rules::Piece Next; // the preview's piece as it will come in (Rules::Piece_From_Preview)
    bool Has_Next = false;
    std::array<Monster, 3> Monsters{};
    int Target = 0; // the slot targeted now
};

struct Weights {
    double Damage = 10;    // per point of damage the target takes
    double Kill = 60;      // a monster killed
    double Win = 1e6;      // the last monster killed
    double Loss = -1e9;    // a cell left in the dead zone
    double Height = -0.6;  // per column, its height squared
    double Danger = -400;  // per cell of a column above Danger_Height
    int Danger_Height = 7; // cells a column may hold before it threatens the drop over it
    double Bumps = -2;     // per row of difference between neighbouring columns
    double Obstacle = -6;  // per obstacle on the board
    double Buried = -3;    // per shape cell above an obstacle in its column
    double Pair = 3;       // per two equal shapes side by side or one on the other
    double Second = 0.9;   // weight of the preview's piece in a look-ahead
    int Beam = 6;          // first moves tried with the preview's piece
};

struct Plan {
    int Turns = 0;     // "Rotation" commands from the start position
    int Pivot = 0;     // the pivot to step to, then "Down"
    int Target = 0;    // the slot to target before the drop
    double Score = 0;  // what the planner thought of the move
    bool Safe = false; // the drop keeps the dead zone empty
    int Damage = 0;    // the damage the target takes, as foreseen
    int Evaluated = 0; // turns played on copies of the board to choose it
};

// The board's own score, without any reward.
double Board_Score(const Rules::Board& board, const Weights& w);

// The reward of a turn that dealt `dealt` when aimed at slot `target`; `monsters` loses that damage.
double Turn_Reward(const Rules::Shape_Damage& dealt, std::array<Monster, 3>& monsters, int target,
                   const Weights& w, int* damage = nullptr);

// The best target for `dealt`: the living slot whose reward is highest (the lowest slot on a tie);
// `current` when no monster lives or nothing was dealt.
int Best_Target(const Rules::Shape_Damage& dealt, const std::array<Monster, 3>& monsters, int current,
                const Weights& w);

// The move for `s`. A situation whose piece has no filled cell gives the start position. `rank` 0 is the
// best move; rank k the (k+1)-th best of the moves that keep the dead zone empty (the worst of them when
// there are fewer), a player's slip.
Plan Choose(const Situation& s, const Weights& w = Weights{}, bool look_ahead = true, int rank = 0);

// How well a player plays: the bot's skill levels. An expert sees the preview, never slips and moves at
// once; a novice looks at the piece alone, now and then takes one of the next few moves instead of the
// best, and takes a human's time to decide, so that the drop timer may drop the piece first.
enum class Skill { Novice, Casual, Expert };
constexpr int Skill_Count = 3;

struct Skill_Level {
    const char* Name;
    bool Look_Ahead;  // weighs the preview's piece
    double Slip;      // chance that a move is not the best one
    int Slip_Ranks;   // a slip takes one of the next this many moves, each as likely
    double Think_Min; // seconds to decide, drawn evenly between these
    double Think_Max;
};

const Skill_Level& Level(Skill skill);
// The skill named `name` ("novice", "casual", "expert"); false when there is none.
bool Skill_From_Name(const std::string& name, Skill& out);

} // namespace Bot
