#pragma once
// A turn of a match, one step per call: the one place where the order of a turn is decided.
//
// A drop's turn: the piece's cells fall pass by pass (Block_Down); the chain (Block_Check finds the
// runs, Block_LeftMove clears them and collapses the columns, again until the board is stable); the
// combo bonus joins the account (BlockDamage_Calculate_Combo); the dead-line test (Lost); the damage
// step (Stage_Tile_Check; while the target died the next living monster is aimed at, Retarget, and takes
// what is left, which is nothing; Won when none lives); then the next piece (Block_Make) and the
// monsters' turn: each living monster counts (Monster_Skill_Check), and one that is due uses its skill
// (Monster_SkillUse plans it with all its draws; its cells fall pass by pass or change at once; skills
// that recolour or drop new cells resolve the board with a chain and a damage step of their own;
// Skill_End finds the guides again; Skill_Done draws the next skill). Last the piece is handed over
// (Hand_Over). A decided stage ends (Stage_End) instead of going on.
//
// Next takes exactly one step on the match and says what it was; the caller reads that step's events
// afterwards (the runs, what was cleared, the cells that moved, the hit, the skill's plan) and never
// takes the step itself. Every draw of the match's generator and every decision of order is made inside
// Next, so the game's routine that shows a turn and a loop that takes it at once (Drop_Turn,
// Use_Skill) leave the same match. Each step names the pause the game rests after showing it; the
// seconds are the game's (its table of waits), the rules only say which.
#include <array>
#include <cstdint>

#include "base/Math.h"
#include "rules/Chain.h"
#include "rules/Landing.h"
#include "rules/Match_Rules.h"

namespace Match_Rules {

// The rests of a turn, by name.
enum class Pause : std::uint8_t {
    None,
    Pass,     // between two passes of falling cells
    Burst,    // the found runs burst before they clear
    Collapse, // after a clear that removed a shape, before the next check
    Test,     // after the chain, before the dead-line test (when its last clear removed a shape)
    Damage,   // after the damage step
    Win,      // before the result of a won stage
    Flight,   // a skill's flights reach their cells
    Heal,     // before a heal shows
    Frame,    // one frame: the end of a turn's resolution
};

enum class Step_Kind : std::uint8_t {
    Block_Down,                  // a pass of the dropped piece's cells: Fall(); the first also Guides_Gone()
    Block_Check,                 // the runs of the board: Check() (empty: the board is stable)
    Block_LeftMove,              // the runs cleared, the columns collapsed: Clear(), the board's Jolts()
    BlockDamage_Calculate_Combo, // the chain's end: the bonus and the turn's damage joined the account
    Lost,                        // a cell was left in the dead zone: the stage is lost
    Stage_Tile_Check,            // the target (Slot) took the account: Hit
    Retarget,                    // the dead target's mark passed to the living monster Slot
    Won,                         // no monster lives: the stage is won
    Stage_End,                   // the stage's end applied to the match: Outcome
    Block_Make,                  // the next piece and the preview made, the guides found: Guides_Gone()
    Monster_Skill_Check,         // monster Slot counted towards its skill: Due, or Turns_Left
    Monster_SkillUse,            // monster Slot begins Skill with Power, planned: Effect()
    Skill_Fall,                  // a pass of a skill's falling cells: Fall()
    Skill_Apply,                 // the skill's change of cells, preview or life, at once: Effect()
    Resolved,                    // a skill's own resolution is over, the stage goes on
    Skill_End,                   // the skill is over; unless the stage was decided the guides were
                                 // found again (Guides_Changed, the old ones Guides_Gone())
    Skill_Done,                  // monster Slot's count starts again and its next skill is drawn:
                                 // Ready, Turns_Left
    Hand_Over,                   // the piece is the player's
};

// One step: what it was, and the pause after it.
struct Step {
    Step_Kind What = Step_Kind::Block_Down;
    Pause Then = Pause::None;
    int Slot = -1;               // the monster the step is about
    bool Due = false;            // Monster_Skill_Check: the skill is used now
    bool Ready = false;          // Skill_Done: a skill is in preparation
    int Turns_Left = 0;          // Monster_Skill_Check when not due, Skill_Done when Ready: turns to count
    int Skill = -1;              // Monster_SkillUse
    int Power = 0;               // Monster_SkillUse
    bool Guides_Changed = false; // Skill_End
    Rules::Target_Hit Hit;       // Stage_Tile_Check
    Stage_Outcome Outcome;       // Stage_End
};

class Turn {
public:
    // The turn of the piece dropped where it stands.
    static Turn Drop();
    // Monster `slot` uses skill `skill` with `power` as the monsters' turn does, its own resolution
    // included, and no more: no count, no hand-over (a tool's or a test's skill).
    static Turn Skill_Use(int slot, int skill, int power);
    // The monsters' turn alone, up to the hand-over, as a drop's turn ends with it after the next piece.
    static Turn Monsters();

    // Takes the next step on `m`; false when the turn is over (nothing was done then).
    bool Next(Match& m, const Setup& setup);

    // The step just taken, and its events (each valid until the next step).
    const Step& Last() const { return m_Step; }
    const Rules::Check_Result& Check() const { return m_Chain.Check(); }
    const Rules::Clear_Result& Clear() const { return m_Chain.Clear(); }
    // The board's jolt after a clear: one offset per fixed step it lasts.
    const host::Vec3* Jolts() const { return m_Jolts.data(); }
    int Jolt_Count() const { return m_Jolt_Count; }
    const Rules::Pass_Steps& Fall() const { return m_Fall; }
    const Skill_Effect& Effect() const { return m_Effect; }
    const Rules::Guide_List& Guides_Gone() const { return m_Guides_Gone; }

    static constexpr int Max_Jolts = 64;

private:
    enum class Phase : std::uint8_t {
        Land,         // the dropped piece's cells fall
        Check,        // the chain looks for runs ...
        Clear,        // ... and clears those it found
        Chain_End,    // the bonus
        Dead_Line,    // the dead-line test, then the damage step
        Hit,          // the damage step
        After_Hit,    // a dead target: the next living monster, or the win
        Stage_End,    // the stage's end (m_Win)
        Resolved,     // a skill's own resolution is over
        Make,         // the next piece
        Count,        // the monsters count, from slot m_Slot on
        Skill_Begin,  // monster m_Slot begins its skill
        Skill_Change, // the skill's cells fall or change
        Skill_End,    // the guides found again
        Skill_Done,   // the next skill drawn
        Hand_Over,
        Over,
    };

    Step& Take(Step_Kind what, Pause then = Pause::None);
    void Begin_Chain(Match& m);
    void Land(Match& m);
    void Chain_Step(Match& m, const Setup& setup);
    void Hit(Match& m);
    void After_Death(Match& m);
    void After_Resolution();
    bool Count(Match& m);
    void Skill_Begin(Match& m);
    bool Skill_Change(Match& m);
    void After_Change(Match& m);
    void Skill_End(Match& m);
    void Skill_Done(Match& m);

    Phase m_Phase = Phase::Over;
    bool m_Monsters = false;  // a drop's turn: the monsters' turn follows the damage step
    bool m_Resolving = false; // the chain and the damage step are a skill's own resolution
    bool m_Win = false;       // Stage_End: the stage was won
    Step m_Step;

    Rules::Landing m_Landing{Rules::Piece{}, 0};
    bool m_First_Pass = true;
    Rules::Chain m_Chain;
    std::array<host::Vec3, Max_Jolts> m_Jolts{};
    int m_Jolt_Count = 0;
    Rules::Pass_Steps m_Fall;
    Rules::Guide_List m_Guides_Gone;

    int m_Slot = 0;   // the monster counting or acting
    int m_Skill = -1; // its skill and power
    int m_Power = 0;
    bool m_Frame_Owed = false; // the drop's resolution ends a frame after its last step; a skill's rests
                               // have paid it
    Skill_Effect m_Effect;
    Rules::Cell_Fall m_Skill_Fall; // a Drop's cells, or the Column's cell now falling
    int m_Column_Cell = 0;         // a Column's cell now falling
};

} // namespace Match_Rules
