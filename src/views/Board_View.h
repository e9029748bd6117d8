#pragma once
// The board's view: the cell views of the board, the falling piece and the preview, and what they show
// of a match, whole (a stage resumed, a replay's start) or one step of a turn at a time (a landing
// pass, the bursts of the runs found, a clear and its collapse, a skill's flights, falls and changes,
// the guides found again).
//
// The view owns the cell views once Game_Init has made them (they live as long as the scene) and knows
// the effect numbers of the cells: a landing bursts as its code + 4, a run's cell about to clear as 9, a
// cleared cell as its code (a shape also flies its code to the target and arrives there), an obstacle
// beside a run as 4, a cell a skill changes as its new code ("Magic"). It decides nothing: every code it
// shows is the match's, every cell it touches is one the step names. Effects and texts go to an
// Effect_Sink, the controller's pools.
//
// A cell's look is the skin of its code's name on the cell's skeleton; every skin set restarts the
// cell's idle loop, so the view sets skins exactly where a step changed a cell and nowhere else.
#include <string>
#include <vector>

#include "base/Math.h"
#include "rules/Match.h"
#include "rules/Turn.h"
#include "views/Effect_Kind.h"

namespace host {
class Node;
} // namespace host

// Where the views send their effects and floating texts.
class Effect_Sink {
public:
    virtual void Effect_Play(Effect_Kind kind, int number, host::Vec3 pos, host::Vec3 next_pos,
                             bool sound) = 0;
    // A cleared shape's arrival at the target (effect `kind`, `number`), a moment after its flight left.
    virtual void Effect_Arrival(Effect_Kind kind, int number, host::Vec3 pos, bool sound) = 0;
    // The run count of the turn over a run's first cell as it clears.
    virtual void Combo_Text(int combo, host::Vec3 pos) = 0;

protected:
    ~Effect_Sink() = default;
};

class Board_View {
public:
    // The view of one cell of a grid: owned by the scene (under a GM_PoolManager parent), it carries a
    // Controller_Block and shows the code the match holds for the cell.
    struct Block_Property {
        int Block_Index;              // the cell's index in its list
        host::Node* Block_GameObject; // the cell's view
        Block_Property(int block_index, host::Node* block_gameobject)
            : Block_Index(block_index), Block_GameObject(block_gameobject) {}
    };

    // Stored row by row as the match's grids are; each record's Block_Index equals its index. Filled once
    // by Game_Init (91, 6 and 9 cells).
    std::vector<Block_Property> Block_All;
    std::vector<Block_Property> Block_Next;
    std::vector<Block_Property> Block_Current;
    host::Node* Board_Parent = nullptr; // GM_PoolManager.Block_Tris: carries the board's shake
    host::Node* Piece_Parent = nullptr; // GM_PoolManager.Block_Current_Tris: moved with the pivot
    host::Node* Camera = nullptr;       // the interface camera: the preview's cells in the effects' frame
    float Block_PixelSize = 50;         // edge of one cell in interface units

    // The name of a cell code, which is also its skin ("Box", "Circle", ...; "" for any other).
    static std::string Code_Name(int code);

    // ---- Cells -------------------------------------------------------------------------------------
    void Show_Cell(int idx, int code); // board cell idx shows `code`
    void Show_Empty_Cell(int idx);     // its skin and its overlay "Box"
    host::Vec3 Cell_Position(int idx) const;
    // A preview cell in the frame of the effects (the interface camera's).
    host::Vec3 Next_Cell_Position(int idx) const;

    // ---- The match whole ---------------------------------------------------------------------------
    // Every board cell its code, its overlay cleared (the guides are drawn after).
    void Show_Board(const Rules::Board& board);
    // The piece's cells (each shown while it holds a shape) and the piece where the pivot puts it.
    void Show_Piece(const Rules::Piece& piece, int pivot_pos);
    void Show_Pivot(int pivot_pos);
    void Show_Preview(const Rules::Preview& preview);
    // The guides' overlays: the shape drawn faintly in each guide cell.
    void Show_Guides(const Rules::Guide_List& guides);
    // Guides gone: their overlays back to "Box", their cells' skins again.
    void Clear_Guides(const Rules::Guide_List& gone, const Rules::Board& board);
    // A new piece made: its cells, the pivot, the preview and the guides (the old guides gone first).
    void Show_Made_Piece(const Match& m, const Rules::Guide_List& gone);

    // ---- A step of a turn --------------------------------------------------------------------------
    // What `turn`'s last step shows on the cells. `target` is the targeted monster in the effects' frame
    // (where cleared shapes fly), `monster` the acting monster's (where a skill's flights start).
    void Show_Step(const Match_Rules::Turn& turn, const Match& m, Effect_Sink& fx, host::Vec3 target,
                   host::Vec3 monster);

private:
    void Show_Landing_Pass(const Match_Rules::Turn& turn, const Match& m, Effect_Sink& fx);
    void Show_Bursts(const Rules::Check_Result& check, const Match& m, Effect_Sink& fx);
    void Show_Clear(const Match_Rules::Turn& turn, Effect_Sink& fx, host::Vec3 target);
    void Show_Flights(const Match_Rules::Skill_Effect& e, Effect_Sink& fx, host::Vec3 monster);
    void Show_Skill_Pass(const Rules::Pass_Steps& steps, Effect_Sink& fx);
    void Show_Skill_Change(const Match_Rules::Skill_Effect& e, Effect_Sink& fx);
};
