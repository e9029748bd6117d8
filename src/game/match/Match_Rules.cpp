// The rules of a match, step by step (see Match_Rules.h). Every draw from the match's generator is made
// here, at the step where the game makes it, so that the routines that show a turn and the turn taken at
// once draw the same numbers in the same order.
#include "game/match/Match_Rules.h"

#include <algorithm>

#include "game/rules/Landing.h"
#include "game/rules/Skills.h"
#include "game/rules/Turn.h"

namespace Match_Rules {

namespace {

// Monster_Turn stops on this, since a skill that resolves a turn can end the stage.
bool Decided(Game_State s) {
    return s == Game_State::Game_Result_Win || s == Game_State::Game_Result_Lose;
}

// Cells falling from row Dead_Line together, pass after pass, until all rest.
void Fall(Match& m, const Rules::Skill_Drop& drop) {
    Rules::Cell_Fall fall;
    // Columns and Codes are parallel lists: entry k of both describes one cell.
    for (int k = 0; k < drop.Columns.Size(); ++k)
        fall.Add({k, Rules::Dead_Line, drop.Columns[k], drop.Codes[k]});
    Rules::Fall_All(m.Board, fall);
}

} // namespace

// Must run before the first Check_Lines of a turn: End_Chain leaves its own result in Check_Combo,
// and the next count would start from that. Account is left alone.
void Begin_Turn(Match& m) {
    m.Check_Combo = 0;
    m.Turn_Damage = {};
}

bool Check_Lines(Match& m, Rules::Check_Result& check, const Setup& setup) {
    return Rules::Chain_Check(m.Board, m.Check_Combo, m.Turn_Damage, check, setup.Scores);
}

int Jolt_Steps(float step) {
    // The shake counts its time down by whole fixed steps and jolts on every step it has time left.
    int steps = 0;
    // A last, partial step counts as a whole one. The step must be positive, or the loop would not
    // end.
    for (float left = Jolt_Seconds; left > 0; left -= step)
        ++steps;
    return steps;
}

// Advances the generator once per step, so it has to be called even where nobody looks at the
// vectors. The caller provides room for steps entries.
void Draw_Jolt(Match& m, int steps, host::Vec3* out) {
    for (int k = 0; k < steps; ++k)
        out[k] = m.Random.Inside_Unit_Sphere();
}

bool Clear_Lines(Match& m, const Rules::Check_Result& check, Rules::Clear_Result& out) {
    return Rules::Clear_And_Collapse(m.Board, check, out);
}

// Replaces the run count by the value Chain_End returns, so it belongs once at the end of a chain,
// after the last Check_Lines.
void End_Chain(Match& m) {
    m.Check_Combo = Rules::Chain_End(m.Check_Combo, m.Turn_Damage, m.Account);
}

Rules::Target_Hit Damage_Target(Match& m) {
    Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(m.Target));
    const Rules::Target_Hit hit = Rules::Hit_Target(s.Type, s.Life, m.Account);
    m.Stage_Score += hit.Damage;
    // A dead monster gets exactly 0, which is what Next_Living and Count_Skill test.
    if (!hit.Alive)
        s.Life = 0;
    else if (hit.Damage > 0)
        s.Life = hit.Life;
    return hit;
}

// The lowest living slot, wherever the target was; -1 means none is left, which Resolve_Turn takes
// as the win.
int Next_Living(const Match& m) {
    for (int k = 0; k < m.Monster_Count; ++k)
        if (m.Monsters[static_cast<std::size_t>(k)].Life > 0) return k;
    return -1;
}

void Stage_End(Match& m, bool win, const Setup& setup) {
    // Stage_Score is added but not reset here, so a second call for the same stage would count it
    // twice.
    m.Total_Score += m.Stage_Score;
    if (win) {
        // Stops at the last stage: with 3 stages, Stage goes 0, 1, 2 and then stays 2.
        if (m.Stage + 1 < setup.Stages) ++m.Stage;
    } else {
        m.Continue_Offer = false;
    }
}

void Next_Preview(Match& m, const Setup& setup) {
    m.Preview = {};
    for (int j = 0; j < 3; ++j)
        Draw_Preview_Cell(m, j, setup);
}

void Draw_Preview_Cell(Match& m, int cell, const Setup& setup) {
    m.Preview[cell] = static_cast<std::uint8_t>(m.Random.Range(1, setup.Type_Number));
}

// The piece must take the preview before Next_Preview overwrites it, and the guides come last
// because they are searched from the new piece and pivot.
void Make_Piece(Match& m, const Setup& setup) {
    m.Piece = Rules::Piece_From_Preview(m.Preview);
    m.Pivot = Rules::Start_Pivot;
    Next_Preview(m, setup);
    Mark_Guides(m);
}

void Mark_Guides(Match& m) {
    m.Guides.Clear();
    Add_Guides(m);
}

void Add_Guides(Match& m) {
    // A cell that already is a guide is not free: the search sees it as filled.
    Rules::Board board = m.Board;
    // The marks go into a copy, so the match's own board keeps its cells.
    for (const Rules::Guide& g : m.Guides)
        board[g.Index] = Rules::Code::Disturb;
    Rules::Guide_List found;
    Rules::Find_Guides(board, m.Piece, m.Pivot, found);
    for (const Rules::Guide& g : found)
        m.Guides.Push(g);
}

// Counts one turn for the slot and tells whether its skill is due. With a Skill_Turn of 3 the
// third call returns true; a dead monster or one without a usable skill does not count.
bool Count_Skill(Match& m, int slot) {
    Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
    if (s.Life <= 0 || !s.Skill_Ready()) return false;
    s.CoolTime += 1;
    return s.CoolTime >= s.Skill_Turn[static_cast<std::size_t>(s.Select_Number)];
}

void Skill_Done(Match& m, int slot) {
    Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
    s.CoolTime = 0;
    // Draws even when there is just one skill, so each skill used costs a draw.
    s.Select_Number = m.Random.Range(0, static_cast<int>(s.Skill.size()));
}

void Resolve_Turn(Match& m, Turn_Kind kind, const Setup& setup) {
    Begin_Turn(m);
    Rules::Check_Result check;
    Rules::Clear_Result cleared;
    host::Vec3 jolt[64];
    // The cap keeps Draw_Jolt inside the 64 entries of jolt, and so also limits the draws per
    // clear.
    const int steps = std::min(Jolt_Steps(setup.Fixed_Step), 64);
    // Each collapse can form new runs, so the board is checked again until none is found. The jolt
    // is drawn once per found check, before the clear.
    while (Check_Lines(m, check, setup)) {
        Draw_Jolt(m, steps, jolt);
        Clear_Lines(m, check, cleared);
    }
    End_Chain(m);
    // Tested before the damage: a filled dead zone loses even if this turn's damage would have
    // killed the last monster.
    if (Rules::Dead_Zone_Filled(m.Board)) {
        m.State = Game_State::Game_Result_Lose;
        Stage_End(m, false, setup);
        return;
    }
    // After a kill the next living monster becomes the target and is hit from the account in the
    // same turn, until one survives or none is left.
    for (;;) {
        if (Damage_Target(m).Alive) break;
        const int next = Next_Living(m);
        if (next < 0) {
            m.State = Game_State::Game_Result_Win;
            Stage_End(m, true, setup);
            return;
        }
        m.Target = next;
    }
    // A skill's resolution ends here: the piece was already made by the landing, and going on
    // would start Monster_Turn again from inside itself.
    if (kind == Turn_Kind::Skill) return;
    Make_Piece(m, setup);
    Monster_Turn(m, setup);
}

void Use_Skill(Match& m, int slot, int skill, int power, const Setup& setup) {
    m.State = Game_State::Game_Playing_BlockCheck;
    host::Random& random = m.Random;
    switch (skill) {
    case 0:
        Fall(m, Rules::Obstacle_Row());
        return;
    case 2:
        Fall(m, Rules::Obstacles_In_Columns(power, random));
        return;
    case 6: {
        // One draw for the whole skill. Each obstacle comes to rest before the next enters, so
        // they pile up in this column.
        const int column = random.Range(0, Rules::Board_Width);
        for (int k = 0; k < power; ++k) {
            Rules::Cell_Fall fall;
            fall.Add({k, Rules::Dead_Line, column, Rules::Code::Disturb});
            Rules::Fall_All(m.Board, fall);
        }
        return;
    }
    case 15:
        Fall(m, Rules::Unmatched_Drops(m.Board, power, random));
        Resolve_Turn(m, Turn_Kind::Skill, setup);
        return;
    case 1:
    case 3:
    case 8:
    case 12:
    case 14: {
        // The cells are all picked before the first is overwritten, so the picks do not see the
        // new obstacles. Skills 3 and 14 draw no numbers.
        Rules::Skill_Cells cells;
        if (skill == 1)
            cells = Rules::Pick_From_Top(m.Board, power, random);
        else if (skill == 3)
            cells = Rules::Highest_Tops(m.Board, power);
        else if (skill == 8)
            cells = Rules::Lowest_In_Column(m.Board, power, random).Cells;
        else if (skill == 12)
            cells = Rules::Column_Run_From_Top(m.Board, power, random);
        else
            cells = Rules::Column_Tops(m.Board);
        for (int c : cells)
            m.Board[c] = Rules::Code::Disturb;
        return;
    }
    case 4: {
        // The reach is limited to the preview's size, whatever the power.
        const int reach = std::min(Rules::Preview_Reach(power), Rules::Preview::Size);
        for (int j = 0; j < reach; ++j)
            if (m.Preview[j] != Rules::Code::Empty) m.Preview[j] = Rules::Code::Disturb;
        return;
    }
    case 5: {
        Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
        // Heals up to Life_Max: at 80 of 100 a power of 30 adds 20, at 50 it adds the full 30.
        s.Life += s.Life + power > s.Life_Max ? s.Life_Max - s.Life : power;
        return;
    }
    case 7: {
        const Rules::Recolour picks = Rules::Pick_From_Bottom(m.Board, power, random);
        for (int k = 0; k < picks.Cells.Size(); ++k)
            m.Board[picks.Cells[k]] = static_cast<std::uint8_t>(picks.Codes[k]);
        Resolve_Turn(m, Turn_Kind::Skill, setup);
        return;
    }
    default:
        return;
    }
}

void Monster_Turn(Match& m, const Setup& setup) {
    // Life is tested when a slot's own turn comes, so a monster killed by the resolution of an
    // earlier slot's skill does not act.
    for (int i = 0; i < m.Monster_Count; ++i) {
        if (!Count_Skill(m, i)) continue;
        const Monster_Slot& s = m.Monsters[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(s.Select_Number);
        Use_Skill(m, i, s.Skill[k], s.Skill_Power[k], setup);
        // Comes before the test for a decided match, so the draw of the next skill is made even
        // when this one ended the stage.
        Skill_Done(m, i);
        if (Decided(m.State)) return;
    }
    // Gives play back to the player; the drop and each skill had set Game_Playing_BlockCheck.
    m.State = Game_State::Game_Playing_BlockSelect;
}

// Plays a whole drop at once. The piece must be on the board before Resolve_Turn looks for runs;
// unless the stage ends, that call also makes the next piece and runs the monsters' turn.
void Drop_Turn(Match& m, const Setup& setup) {
    m.State = Game_State::Game_Playing_BlockCheck;
    m.Guides.Clear();
    m.Drop_Count = 0;
    Rules::Land_Piece(m.Board, m.Piece, m.Pivot);
    Resolve_Turn(m, Turn_Kind::Landing, setup);
}

} // namespace Match_Rules
