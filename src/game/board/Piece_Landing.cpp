// The landing of a dropped piece, a stepped routine.
//
// The piece's filled cells enter board rows 0 to 2 (piece row r over board row r) and fall one row per
// pass, each on its own, until the cell below is filled or the cell reaches the bottom row; the rule is
// Rules::Landing, run here pass by pass. Cells are handled bottom row first, right to left, so a cell
// above another follows it into the row it has just left in the same pass. Each resting cell plays its
// landing burst (effect 5, 6 or 7 by shape) with sound. Passes are 0.02 s apart; after the last one the
// turn's resolution starts as a routine of its own and the landing ends.
//
// The state is Game_Playing_BlockCheck from the first step on, so no steering command and no drop from
// the timer reaches the piece while it falls; the turn or the monsters' turn gives the state back.
#include "game/GM_ControlCenter.h"
#include "rules/Landing.h"
#include "views/Controller_Block.h"

namespace {
constexpr double Pass_Wait = 0.02;
} // namespace

host::Routine GM_ControlCenter::Block_Down() {
    m_Match.State = GameState::Game_Playing_BlockCheck;
    Arrow_Init();

    Rules::Landing landing(m_Match.Piece, m_Match.Pivot);
    Rules::Pass_Steps steps;
    for (;;) {
        // The pass works on the match's board itself: it is the board, not this routine's copy.
        const bool falling = landing.Pass(m_Match.Board, &steps);
        for (const Rules::Fall_Step& s : steps) {
            Block_Current[static_cast<std::size_t>(s.Id)].Block_GameObject->Set_Active(false);
            if (s.Left >= 0)
                Block_All[static_cast<std::size_t>(s.Left)]
                    .Block_GameObject->Get<Controller_Block>()
                    ->SetSkin("Box");
            if (s.Entered >= 0)
                Block_All[static_cast<std::size_t>(s.Entered)]
                    .Block_GameObject->Get<Controller_Block>()
                    ->SetSkin(Block_SpriteName(s.Code));
            if (s.Rest >= 0)
                Effect_Play(Effect_Kind::Block, m_Match.Board[s.Rest] + 4, Board_Cell_Position(s.Rest),
                            {0, 0, 0}, true);
        }
        if (!falling) break;
        co_await host::Wait_Seconds(Pass_Wait);
    }
    Turn_Pass(Match_Rules::Turn_Kind::Landing);
}
