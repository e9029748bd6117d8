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
#include "game/rules/Landing.h"
#include "views/Controller_Block.h"

namespace {
constexpr double Pass_Wait = 0.02;
} // namespace

host::Routine GM_ControlCenter::Block_Down() {
    m_GameState = GameState::Game_Playing_BlockCheck;
    Arrow_Init();

    Rules::Piece piece;
    for (int i = 0; i < Rules::Piece::Size; ++i)
        piece[i] = static_cast<std::uint8_t>(Block_Current[static_cast<std::size_t>(i)].Block_Type);
    Rules::Landing landing(piece, Block_Pivot_Index);
    Rules::Pass_Steps steps;
    for (;;) {
        // The cells are read again every pass: the board is the cell records', not this routine's.
        Rules::Board board;
        for (std::size_t i = 0; i < Block_All.size(); ++i)
            board.Cells[i] = static_cast<std::uint8_t>(Block_All[i].Block_Type);
        const bool falling = landing.Pass(board, &steps);
        for (const Rules::Fall_Step& s : steps) {
            Block_Current[static_cast<std::size_t>(s.Id)].Block_GameObject->Set_Active(false);
            if (s.Left >= 0) {
                Block_All[static_cast<std::size_t>(s.Left)].Block_Type = 0;
                Block_All[static_cast<std::size_t>(s.Left)]
                    .Block_GameObject->Get<Controller_Block>()
                    ->SetSkin("Box");
            }
            if (s.Entered >= 0) {
                Block_Property& cell = Block_All[static_cast<std::size_t>(s.Entered)];
                cell.Block_Type = s.Code;
                cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(s.Code));
            }
            if (s.Rest >= 0) {
                const Block_Property& cell = Block_All[static_cast<std::size_t>(s.Rest)];
                Effect_Play("Block", cell.Block_Type + 4, cell.Block_GameObject->local_position, {0, 0, 0},
                            true);
            }
        }
        if (!falling) break;
        co_await host::Wait_Seconds(Pass_Wait);
    }
    Turn_Pass(false, false);
}
