// The rules of a match, step by step (see Match_Rules.h). Every draw from the match's generator is made
// here, at the step where the game makes it, so that the routines that show a turn and the turn taken at
// once draw the same numbers in the same order.
#include "rules/Match_Rules.h"

#include <algorithm>

#include "rules/Landing.h"
#include "rules/Skills.h"
#include "rules/Turn.h"

namespace Match_Rules {

namespace {

bool Decided(Game_State s) {
    return s == Game_State::Game_Result_Win || s == Game_State::Game_Result_Lose;
}

} // namespace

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
    for (float left = Jolt_Seconds; left > 0; left -= step)
        ++steps;
    return steps;
}

void Draw_Jolt(Match& m, int steps, host::Vec3* out) {
    for (int k = 0; k < steps; ++k)
        out[k] = m.Random.Inside_Unit_Sphere();
}

bool Clear_Lines(Match& m, const Rules::Check_Result& check, Rules::Clear_Result& out) {
    return Rules::Clear_And_Collapse(m.Board, check, out);
}

void End_Chain(Match& m) {
    m.Check_Combo = Rules::Chain_End(m.Check_Combo, m.Turn_Damage, m.Account);
}

Rules::Target_Hit Damage_Target(Match& m) {
    Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(m.Target));
    const Rules::Target_Hit hit = Rules::Hit_Target(s.Type, s.Life, m.Account);
    m.Stage_Score = Rules::Capped_Sum(m.Stage_Score, hit.Damage);
    if (!hit.Alive)
        s.Life = 0;
    else if (hit.Damage > 0)
        s.Life = hit.Life;
    return hit;
}

int Next_Living(const Match& m) {
    for (int k = 0; k < m.Monster_Count; ++k)
        if (m.Monsters[static_cast<std::size_t>(k)].Life > 0) return k;
    return -1;
}

void Stage_End(Match& m, bool win, const Setup& setup) {
    m.Total_Score = Rules::Capped_Sum(m.Total_Score, m.Stage_Score);
    if (win) {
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

void Make_Piece(Match& m, const Setup& setup) {
    m.Piece = Rules::Piece_From_Preview(m.Preview);
    m.Pivot = Rules::Start_Pivot;
    Next_Preview(m, setup);
    Mark_Guides(m);
}

void Mark_Guides(Match& m) {
    Rules::Find_Guides(m.Board, m.Piece, m.Pivot, m.Guides);
}

bool Count_Skill(Match& m, int slot) {
    Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
    if (s.Life <= 0 || !s.Skill_Ready()) return false;
    s.CoolTime += 1;
    return s.CoolTime >= s.Skill_Turn[static_cast<std::size_t>(s.Select_Number)];
}

void Skill_Done(Match& m, int slot) {
    Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
    s.CoolTime = 0;
    s.Select_Number = m.Random.Range(0, static_cast<int>(s.Skill.size()));
}

void Resolve_Turn(Match& m, Turn_Kind kind, const Setup& setup) {
    Begin_Turn(m);
    Rules::Check_Result check;
    Rules::Clear_Result cleared;
    host::Vec3 jolt[64];
    const int steps = std::min(Jolt_Steps(setup.Fixed_Step), 64);
    while (Check_Lines(m, check, setup)) {
        Draw_Jolt(m, steps, jolt);
        Clear_Lines(m, check, cleared);
    }
    End_Chain(m);
    if (Rules::Dead_Zone_Filled(m.Board)) {
        m.State = Game_State::Game_Result_Lose;
        Stage_End(m, false, setup);
        return;
    }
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
    if (kind == Turn_Kind::Skill) return;
    Make_Piece(m, setup);
    Monster_Turn(m, setup);
}

Skill_Effect Plan_Skill(Match& m, int slot, int skill, int power) {
    using Kind = Skill_Effect::Kind;
    host::Random& random = m.Random;
    Skill_Effect e;
    switch (skill) {
    case 0:
    case 2:
    case 15:
        e.What = Kind::Drop;
        if (skill == 0)
            e.Drop = Rules::Obstacle_Row();
        else if (skill == 2)
            e.Drop = Rules::Obstacles_In_Columns(power, random);
        else
            e.Drop = Rules::Unmatched_Drops(m.Board, power, random);
        // Skill 15's cells may form runs: they clear at once, also when nothing was dropped.
        e.Resolves = skill == 15;
        return e;
    case 6:
        e.What = Kind::Column;
        e.Column = random.Range(0, Rules::Board_Width);
        e.Count = power;
        return e;
    case 1:
    case 3:
    case 8:
    case 12:
    case 14:
        // Shape cells become obstacles.
        e.What = Kind::Cells;
        if (skill == 1)
            e.Cells = Rules::Pick_From_Top(m.Board, power, random);
        else if (skill == 3)
            e.Cells = Rules::Highest_Tops(m.Board, power);
        else if (skill == 8)
            e.Cells = Rules::Lowest_In_Column(m.Board, power, random).Cells;
        else if (skill == 12)
            e.Cells = Rules::Column_Run_From_Top(m.Board, power, random);
        else
            e.Cells = Rules::Column_Tops(m.Board);
        for (int k = 0; k < e.Cells.Size(); ++k)
            e.Codes.Push(Rules::Code::Disturb);
        return e;
    case 7: {
        // Shape cells get new codes (an obstacle among them); the runs they form clear at once.
        const Rules::Recolour picks = Rules::Pick_From_Bottom(m.Board, power, random);
        e.What = Kind::Cells;
        e.Cells = picks.Cells;
        e.Codes = picks.Codes;
        e.Resolves = true;
        return e;
    }
    case 4: {
        // The preview's cells become obstacles: they come with the piece after the current one.
        e.What = Kind::Preview;
        const int reach = std::min(Rules::Preview_Reach(power), Rules::Preview::Size);
        for (int j = 0; j < reach; ++j)
            if (m.Preview[j] != Rules::Code::Empty) e.Cells.Push(j);
        return e;
    }
    case 5: {
        const Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
        e.What = Kind::Heal;
        // In 64 bits: a life and a power each far inside an int may not be so together.
        e.Heal = static_cast<long long>(s.Life) + power > s.Life_Max ? s.Life_Max - s.Life : power;
        return e;
    }
    default:
        return e;
    }
}

Rules::Cell_Fall Skill_Fall(const Skill_Effect& e) {
    Rules::Cell_Fall fall;
    for (int k = 0; k < e.Drop.Columns.Size(); ++k)
        fall.Add({k, Rules::Dead_Line, e.Drop.Columns[k], e.Drop.Codes[k]});
    return fall;
}

Rules::Cell_Fall Column_Cell_Fall(const Skill_Effect& e, int k) {
    Rules::Cell_Fall fall;
    fall.Add({k, Rules::Dead_Line, e.Column, Rules::Code::Disturb});
    return fall;
}

void Apply_Skill(Match& m, int slot, const Skill_Effect& e) {
    using Kind = Skill_Effect::Kind;
    switch (e.What) {
    case Kind::Drop: {
        Rules::Cell_Fall fall = Skill_Fall(e);
        Rules::Fall_All(m.Board, fall);
        return;
    }
    case Kind::Column:
        for (int k = 0; k < e.Count; ++k) {
            Rules::Cell_Fall fall = Column_Cell_Fall(e, k);
            Rules::Fall_All(m.Board, fall);
        }
        return;
    case Kind::Cells:
        for (int k = 0; k < e.Cells.Size(); ++k)
            m.Board[e.Cells[k]] = static_cast<std::uint8_t>(e.Codes[k]);
        return;
    case Kind::Preview:
        for (int j : e.Cells)
            m.Preview[j] = Rules::Code::Disturb;
        return;
    case Kind::Heal:
        m.Monsters.at(static_cast<std::size_t>(slot)).Life += e.Heal;
        return;
    case Kind::None:
        return;
    }
}

void Use_Skill(Match& m, int slot, int skill, int power, const Setup& setup) {
    m.State = Game_State::Game_Playing_BlockCheck;
    const Skill_Effect e = Plan_Skill(m, slot, skill, power);
    Apply_Skill(m, slot, e);
    if (e.Resolves) Resolve_Turn(m, Turn_Kind::Skill, setup);
    // Cells dropped on the board, or cleared by the runs a skill forms, move where the piece would land:
    // the guides are found again on the board the skill left (a stage the skill decided keeps what it
    // showed under the result).
    if (!Decided(m.State)) Mark_Guides(m);
}

void Monster_Turn(Match& m, const Setup& setup) {
    for (int i = 0; i < m.Monster_Count; ++i) {
        if (!Count_Skill(m, i)) continue;
        const Monster_Slot& s = m.Monsters[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(s.Select_Number);
        Use_Skill(m, i, s.Skill[k], s.Skill_Power[k], setup);
        Skill_Done(m, i);
        if (Decided(m.State)) return;
    }
    m.State = Game_State::Game_Playing_BlockSelect;
}

void Drop_Turn(Match& m, const Setup& setup) {
    m.State = Game_State::Game_Playing_BlockCheck;
    m.Guides.Clear();
    m.Drop_Count = 0;
    Rules::Land_Piece(m.Board, m.Piece, m.Pivot);
    Resolve_Turn(m, Turn_Kind::Landing, setup);
}

} // namespace Match_Rules
