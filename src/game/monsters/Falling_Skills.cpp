// The skills that drop new cells onto the board: 0 (an obstacle into every column), 2 (obstacles into
// different random columns), 6 (obstacles one after another into one column) and 15 (cells whose codes
// match none of their landing neighbours, then a turn resolution).
//
// Every dropped cell first shows as a flight from the monster to the cell of row DeadLine above its
// column; after 0.8 s the cells enter that row and fall one row every 0.02 s until they rest on a cell or
// on the bottom row, with a landing effect where they come to rest. Match_Rules::Plan_Skill has drawn the
// columns and codes; the falls are its Rules::Cell_Fall passes on the match's board, and the views show
// each pass at once. A column filled up to row DeadLine receives nothing.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "rules/Landing.h"

namespace {

constexpr double Flight_Seconds = 0.8;
constexpr double Row_Seconds = 0.02;

// One pass of a fall on the board's codes, copied to the cells and their views. A cell that comes to rest
// plays its landing effect; only the first landing of a pass sounds, so that a row of obstacles lands
// with one sound.
bool Fall_Pass(GM_ControlCenter& gm, Rules::Cell_Fall& fall) {
    Rules::Pass_Steps steps;
    const bool falling = fall.Pass(gm.m_Match.Board, &steps);
    bool sound = true;
    for (const Rules::Fall_Step& s : steps) {
        if (s.Left >= 0) gm.Show_Cell(s.Left, Rules::Code::Empty);
        if (s.Entered >= 0) gm.Show_Cell(s.Entered, s.Code);
        if (s.Rest >= 0) {
            gm.Effect_Play(Effect_Kind::Block, s.Code + 4, gm.Board_Cell_Position(s.Rest), {0, 0, 0}, sound);
            sound = false;
        }
    }
    return falling;
}

// All cells of a Drop fall together, one row per pass, with a wait between passes.
host::Routine Group_Fall(GM_ControlCenter* gm, Match_Rules::Skill_Effect effect) {
    Rules::Cell_Fall fall = Match_Rules::Skill_Fall(effect);
    while (Fall_Pass(*gm, fall))
        co_await host::Wait_Seconds(Row_Seconds);
}

// A Column's fall: cell after cell into one column, each from row DeadLine, with a wait after every pass
// (a cell that cannot enter the column any more still costs one).
host::Routine Column_Fall(GM_ControlCenter* gm, Match_Rules::Skill_Effect effect) {
    for (int k = 0; k < effect.Count; ++k) {
        Rules::Cell_Fall fall = Match_Rules::Column_Cell_Fall(effect, k);
        bool falling = true;
        while (falling) {
            falling = Fall_Pass(*gm, fall);
            co_await host::Wait_Seconds(Row_Seconds);
        }
    }
}

} // namespace

host::Routine GM_ControlCenter::Monster_Skill_Falling(Match_Rules::Skill_Effect effect,
                                                      host::Vec3 targetPos) {
    const int entry_row = DeadLine;
    if (effect.What == Match_Rules::Skill_Effect::Kind::Column) {
        Skill_Flight(targetPos, Board_Cell_Position(entry_row * Width_AllBlock_Count + effect.Column), 4);
        co_await host::Wait_Seconds(Flight_Seconds);
        co_await Column_Fall(this, effect);
        co_return;
    }

    const Rules::Skill_Drop& drop = effect.Drop;
    for (int k = 0; k < drop.Columns.Size(); ++k)
        Skill_Flight(targetPos, Board_Cell_Position(entry_row * Width_AllBlock_Count + drop.Columns[k]),
                     drop.Codes[k]);
    co_await host::Wait_Seconds(Flight_Seconds);
    co_await Group_Fall(this, effect);
}
