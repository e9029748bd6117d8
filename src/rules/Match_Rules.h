#pragma once
// The rules of a match, step by step, on the Match value alone: no view, no wait, no effect.
//
// These are the steps the game's stepped routines take, in the same order and with the same draws from
// the match's generator; the routines wait, burst, fly and show between them, and nothing else. The
// same steps taken back to back (Drop_Turn, Use_Skill) are a whole turn on the rules alone, for tools and
// tests: a copy of a match played either way ends each turn as the same match.
//
// The order of a turn: the landing; the chain (Check_Lines, the jolt's draws, Clear_Lines, again until
// stable; End_Chain); the dead-line test; the damage step (Damage_Target, and while the target died the
// next living one is aimed at and takes the damage left, which is none); then a landing's turn makes the
// next piece (Make_Piece) and the monsters take their turn (Count_Skill, Use_Skill, Skill_Done for each
// monster that is due), while a skill's own turn stops after the damage step.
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
// The runs of the board (Rules::Chain_Check on the match's counters). False when the board is stable.
bool Check_Lines(Match& m, Rules::Check_Result& check, const Setup& setup);
// The board's jolt after a clear: one offset for every fixed step it lasts, drawn from the match's
// generator when the clear happens, played back by the board's shake.
constexpr float Jolt_Seconds = 0.3f;
int Jolt_Steps(float step);
void Draw_Jolt(Match& m, int steps, host::Vec3* out);
// Clears what `check` found and collapses the columns; true when a shape cell was cleared.
bool Clear_Lines(Match& m, const Rules::Check_Result& check, Rules::Clear_Result& out);
// The combo bonus, and the turn's damage into the account.
void End_Chain(Match& m);

// ---- The damage step and the result ------------------------------------------------------------------

// The target takes the account (Rules::Hit_Target); its life and the stage score follow.
Rules::Target_Hit Damage_Target(Match& m);
// The living monster of lowest slot, -1 when none lives.
int Next_Living(const Match& m);
// The stage's end: the run's score, the next stage after a win (not past the last), the continue used
// up after a loss.
void Stage_End(Match& m, bool win, const Setup& setup);

// ---- Pieces -----------------------------------------------------------------------------------------

// A fresh preview: three random shapes in cells 0, 1 and 2 (Draw_Preview_Cell, one draw each).
void Next_Preview(Match& m, const Setup& setup);
void Draw_Preview_Cell(Match& m, int cell, const Setup& setup);
// The preview's piece becomes the piece at the start pivot, a fresh preview is drawn, the guides follow.
void Make_Piece(Match& m, const Setup& setup);
// The landing guides of the piece where it stands, found from scratch.
void Mark_Guides(Match& m);

// ---- The monsters' turn -----------------------------------------------------------------------------

// Slot `slot` counts one turn towards the skill it prepares; true when the skill is due now.
bool Count_Skill(Match& m, int slot);
// After a due skill: the count starts again and the next skill is drawn.
void Skill_Done(Match& m, int slot);

// ---- A monster's skill ------------------------------------------------------------------------------

// What a skill does, decided at its start with every draw it makes. The game's skill routine sends its
// flights to these cells, waits, and plays it: the falls pass by pass (Skill_Fall, Column_Cell_Fall), the
// other kinds at once (Apply_Skill), then the board's resolution when Resolves, and last the landing
// guides found again on the board it left (Mark_Guides; not when the skill decided the stage). Use_Skill
// takes it all at once.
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

// ---- Whole steps at once, for tools and tests ---------------------------------------------------------

// A turn's resolution as the game's turn routine takes it, without its waits. A skill's turn (the
// recolour and the unmatched drops) stops after the damage step.
enum class Turn_Kind { Landing, Skill };
void Resolve_Turn(Match& m, Turn_Kind kind, const Setup& setup);
// Slot `slot` uses skill `skill` with `power`, its own turn resolution included.
void Use_Skill(Match& m, int slot, int skill, int power, const Setup& setup);
// The monsters' turn: every living monster counts, and each one that is due uses its skill; it stops
// once a skill has decided the stage, and hands the piece to the player otherwise.
void Monster_Turn(Match& m, const Setup& setup);
// The piece dropped where it stands, and the whole turn that follows.
void Drop_Turn(Match& m, const Setup& setup);

} // namespace Match_Rules
