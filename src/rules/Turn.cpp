// A turn of a match, one step per call (see Turn.h).
//
// Next runs the turn's phases until one of them takes a step, and returns; a phase that has nothing to
// show (a slot that prepares no skill, a target that lived through the damage) moves on within the same
// call. The subtle point is the skill's own resolution: it is the chain and the damage step of a drop's
// turn run again inside the monsters' turn, ending in Resolved (or the stage's end) instead of the next
// piece, after which the skill ends as any other does.
#include "rules/Turn.h"

#include <algorithm>

namespace Match_Rules {

namespace {

bool Decided(Game_State s) {
    return s == Game_State::Game_Result_Win || s == Game_State::Game_Result_Lose;
}

} // namespace

Turn Turn::Drop() {
    Turn t;
    t.m_Phase = Phase::Land;
    t.m_Monsters = true;
    return t;
}

Turn Turn::Skill_Use(int slot, int skill, int power) {
    Turn t;
    t.m_Phase = Phase::Skill_Begin;
    t.m_Slot = slot;
    t.m_Skill = skill;
    t.m_Power = power;
    return t;
}

Turn Turn::Monsters() {
    Turn t;
    t.m_Phase = Phase::Count;
    t.m_Monsters = true;
    return t;
}

Step& Turn::Take(Step_Kind what, Pause then) {
    m_Step = Step{};
    m_Step.What = what;
    m_Step.Then = then;
    return m_Step;
}

bool Turn::Next(Match& m, const Setup& setup) {
    for (;;) {
        switch (m_Phase) {
        case Phase::Land:
            Land(m);
            return true;
        case Phase::Check:
        case Phase::Clear:
            Chain_Step(m, setup);
            return true;
        case Phase::Chain_End:
            End_Chain(m);
            Take(Step_Kind::BlockDamage_Calculate_Combo, m_Chain.Cleared() ? Pause::Test : Pause::None);
            m_Phase = Phase::Dead_Line;
            return true;
        case Phase::Dead_Line:
            if (Rules::Dead_Zone_Filled(m.Board)) {
                m.State = Game_State::Game_Result_Lose;
                Take(Step_Kind::Lost);
                m_Win = false;
                m_Phase = Phase::Stage_End;
                return true;
            }
            m_Phase = Phase::Hit;
            continue;
        case Phase::Hit:
            Hit(m);
            return true;
        case Phase::After_Hit:
            if (m_Step.Hit.Alive) {
                After_Resolution();
                continue;
            }
            After_Death(m);
            return true;
        case Phase::Stage_End: {
            Take(Step_Kind::Stage_End, Pause::Frame).Outcome = Stage_End(m, m_Win, setup);
            m_Phase = m_Resolving ? Phase::Skill_End : Phase::Over;
            return true;
        }
        case Phase::Resolved:
            Take(Step_Kind::Resolved, Pause::Frame);
            m_Phase = Phase::Skill_End;
            return true;
        case Phase::Make:
            m_Guides_Gone = m.Guides;
            Block_Make(m, setup);
            Take(Step_Kind::Block_Make);
            m_Slot = 0;
            m_Frame_Owed = true;
            m_Phase = Phase::Count;
            return true;
        case Phase::Count:
            if (Count(m)) return true;
            m_Phase = Phase::Hand_Over;
            continue;
        case Phase::Skill_Begin:
            Skill_Begin(m);
            return true;
        case Phase::Skill_Change:
            if (Skill_Change(m)) return true;
            continue;
        case Phase::Skill_End:
            Skill_End(m);
            return true;
        case Phase::Skill_Done:
            Skill_Done(m);
            return true;
        case Phase::Hand_Over:
            m.State = Game_State::Game_Playing_BlockSelect;
            // A drop's turn ends a frame after its resolution's last step, the next piece: when no skill
            // rested since, that frame comes after the hand-over.
            Take(Step_Kind::Hand_Over, m_Frame_Owed ? Pause::Frame : Pause::None);
            m_Phase = Phase::Over;
            return true;
        case Phase::Over:
            return false;
        }
    }
}

void Turn::Begin_Chain(Match& m) {
    Begin_Turn(m);
    m_Chain = Rules::Chain{};
    m_Phase = Phase::Check;
}

void Turn::Land(Match& m) {
    if (m_First_Pass) {
        m_First_Pass = false;
        m.State = Game_State::Game_Playing_BlockCheck;
        m_Guides_Gone = m.Guides;
        m.Guides.Clear();
        m.Drop_Count = 0;
        m_Landing = Rules::Landing(m.Piece, m.Pivot);
    } else {
        m_Guides_Gone.Clear();
    }
    // The pass works on the match's board itself.
    const bool falling = m_Landing.Pass(m.Board, &m_Fall);
    Take(Step_Kind::Block_Down, falling ? Pause::Pass : Pause::None);
    if (!falling) Begin_Chain(m);
}

void Turn::Chain_Step(Match& m, const Setup& setup) {
    if (m_Phase == Phase::Clear) {
        // The board's jolt is drawn when the clear happens, before the cells go.
        m_Jolt_Count = std::min(Jolt_Steps(setup.Fixed_Step), Max_Jolts);
        Draw_Jolt(m, m_Jolt_Count, m_Jolts.data());
    }
    switch (m_Chain.Next(m.Board, m.Check_Combo, m.Turn_Damage, setup.Scores)) {
    case Rules::Chain::Step::Runs_Found:
        Take(Step_Kind::Block_Check, Pause::Burst);
        m_Phase = Phase::Clear;
        return;
    case Rules::Chain::Step::Stable:
        Take(Step_Kind::Block_Check);
        m_Phase = Phase::Chain_End;
        return;
    case Rules::Chain::Step::Cleared:
        Take(Step_Kind::Block_LeftMove, m_Chain.Clear().Shapes_Cleared ? Pause::Collapse : Pause::None);
        m_Phase = Phase::Check;
        return;
    }
}

void Turn::Hit(Match& m) {
    Step& s = Take(Step_Kind::Stage_Tile_Check, Pause::Damage);
    s.Slot = m.Target;
    s.Hit = Stage_Tile_Check(m);
    m_Phase = Phase::After_Hit;
}

void Turn::After_Death(Match& m) {
    const int next = Next_Living(m);
    if (next < 0) {
        m.State = Game_State::Game_Result_Win;
        Take(Step_Kind::Won, Pause::Win);
        m_Win = true;
        m_Phase = Phase::Stage_End;
        return;
    }
    // The next living monster takes what is left of the account, which is nothing.
    m.Target = next;
    Take(Step_Kind::Retarget).Slot = next;
    m_Phase = Phase::Hit;
}

void Turn::After_Resolution() {
    if (m_Resolving)
        m_Phase = Phase::Resolved;
    else if (m_Monsters)
        m_Phase = Phase::Make;
    else
        m_Phase = Phase::Over;
}

bool Turn::Count(Match& m) {
    for (; m_Slot < m.Monster_Count; ++m_Slot) {
        const Monster_Slot& s = m.Monsters[static_cast<std::size_t>(m_Slot)];
        if (s.Life <= 0 || !s.Skill_Ready()) continue; // counts nothing, keeps its label
        const bool due = Monster_Skill_Check(m, m_Slot);
        const auto select = static_cast<std::size_t>(s.Select_Number);
        Step& step = Take(Step_Kind::Monster_Skill_Check);
        step.Slot = m_Slot;
        step.Due = due;
        if (due) {
            m_Skill = s.Skill[select];
            m_Power = s.Skill_Power[select];
            m_Phase = Phase::Skill_Begin;
        } else {
            step.Turns_Left = s.Skill_Turn[select] - s.CoolTime;
            ++m_Slot;
        }
        return true;
    }
    return false;
}

void Turn::Skill_Begin(Match& m) {
    using Kind = Skill_Effect::Kind;
    m.State = Game_State::Game_Playing_BlockCheck;
    m_Frame_Owed = false;
    m_Effect = Plan_Skill(m, m_Slot, m_Skill, m_Power);
    const Pause then = m_Effect.What == Kind::Heal   ? Pause::Heal
                       : m_Effect.What == Kind::None ? Pause::None
                                                     : Pause::Flight;
    Step& s = Take(Step_Kind::Monster_SkillUse, then);
    s.Slot = m_Slot;
    s.Skill = m_Skill;
    s.Power = m_Power;
    if (m_Effect.What == Kind::Drop) m_Skill_Fall = Skill_Fall(m_Effect);
    m_Column_Cell = 0;
    if (m_Effect.What == Kind::Column && m_Effect.Count > 0) m_Skill_Fall = Column_Cell_Fall(m_Effect, 0);
    m_Phase = Phase::Skill_Change;
}

bool Turn::Skill_Change(Match& m) {
    using Kind = Skill_Effect::Kind;
    switch (m_Effect.What) {
    case Kind::Drop: {
        // All cells fall together, a rest between passes.
        const bool falling = m_Skill_Fall.Pass(m.Board, &m_Fall);
        Take(Step_Kind::Skill_Fall, falling ? Pause::Pass : Pause::None).Slot = m_Slot;
        if (!falling) After_Change(m);
        return true;
    }
    case Kind::Column: {
        // Cell after cell into one column, a rest after every pass (a cell that cannot enter the column
        // any more still costs one).
        if (m_Column_Cell >= m_Effect.Count) {
            After_Change(m);
            return false;
        }
        if (!m_Skill_Fall.Pass(m.Board, &m_Fall) && ++m_Column_Cell < m_Effect.Count)
            m_Skill_Fall = Column_Cell_Fall(m_Effect, m_Column_Cell);
        Take(Step_Kind::Skill_Fall, Pause::Pass).Slot = m_Slot;
        return true;
    }
    case Kind::Cells:
    case Kind::Preview:
    case Kind::Heal:
        Apply_Skill(m, m_Slot, m_Effect);
        Take(Step_Kind::Skill_Apply).Slot = m_Slot;
        After_Change(m);
        return true;
    case Kind::None:
        After_Change(m);
        return false;
    }
    return false;
}

void Turn::After_Change(Match& m) {
    if (m_Effect.Resolves) {
        // New codes may have formed runs: they clear at once, also when nothing was dropped.
        m_Resolving = true;
        Begin_Chain(m);
    } else {
        m_Phase = Phase::Skill_End;
    }
}

void Turn::Skill_End(Match& m) {
    m_Resolving = false;
    Step& s = Take(Step_Kind::Skill_End);
    s.Slot = m_Slot;
    m_Guides_Gone.Clear();
    // Cells dropped on the board, or cleared by the runs a skill forms, move where the piece would land:
    // the guides are found again on the board the skill left (a stage the skill decided keeps what it
    // showed under the result).
    if (!Decided(m.State)) {
        Rules::Guide_List fresh;
        Rules::Find_Guides(m.Board, m.Piece, m.Pivot, fresh);
        s.Guides_Changed = !(fresh == m.Guides);
        if (s.Guides_Changed) {
            m_Guides_Gone = m.Guides;
            m.Guides = fresh;
        }
    }
    m_Phase = m_Monsters ? Phase::Skill_Done : Phase::Over;
}

void Turn::Skill_Done(Match& m) {
    Match_Rules::Skill_Done(m, m_Slot);
    const Monster_Slot& slot = m.Monsters[static_cast<std::size_t>(m_Slot)];
    Step& s = Take(Step_Kind::Skill_Done);
    s.Slot = m_Slot;
    s.Ready = slot.Skill_Ready();
    if (s.Ready) s.Turns_Left = slot.Skill_Turn[static_cast<std::size_t>(slot.Select_Number)];
    // Once a skill's own resolution has decided the stage no further monster acts.
    if (Decided(m.State)) {
        m_Phase = Phase::Over;
        return;
    }
    ++m_Slot;
    m_Phase = Phase::Count;
}

} // namespace Match_Rules
