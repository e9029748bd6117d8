#pragma once
// The rules of a match, on the Match value alone: no view, no wait, no effect.
//
// These are the pieces a turn is made of (rules/Turn.h puts them in order, one step at a time) and the
// whole turns at once that tools, the bot and tests call, which are loops over the turn's steps: a copy
// of a match played either way ends each turn as the same match.
#include "base/Math.h"
#include "rules/Collapse.h"
#include "rules/Landing.h"
#include "rules/Match.h"
#include "rules/Runs.h"
#include "rules/Skills.h"

namespace Match_Rules {

// What the steps need beyond the match: settings of the game and of its tables.
struct Setup {
    int Type_Number = 4; // shapes are drawn from 1 up to this, exclusive
    Rules::Combo_Scores Scores = Rules::Default_Combo_Score;
    float Fixed_Step = 0.02f; // the engine's fixed step: the board's jolt draws once per step
    int Stages = 1;           // stages in the table: a win of the last one keeps its index
};

// ---- The chain ---------------------------------------------------------------------------------------

// A new turn's counters: the runs from 0, the damage of the line checks from nothing.
void Begin_Turn(Match& m);
// The board's jolt after a clear: one offset for every fixed step it lasts, drawn from the match's
// generator when the clear happens, played back by the board's shake.
constexpr float Jolt_Seconds = 0.3f;
int Jolt_Steps(float step);
void Draw_Jolt(Match& m, int steps, host::Vec3* out);
// BlockDamage_Calculate_Combo: the combo bonus, and the turn's damage into the account.
void End_Chain(Match& m);

// ---- The damage step and the result ------------------------------------------------------------------

// The target takes the account (Rules::Hit_Target); its life and the stage score follow.
Rules::Target_Hit Stage_Tile_Check(Match& m);
// The living monster of lowest slot, -1 when none lives.
int Next_Living(const Match& m);
// What a stage's end leaves to show: the result, the stage that was played, whether the continue was
// still on offer when it ended.
struct Stage_Outcome {
    bool Win = false;
    int Played = 0;
    bool Continue_Offered = false;
};
// The stage's end: the run's score, the next stage after a win (not past the last), the continue used
// up after a loss.
Stage_Outcome Stage_End(Match& m, bool win, const Setup& setup);

// ---- Pieces -----------------------------------------------------------------------------------------

// A fresh preview: three random shapes in cells 0, 1 and 2 (Draw_Preview_Cell, one draw each).
void Next_Preview(Match& m, const Setup& setup);
void Draw_Preview_Cell(Match& m, int cell, const Setup& setup);
// Block_Make: the preview's piece becomes the piece at the start pivot, a fresh preview is drawn, the
// guides follow.
void Block_Make(Match& m, const Setup& setup);
// The landing guides of the piece where it stands, found from scratch.
void Mark_Guides(Match& m);

// ---- The monsters' turn -----------------------------------------------------------------------------

// Monster_Skill_Check for one slot: a living monster that prepares a skill counts one turn towards it;
// true when the skill is due now.
bool Monster_Skill_Check(Match& m, int slot);
// After a due skill: the count starts again and the next skill is drawn.
void Skill_Done(Match& m, int slot);

// ---- A monster's skill ------------------------------------------------------------------------------

// What a skill does, decided at its start with every draw it makes (Plan_Skill). The turn sends its
// flights to these cells and plays it: the falls pass by pass (Skill_Fall, Column_Cell_Fall), the other
// kinds at once (Apply_Skill), then the board's resolution when Resolves, and last the landing guides
// found again on the board it left (not when the skill decided the stage).
struct Skill_Effect {
    enum class Kind {
        None,    // a skill number that does nothing
        Drop,    // cell k falls from row Dead_Line into Drop.Columns[k] with Drop.Codes[k], all together
        Column,  // Count obstacles fall from row Dead_Line into Column, one after another
        Cells,   // board cell Cells[k] takes Codes[k]
        Preview, // the preview's cells Cells become obstacles
        Heal,    // the monster regains Heal life, never above its starting life
    };
    Kind What = Kind::None;
    Rules::Skill_Drop Drop;
    int Column = 0;
    int Count = 0;
    Rules::Skill_Cells Cells;
    Rules::Fixed_List<int, Rules::Board_Cells> Codes;
    int Heal = 0;
    bool Resolves = false; // new codes may have formed runs: a skill's turn resolution follows
};
// Slot `slot`'s skill `skill` with `power` on the match as it stands, drawing from its generator.
Skill_Effect Plan_Skill(Match& m, int slot, int skill, int power);
// The fall of a Drop, and the fall of cell k of a Column: Rules::Cell_Fall passes on the match's board.
Rules::Cell_Fall Skill_Fall(const Skill_Effect& e);
Rules::Cell_Fall Column_Cell_Fall(const Skill_Effect& e, int k);
// The effect's change at once (the falls to their end); not the resolution that may follow.
void Apply_Skill(Match& m, int slot, const Skill_Effect& e);

// ---- Whole turns at once, for tools and tests: loops over the turn's steps (rules/Turn.h) -------------

// Slot `slot` uses skill `skill` with `power`, its own turn resolution included.
void Use_Skill(Match& m, int slot, int skill, int power, const Setup& setup);
// The monsters' turn: every living monster counts, and each one that is due uses its skill; it stops
// once a skill has decided the stage, and hands the piece to the player otherwise.
void Monster_Turn(Match& m, const Setup& setup);
// The piece dropped where it stands, and the whole turn that follows: the chain, the damage step, the
// next piece and the monsters' turn, up to the hand-over (or the stage's end).
void Drop_Turn(Match& m, const Setup& setup);

} // namespace Match_Rules
