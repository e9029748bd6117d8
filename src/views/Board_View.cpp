// The board's view (see Board_View.h): the match's cells shown whole or step by step.
//
// The order inside each step is the order the player sees things happen in: a clear shakes the board
// first, then each cleared cell bursts and each shape among them flies to the target, then the combo
// numbers show, then the obstacles beside the runs go, and last the columns fall. Only the listed
// position of a cell that the rules mark as sounding carries sound, so a row of bursts makes one sound.
#include "views/Board_View.h"

#include "platform/Node.h"
#include "platform/ui/Sprite.h"
#include "views/Controller_Block.h"
#include "views/Controller_Shake.h"

namespace {

constexpr float Guide_Opacity = 0.3f;
constexpr float Shake_Amount = 0.015f;
// The effect numbers of the cells' bursts.
constexpr int Run_Burst = 9;      // a run's cell about to clear
constexpr int Obstacle_Burst = 4; // an obstacle beside a run, cleared with it
constexpr int Landing_Burst = 4;  // added to the code of a cell that comes to rest
constexpr int Skill_Flight = 4;   // a skill's flight to a cell it turns into an obstacle

Controller_Block& View(const Board_View::Block_Property& cell) {
    return *cell.Block_GameObject->Get<Controller_Block>();
}

host::Sprite* Overlay(const Board_View::Block_Property& cell) {
    host::Node* node = View(cell).Block_sprite;
    return node ? node->Get<host::Sprite>() : nullptr;
}

template <class Codes>
void Show_Cells(const std::vector<Board_View::Block_Property>& views, const Codes& codes) {
    for (std::size_t i = 0; i < views.size(); ++i) {
        const int code = codes[static_cast<int>(i)];
        View(views[i]).SetSkin(Board_View::Code_Name(code));
        views[i].Block_GameObject->Set_Active(code != Rules::Code::Empty);
    }
}

} // namespace

std::string Board_View::Code_Name(int code) {
    static const char* const names[] = {"Box", "Circle", "Triangle", "Square", "Disturb"};
    if (code < 0 || code > Rules::Code::Disturb) return "";
    return names[code];
}

void Board_View::Show_Cell(int idx, int code) {
    View(Block_All.at(static_cast<std::size_t>(idx))).SetSkin(Code_Name(code));
}

void Board_View::Show_Empty_Cell(int idx) {
    const Block_Property& cell = Block_All.at(static_cast<std::size_t>(idx));
    View(cell).SetSkin("Box");
    if (host::Sprite* s = Overlay(cell)) s->name = "Box";
}

host::Vec3 Board_View::Cell_Position(int idx) const {
    return Block_All.at(static_cast<std::size_t>(idx)).Block_GameObject->local_position;
}

host::Vec3 Board_View::Next_Cell_Position(int idx) const {
    const host::Node& view = *Block_Next.at(static_cast<std::size_t>(idx)).Block_GameObject;
    return Camera->World_To_Local(view.World_Position());
}

void Board_View::Show_Board(const Rules::Board& board) {
    for (std::size_t i = 0; i < Block_All.size(); ++i) {
        View(Block_All[i]).SetSkin(Code_Name(board[static_cast<int>(i)]));
        if (host::Sprite* overlay = Overlay(Block_All[i])) {
            overlay->name = "Box";
            overlay->alpha = 1;
        }
    }
}

void Board_View::Show_Piece(const Rules::Piece& piece, int pivot_pos) {
    Show_Cells(Block_Current, piece);
    Show_Pivot(pivot_pos);
}

void Board_View::Show_Pivot(int pivot_pos) {
    Piece_Parent->local_position = {Block_PixelSize * static_cast<float>(pivot_pos), Block_PixelSize, 0};
}

void Board_View::Show_Preview(const Rules::Preview& preview) {
    Show_Cells(Block_Next, preview);
}

void Board_View::Show_Guides(const Rules::Guide_List& guides) {
    for (const Rules::Guide& g : guides)
        if (host::Sprite* overlay = Overlay(Block_All[static_cast<std::size_t>(g.Index)])) {
            overlay->name = Code_Name(g.Code);
            overlay->alpha = Guide_Opacity;
        }
}

void Board_View::Clear_Guides(const Rules::Guide_List& gone, const Rules::Board& board) {
    for (const Rules::Guide& guide : gone) {
        const Block_Property& cell = Block_All[static_cast<std::size_t>(guide.Index)];
        if (host::Sprite* overlay = Overlay(cell)) {
            overlay->name = "Box";
            overlay->alpha = 1;
        }
        View(cell).SetSkin(Code_Name(board[guide.Index]));
    }
}

void Board_View::Show_Made_Piece(const Match& m, const Rules::Guide_List& gone) {
    Clear_Guides(gone, m.Board);
    // Every cell off, then the new piece's three cells on (one without a shape stays off).
    for (Block_Property& cell : Block_Current) {
        View(cell).SetSkin("Box");
        cell.Block_GameObject->Set_Active(false);
    }
    Show_Pivot(m.Pivot_Pos());
    for (int i : {1, 2, 4}) {
        host::Node& view = *Block_Current[static_cast<std::size_t>(i)].Block_GameObject;
        view.Get<Controller_Block>()->SetSkin(Code_Name(m.Piece[i]));
        view.Set_Active(m.Piece[i] != Rules::Code::Empty);
    }
    Show_Preview(m.Preview);
    Show_Guides(m.Guides);
}

void Board_View::Show_Step(const Match_Rules::Turn& turn, const Match& m, Effect_Sink& fx, host::Vec3 target,
                           host::Vec3 monster) {
    using Kind = Match_Rules::Step_Kind;
    switch (turn.Last().What) {
    case Kind::Block_Down:
        Show_Landing_Pass(turn, m, fx);
        return;
    case Kind::Block_Check:
        Show_Bursts(turn.Check(), m, fx);
        return;
    case Kind::Block_LeftMove:
        Show_Clear(turn, fx, target);
        return;
    case Kind::Block_Make:
        Show_Made_Piece(m, turn.Guides_Gone());
        return;
    case Kind::Monster_SkillUse:
        Show_Flights(turn.Effect(), fx, monster);
        return;
    case Kind::Skill_Fall:
        Show_Skill_Pass(turn.Fall(), fx);
        return;
    case Kind::Skill_Apply:
        Show_Skill_Change(turn.Effect(), fx);
        return;
    case Kind::Skill_End:
        if (turn.Last().Guides_Changed) {
            Clear_Guides(turn.Guides_Gone(), m.Board);
            Show_Guides(m.Guides);
        }
        return;
    default:
        return;
    }
}

void Board_View::Show_Landing_Pass(const Match_Rules::Turn& turn, const Match& m, Effect_Sink& fx) {
    Clear_Guides(turn.Guides_Gone(), m.Board);
    // Each cell's look moves from the piece into the board; a cell that comes to rest bursts.
    for (const Rules::Fall_Step& s : turn.Fall()) {
        Block_Current[static_cast<std::size_t>(s.Id)].Block_GameObject->Set_Active(false);
        if (s.Left >= 0) View(Block_All[static_cast<std::size_t>(s.Left)]).SetSkin("Box");
        if (s.Entered >= 0) View(Block_All[static_cast<std::size_t>(s.Entered)]).SetSkin(Code_Name(s.Code));
        if (s.Rest >= 0)
            fx.Effect_Play(Effect_Kind::Block, m.Board[s.Rest] + Landing_Burst, Cell_Position(s.Rest),
                           {0, 0, 0}, true);
    }
}

void Board_View::Show_Bursts(const Rules::Check_Result& check, const Match& m, Effect_Sink& fx) {
    const int count = check.Clear.Size();
    for (int k = 0; k < count; ++k) {
        const int idx = check.Clear[k];
        if (m.Board[idx] != Rules::Code::Empty)
            fx.Effect_Play(Effect_Kind::Block, Run_Burst, Cell_Position(idx), {0, 0, 0}, k + 1 == count);
    }
}

void Board_View::Show_Clear(const Match_Rules::Turn& turn, Effect_Sink& fx, host::Vec3 target) {
    if (auto* shake = Board_Parent->Get<Controller_Shake>())
        // The jolts are the match's draws, made with the clear; the shake plays them back step by step.
        shake->Play_Jolts(Match_Rules::Jolt_Seconds, Shake_Amount,
                          std::vector<host::Vec3>(turn.Jolts(), turn.Jolts() + turn.Jolt_Count()));
    const Rules::Clear_Result& cleared = turn.Clear();
    for (const Rules::Cleared_Cell& c : cleared.Cells) {
        const host::Vec3 at = Cell_Position(c.Index);
        fx.Effect_Play(Effect_Kind::Block, c.Code, at, {0, 0, 0}, c.Sound);
        if (Rules::Is_Shape(c.Code)) {
            fx.Effect_Play(Effect_Kind::Tail, c.Code, at, target, true);
            fx.Effect_Arrival(Effect_Kind::Stock, c.Code, target, c.Sound);
        }
        Show_Empty_Cell(c.Index);
    }
    for (const Rules::Run& run : turn.Check().Runs)
        fx.Combo_Text(run.Combo, Cell_Position(run.First));
    for (const Rules::Cleared_Cell& d : cleared.Disturbs) {
        View(Block_All[static_cast<std::size_t>(d.Index)]).SetSkin("Box");
        fx.Effect_Play(Effect_Kind::Block, Obstacle_Burst, Cell_Position(d.Index), {0, 0, 0}, d.Sound);
    }
    for (const Rules::Cell_Move& move : cleared.Moves) {
        View(Block_All[static_cast<std::size_t>(move.To)]).SetSkin(Code_Name(move.Code));
        View(Block_All[static_cast<std::size_t>(move.From)]).SetSkin("Box");
    }
}

void Board_View::Show_Flights(const Match_Rules::Skill_Effect& e, Effect_Sink& fx, host::Vec3 monster) {
    using Kind = Match_Rules::Skill_Effect::Kind;
    // Falling cells fly to the row where they will enter the board.
    const auto entry = [this](int column) {
        return Cell_Position(Rules::Board_Index(Rules::Dead_Line, column));
    };
    switch (e.What) {
    case Kind::Column:
        fx.Effect_Play(Effect_Kind::Tail, Skill_Flight, monster, entry(e.Column), true);
        return;
    case Kind::Drop:
        for (int k = 0; k < e.Drop.Columns.Size(); ++k)
            fx.Effect_Play(Effect_Kind::Tail, e.Drop.Codes[k], monster, entry(e.Drop.Columns[k]), true);
        return;
    case Kind::Cells:
        for (int k = 0; k < e.Cells.Size(); ++k)
            fx.Effect_Play(Effect_Kind::Tail, e.Codes[k], monster, Cell_Position(e.Cells[k]), true);
        return;
    case Kind::Preview:
        for (int j : e.Cells)
            fx.Effect_Play(Effect_Kind::Tail, Skill_Flight, monster, Next_Cell_Position(j), true);
        return;
    case Kind::Heal:
    case Kind::None:
        return;
    }
}

void Board_View::Show_Skill_Pass(const Rules::Pass_Steps& steps, Effect_Sink& fx) {
    // Only the first landing of a pass sounds, so that a row of obstacles lands with one sound.
    bool sound = true;
    for (const Rules::Fall_Step& s : steps) {
        if (s.Left >= 0) Show_Cell(s.Left, Rules::Code::Empty);
        if (s.Entered >= 0) Show_Cell(s.Entered, s.Code);
        if (s.Rest >= 0) {
            fx.Effect_Play(Effect_Kind::Block, s.Code + Landing_Burst, Cell_Position(s.Rest), {0, 0, 0},
                           sound);
            sound = false;
        }
    }
}

void Board_View::Show_Skill_Change(const Match_Rules::Skill_Effect& e, Effect_Sink& fx) {
    using Kind = Match_Rules::Skill_Effect::Kind;
    if (e.What == Kind::Cells) {
        for (int k = 0; k < e.Cells.Size(); ++k) {
            fx.Effect_Play(Effect_Kind::Magic, e.Codes[k], Cell_Position(e.Cells[k]), {0, 0, 0}, true);
            Show_Cell(e.Cells[k], e.Codes[k]);
        }
    } else if (e.What == Kind::Preview) {
        for (int j : e.Cells) {
            fx.Effect_Play(Effect_Kind::Magic, Rules::Code::Disturb, Next_Cell_Position(j), {0, 0, 0}, true);
            View(Block_Next[static_cast<std::size_t>(j)]).SetSkin(Code_Name(Rules::Code::Disturb));
        }
    }
}
