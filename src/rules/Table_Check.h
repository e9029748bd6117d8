#pragma once
// What the game can play. The table format lets through rows that would break a stage: a monster drawn
// from a kind that does not exist, a fourth slot, skill lists that do not line up, a skill nobody
// knows, a falling-cell skill that needs more different columns than the board has, negative lives or
// times. They are refused when the tables load, with the line and the column at fault.
//
// Every value also has a bound that a playable game stays inside, so that the game's arithmetic on them
// cannot overflow (a life is at most Max_Life plus Max_Life, a heal adds at most Max_Life to it) and no
// turn runs away (a skill's power is at most what the board can take). The bounds are far above the
// shipped tables'.
#include <vector>

struct Game_Tables;

namespace Table_Bounds {
constexpr int Max_Stages = 1000;        // rows of the stage table
constexpr int Max_Kinds = 3;            // rows of the monster table: shape codes 1 to 3 (4 is the obstacle)
constexpr int Monster_Slots = 3;        // monsters of one stage
constexpr int Max_Life = 1'000'000;     // StageTile_BasicLife, Life_Max, and skill 5's heal
constexpr int Max_Control_Time = 600;   // seconds to place a piece
constexpr int Max_Probability = 100000; // thresholds are in 1/100000
constexpr int Layout_Count = 19;        // board layouts 0 to 18 (Rules::Layout_Count)
constexpr int Max_Skills = 8;           // entries of a kind's skill lists
constexpr int Max_Skill_Turns = 100;    // monster turns before a skill fires
constexpr int Board_Columns = 7;        // skills 2 and 15 drop into that many different columns at most
constexpr int Board_Rows = 13;          // skill 6 stacks at most a column's worth of cells
constexpr int Board_Cells = 91;         // any other skill changes at most every cell of the board
constexpr int Max_Monster_Life = 2 * Max_Life; // a monster's life at its start: basic life plus its kind's
} // namespace Table_Bounds

// The skill numbers the monsters know; -1 stands for no skill.
bool Is_Known_Skill(int number);

// The largest power skill `number` may have: the columns, a column's rows, the most life, the cells.
int Max_Skill_Power(int number);

// Whether a monster's three skill lists (a kind's, or a slot's copy of them) are within the bounds above:
// as long as each other and no longer than Max_Skills, every skill known, every power within its most,
// every count of turns within Max_Skill_Turns.
bool Skills_Playable(const std::vector<int>& skills, const std::vector<int>& powers,
                     const std::vector<int>& turns);

// Throws a Table_Error for the first row the game cannot play.
void Check_Playable(const Game_Tables& data);
