// The pieces of a match's turn (see Match_Rules.h); their order is the turn's (rules/Turn.cpp). Every draw
// from the match's generator is made in one of them, so that a turn shown step by step and a turn taken
// at once draw the same numbers in the same order.
#include "rules/Match_Rules.h"

#include <algorithm>

#include "rules/Landing.h"
#include "rules/Skill_Table.h"
#include "rules/Skills.h"
#include "rules/Turn.h"

namespace Match_Rules {

void Begin_Turn(Match& m) {
    m.Check_Combo = 0;
    m.Turn_Damage = {};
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

void End_Chain(Match& m) {
    m.Check_Combo = Rules::Chain_End(m.Check_Combo, m.Turn_Damage, m.Account);
}

Rules::Target_Hit Stage_Tile_Check(Match& m) {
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

Stage_Outcome Stage_End(Match& m, bool win, const Setup& setup) {
    const Stage_Outcome outcome{win, m.Stage, m.Continue_Offer};
    m.Total_Score = Rules::Capped_Sum(m.Total_Score, m.Stage_Score);
    if (win) {
        if (m.Stage + 1 < setup.Stages) ++m.Stage;
    } else {
        m.Continue_Offer = false;
    }
    return outcome;
}

void Next_Preview(Match& m, const Setup& setup) {
    m.Preview = {};
    for (int j = 0; j < 3; ++j)
        Draw_Preview_Cell(m, j, setup);
}

void Draw_Preview_Cell(Match& m, int cell, const Setup& setup) {
    m.Preview[cell] = static_cast<std::uint8_t>(m.Random.Range(1, setup.Type_Number));
}

void Block_Make(Match& m, const Setup& setup) {
    m.Piece = Rules::Piece_From_Preview(m.Preview);
    m.Pivot = Rules::Start_Pivot;
    Next_Preview(m, setup);
    Mark_Guides(m);
}

void Mark_Guides(Match& m) {
    Rules::Find_Guides(m.Board, m.Piece, m.Pivot, m.Guides);
}

bool Monster_Skill_Check(Match& m, int slot) {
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

Skill_Effect Plan_Skill(Match& m, int slot, int skill, int power) {
    using Kind = Skill_Effect::Kind;
    using Plan = Rules::Skill_Plan;
    host::Random& random = m.Random;
    Skill_Effect e;
    const Rules::Skill_Row* row = Rules::Skill_Of(skill);
    if (!row) return e; // no skill has that number: it does nothing
    e.Resolves = row->Resolves;
    const auto obstacles = [&e](const Rules::Skill_Cells& cells) {
        e.What = Kind::Cells;
        e.Cells = cells;
        for (int k = 0; k < e.Cells.Size(); ++k)
            e.Codes.Push(Rules::Code::Disturb);
    };
    switch (row->Plan) {
    case Plan::Obstacle_Row:
        e.What = Kind::Drop;
        e.Drop = Rules::Obstacle_Row();
        return e;
    case Plan::Obstacles_In_Columns:
        e.What = Kind::Drop;
        e.Drop = Rules::Obstacles_In_Columns(power, random);
        return e;
    case Plan::Unmatched_Drops:
        // The cells may form runs: they clear at once, also when nothing was dropped.
        e.What = Kind::Drop;
        e.Drop = Rules::Unmatched_Drops(m.Board, power, random);
        return e;
    case Plan::Column_Stack:
        e.What = Kind::Column;
        e.Column = random.Range(0, Rules::Board_Width);
        e.Count = power;
        return e;
    case Plan::Pick_From_Top:
        obstacles(Rules::Pick_From_Top(m.Board, power, random));
        return e;
    case Plan::Highest_Tops:
        obstacles(Rules::Highest_Tops(m.Board, power));
        return e;
    case Plan::Lowest_In_Column:
        obstacles(Rules::Lowest_In_Column(m.Board, power, random).Cells);
        return e;
    case Plan::Column_Run_From_Top:
        obstacles(Rules::Column_Run_From_Top(m.Board, power, random));
        return e;
    case Plan::Column_Tops:
        obstacles(Rules::Column_Tops(m.Board));
        return e;
    case Plan::Recolour: {
        // Shape cells get new codes (an obstacle among them); the runs they form clear at once.
        const Rules::Recolour picks = Rules::Pick_From_Bottom(m.Board, power, random);
        e.What = Kind::Cells;
        e.Cells = picks.Cells;
        e.Codes = picks.Codes;
        return e;
    }
    case Plan::Spoil_Preview: {
        // The preview's cells become obstacles: they come with the piece after the current one.
        e.What = Kind::Preview;
        const int reach = std::min(Rules::Preview_Reach(power), Rules::Preview::Size);
        for (int j = 0; j < reach; ++j)
            if (m.Preview[j] != Rules::Code::Empty) e.Cells.Push(j);
        return e;
    }
    case Plan::Heal: {
        const Monster_Slot& s = m.Monsters.at(static_cast<std::size_t>(slot));
        e.What = Kind::Heal;
        // In 64 bits: a life and a power each far inside an int may not be so together.
        e.Heal = static_cast<long long>(s.Life) + power > s.Life_Max ? s.Life_Max - s.Life : power;
        return e;
    }
    }
    return e;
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
    Turn turn = Turn::Skill_Use(slot, skill, power);
    while (turn.Next(m, setup)) {
    }
}

void Monster_Turn(Match& m, const Setup& setup) {
    Turn turn = Turn::Monsters();
    while (turn.Next(m, setup)) {
    }
}

void Drop_Turn(Match& m, const Setup& setup) {
    Turn turn = Turn::Drop();
    while (turn.Next(m, setup)) {
    }
}

} // namespace Match_Rules
