// The soak (see Soak.h). The bounds of the pools are generous multiples of what start-up makes (100
// effect sets, 20 texts): a pool grows by one only when all its members are busy, so it settles at the
// most that ever play at once, and a pool that keeps growing is a leak of busy members. (The lists of one
// turn are the rules' turn's own, bounded by their capacity.)
#include "app/bot/Soak.h"

#include <ostream>

#include "app/bot/Bot_Player.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "rules/Runs.h"
#include "views/GM_UI.h"

namespace Bot {

namespace {

using GameState = GM_ControlCenter::GameState;

constexpr std::size_t Max_Effect_Sets = 400;
constexpr std::size_t Max_Texts = 80;
constexpr std::size_t Max_Back_Stack = 4;
constexpr std::size_t Max_Routines = 500;
// Soak keeps no more than this many faults; one bad state can produce a line for each cell of a
// grid.
constexpr int Max_Faults = 20;

// A grid of the match: every cell holds a cell code.
template <int W, int H>
void Check_Codes(std::vector<std::string>& out, const char* name, const Rules::Grid<W, H>& grid) {
    // One comparison covers the whole range: cell codes are unsigned, and Disturb is the highest
    // code allowed.
    for (int i = 0; i < W * H; ++i)
        if (grid[i] > Rules::Code::Disturb)
            out.push_back(std::string(name) + " cell " + std::to_string(i) + " holds code " +
                          std::to_string(grid[i]));
}

// The views of a grid: one per cell, in index order.
void Check_Views(std::vector<std::string>& out, const char* name,
                 const std::vector<GM_ControlCenter::Block_Property>& views, std::size_t size) {
    if (views.size() != size) {
        out.push_back(std::string(name) + " has " + std::to_string(views.size()) + " cell views, not " +
                      std::to_string(size));
        // With the wrong number of views the positions mean little, so the index test is left out
        // and one fault stands for the grid.
        return;
    }
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i].Block_Index != static_cast<int>(i))
            out.push_back(std::string(name) + " cell " + std::to_string(i) + " has index " +
                          std::to_string(views[i].Block_Index));
}

// The bound itself is allowed: 80 texts pass and 81 are a fault.
void Bound(std::vector<std::string>& out, const char* name, std::size_t size, std::size_t bound) {
    if (size > bound)
        out.push_back(std::string(name) + " holds " + std::to_string(size) + ", more than " +
                      std::to_string(bound));
}

} // namespace

// Reads the game between turns and returns a line per fault. The grids come first, because later
// checks rely on their contents; then the columns, piece, preview and monsters, and last the pool
// sizes.
std::vector<std::string> Check_Game(GM_ControlCenter& gm, host::Engine& engine) {
    std::vector<std::string> out;
    const Match& m = gm.m_Match;
    Check_Views(out, "the board", gm.m_Board.Block_All, Rules::Board_Cells);
    Check_Views(out, "the piece", gm.m_Board.Block_Current, Rules::Piece::Size);
    Check_Views(out, "the preview", gm.m_Board.Block_Next, Rules::Preview::Size);
    Check_Codes(out, "the board", m.Board);
    Check_Codes(out, "the piece", m.Piece);
    Check_Codes(out, "the preview", m.Preview);
    // Stops here when a grid is already wrong, since the checks below would mostly repeat the same
    // damage in other words.
    if (!out.empty()) return out;

    // Some rules hold only while the player is to move: the empty dead zone, the three filled
    // piece cells and the living target. After a decided turn the match is in another state, and
    // those are passed over.
    const bool playing = m.State == GameState::Game_Playing_BlockSelect;
    for (int c = 0; c < Rules::Board_Width; ++c) {
        bool filled_above = false;
        // Goes from the top row down, so an empty cell met after a filled one is a hole. The break
        // reports one hole per column; a single gap would otherwise bring a line for each empty
        // cell in it.
        for (int r = 0; r < Rules::Board_Height; ++r) {
            const int code = m.Board.At(r, c);
            if (code != Rules::Code::Empty) {
                filled_above = true;
                if (playing && r < Rules::Dead_Line)
                    out.push_back("the dead zone holds a cell at row " + std::to_string(r) + ", column " +
                                  std::to_string(c) + " while the player moves");
            } else if (filled_above) {
                out.push_back("column " + std::to_string(c) + " has an empty cell at row " +
                              std::to_string(r) + " under a filled one");
                break;
            }
        }
    }
    if (playing) {
        int filled = 0;
        for (std::uint8_t code : m.Piece.Cells)
            filled += code != Rules::Code::Empty ? 1 : 0;
        if (filled != 3) out.push_back("the piece has " + std::to_string(filled) + " filled cells");
    }
    // The preview uses its first three cells; the rest have to stay empty in every state.
    for (int i = 3; i < Rules::Preview::Size; ++i)
        if (m.Preview[i] != Rules::Code::Empty)
            out.push_back("preview cell " + std::to_string(i) + " is filled");

    if (gm.Block_Stage_GameObjectList.size() != Monster_Slots) {
        out.push_back("there are " + std::to_string(gm.Block_Stage_GameObjectList.size()) +
                      " monster slot views");
        return out;
    }
    const int monsters = m.Monster_Count;
    if (monsters < 1 || monsters > 3)
        out.push_back("the stage has " + std::to_string(monsters) + " monsters");
    // Covers all slots, not just the first `monsters`. An unused slot passes with life 0 of 0.
    for (int k = 0; k < Monster_Slots; ++k) {
        const Monster_Slot& slot = m.Monsters[static_cast<std::size_t>(k)];
        if (slot.Life < 0 || slot.Life > slot.Life_Max)
            out.push_back("monster slot " + std::to_string(k) + " has life " + std::to_string(slot.Life) +
                          " of " + std::to_string(slot.Life_Max));
    }
    if (playing) {
        const int t = m.Target;
        // The order matters: the target is tested against the monster count before it is used as
        // an index.
        if (t < 0 || t >= monsters || m.Monsters[static_cast<std::size_t>(t)].Life <= 0)
            out.push_back("the target, slot " + std::to_string(t) + ", is not a living monster");
    }

    Bound(out, "the effect pool", gm.EffectLists.size(), Max_Effect_Sets);
    Bound(out, "the text pool", gm.TextLists.size(), Max_Texts);
    Bound(out, "the back stack", gm.BackSpace_List.size(), Max_Back_Stack);
    Bound(out, "the running routines", engine.Routines().Live_Routines(), Max_Routines);
    return out;
}

// Each round plays one turn, checks the game and, if the stage was decided, presses the result
// screen's button and waits for the next stage. It ends after `turns` turns or with the round that
// found a fault.
Soak_Result Soak(Player& player, std::int64_t turns, std::ostream* progress) {
    GM_ControlCenter& gm = player.Game();
    Soak_Result result;
    // Stamps a fault with the turn count and the stage at the moment of the call, so it has to be
    // called before either moves on. The stage is shown from 1.
    auto fault = [&](const std::string& what) {
        if (static_cast<int>(result.Faults.size()) < Max_Faults)
            result.Faults.push_back("after turn " + std::to_string(result.Turns) + " (stage " +
                                    std::to_string(gm.m_Match.Stage + 1) + "): " + what);
    };
    // Checks the state before any turn; a fault here reads "after turn 0" and keeps the loop from
    // starting.
    for (const std::string& f : Check_Game(gm, player.Engine()))
        fault(f);
    while (result.Turns < turns && result.Faults.empty()) {
        const Turn_Outcome t = player.Play_One_Turn();
        // Counted before the check, so a fault names the turn that caused it.
        ++result.Turns;
        for (const std::string& f : Check_Game(gm, player.Engine()))
            fault(f);
        if (progress && result.Turns % 1000 == 0)
            *progress << "soak: " << result.Turns << " turns, " << result.Stages_Won << " stages won, "
                      << result.Stages_Lost << " lost\n"
                      << std::flush;
        // The stage is still open, so there is no result screen to answer and the next turn
        // follows directly.
        if (!t.Decided) continue;
        const Controller_Result& r = *gm.m_UI->Result;
        // The result screen's controls, as a player chooses them.
        if (t.Win) {
            ++result.Stages_Won;
            // After the last stage the screen offers only the way back to stage 1.
            if (r.Clear->Active_Self())
                gm.Game_Stage_Next();
            else
                gm.Back_Stage(true);
        } else {
            ++result.Stages_Lost;
            // The button shown decides: with the continue on offer the same match goes on,
            // otherwise the stage starts again.
            gm.Select_RewardAD(r.Fail_Continue_Button->Active_Self() ? "Retry_Continue" : "ReStart");
        }
        // The stage is read after the button was pressed, so this waits for the stage now being
        // entered, and the next turn does not begin too early.
        player.Wait_For_Banner(gm.m_Match.Stage);
        // Keeps the maximum, because the stage falls back to the first after the last one is won.
        result.Furthest = std::max(result.Furthest, gm.m_Match.Stage);
        // A second check in the same round, for faults made by changing or restarting the stage
        // rather than by the turn.
        for (const std::string& f : Check_Game(gm, player.Engine()))
            fault(f);
    }
    return result;
}

} // namespace Bot
