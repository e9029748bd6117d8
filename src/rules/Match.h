#pragma once
// A match: everything a stage in progress is, as one plain value.
//
// The controller owns one Match and keeps no second copy of any of it: the views (cells, monsters,
// markers, labels, the timer bar) show what the match says, and the game's logic reads only the match.
// A Match can be copied, compared and hashed, so that a tool or a test can set one up, play it on the
// rules alone, and compare the outcome with the game's.
//
// Between turns the match is complete. While a landing, a turn or a skill runs, the routine doing it
// also holds the step it is at (the runs it found and is about to clear, the cells still falling);
// those live in the routine, and the match is brought up to date at every step.
#include <array>
#include <cstdint>
#include <vector>

#include "base/Random.h"
#include "rules/Board_Codes.h"
#include "rules/Damage.h"
#include "rules/Piece.h"

// The state of play.
enum class Game_State {
    Game_Playing_BlockSelect = 0, // the player steers; only here do input, drop timer and options act
    Game_Playing_BlockCheck = 1,  // a landing, a turn or a monster skill is running
    Game_Pause = 2,               // the tutorial or the option page is open
    Game_Result_Lose = 3,         // the stage is lost; the result screen follows
    Game_Result_Win = 4,          // the stage is won; the result screen follows
};

// One monster slot. Life 0 means empty or dead. The three skill lists are the slot's own copies of its
// kind's lists and are indexed together.
struct Monster_Slot {
    int Type = 0;     // the monster's shape code 1 to 3
    int Life_Max = 0; // the life it started with; the ceiling for healing
    int Life = 0;
    std::vector<int> Skill;       // skill numbers; a first -1 means no skill
    std::vector<int> Skill_Power; // per skill
    std::vector<int> Skill_Turn;  // per skill: turns counted before it fires
    int Select_Number = 0;        // index into the skill lists of the skill in preparation
    int CoolTime = 0;             // monster turns counted towards it

    // Whether Select_Number names a skill (-1 or an index beyond the lists names none).
    bool Skill_Ready() const;
    bool operator==(const Monster_Slot&) const = default;
};

constexpr int Monster_Slots = 3;

struct Match {
    Rules::Board Board;             // cell codes; rows 0 .. Dead_Line - 1 empty whenever a turn has ended
    Rules::Piece Piece;             // the falling piece; its column 0 stands over board column Pivot
    Rules::Preview Preview;         // the next piece in cells 0, 1 and 2
    int Pivot = Rules::Start_Pivot; // may be -1 or above 4 while the piece's outer column is empty
    Rules::Guide_List Guides;       // board cells showing where the piece's cells would land

    std::array<Monster_Slot, Monster_Slots> Monsters{};
    int Monster_Count = 0; // slots 0 .. Monster_Count - 1 take part in the stage
    int Target = 0;        // the targeted slot

    Rules::Shape_Damage Account;     // damage of the turn waiting for the target; emptied by the damage
                                     // step and by restarts
    Rules::Shape_Damage Turn_Damage; // damage of the turn's line checks before the combo bonus
    int Check_Combo = 0;             // runs of the turn so far; then the turn's combo bonus

    int Stage_Score = 0; // the stage: 0 when prepared, + damage at each damage step
    int Total_Score = 0; // the run: 0 at a new game, + Stage_Score at each result

    float Drop_Limit = 0; // seconds the player has for a piece before it drops by itself
    float Drop_Count = 0; // seconds counted so far, in whole fixed steps

    Game_State State = Game_State::Game_Playing_BlockSelect;
    int Stage = 0;              // the stage's index in the stage table
    bool Continue_Offer = true; // the one continue after a loss is still on offer
    host::Random Random;        // the game's one generator: every draw of the rules and the views

    // Where the piece's column 0 is drawn, in cells from the board's third column.
    int Pivot_Pos() const { return Pivot - 3; }

    bool operator==(const Match&) const = default;
};

// A hash of every field, the same on every machine and build (FNV-1a over the fields in the order of
// Visit_Fields in rules/Match_Fields.h, integers little-endian, floats by their bits).
std::uint64_t Hash(const Match& m);
