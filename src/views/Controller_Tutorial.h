#pragma once
// The tutorial view: the lesson's panel, a small board of its own where the player does each thing
// once. It holds the lesson's board (board rows First_Row to 12 of the game's seven columns), the piece
// over it with the outline of where it should go and its landing guides, three monsters with the aim's
// marker, the line that says what to do, the animated finger that shows it (the Clip_Player on the view's
// node plays the step's clip: step 0 "Animation", step k "Animation_k"), the question of the drag step,
// and the page of the goal. The controller decides what shows; this only shows it.
#include <array>
#include <string>
#include <vector>

#include "base/Math.h"
#include "platform/Node.h"

namespace host {
class Button;
class Label;
struct Clip_Key;
} // namespace host

class Controller_Touch_Area;

class Controller_Tutorial : public host::Component {
public:
    static constexpr int First_Row = 8; // the first board row shown
    static constexpr int Rows = 13 - First_Row;
    static constexpr int Columns = 7;
    static constexpr float Cell = 50;   // as in play, so that a drag moves the piece as far as it does there
    static constexpr float Row_Y = -70; // board row First_Row
    static constexpr float Piece_Y = 105; // piece row 0

    std::vector<host::Node*> Cells;  // the shown board cells, row by row from First_Row
    std::vector<host::Node*> Guides; // one over each shown cell: the faint shape of a landing guide
    std::array<host::Node*, 9> Piece_Cells{};
    std::array<host::Node*, 9> Outline_Cells{}; // the piece where the move step wants it, faint
    std::array<host::Node*, 3> Monsters{};      // buttons: a tap aims
    host::Node* Marker = nullptr;               // over the monster aimed at
    host::Node* Board = nullptr;                // the board, its frame and the piece
    host::Node* Monster_Row = nullptr;          // above the board, as in play
    host::Node* Goal = nullptr;                 // the last step's picture and its second line
    host::Node* Hand = nullptr;
    host::Node* Chain_Text = nullptr;
    host::Label* Line = nullptr;       // what to do now
    host::Label* Page_Label = nullptr; // "2 / 6"
    host::Label* Hint = nullptr;       // where to touch, after a touch outside the area
    host::Node* Offer = nullptr;       // the question of the drag step, with Yes and No
    host::Label* Offer_Text = nullptr;
    host::Node* Yes = nullptr;
    host::Node* No = nullptr;
    host::Node* Play_Button = nullptr;     // on the last step: closes the lesson
    host::Button* Blocker = nullptr;       // the full-screen catch of touches that hit no control
    Controller_Touch_Area* Area = nullptr; // where the lesson's gestures begin

    // The clip of step k.
    static std::string Clip_Name(int step);
    // Step k of `count`: its parts shown, and its finger played from its start when `finger`.
    void Show_Step(int step, int count, bool finger);
    void Show_Line(const std::string& text);
    void Show_Hint(const std::string& text); // "" hides it

    // Where board cell `index` (of the whole board) and piece cell `cell` at `pivot` stand.
    static host::Vec3 Cell_Position(int index);
    static host::Vec3 Piece_Position(int cell, int pivot);
    // Cells show their shape's art by name; "" or "Box" is an empty cell.
    // Board cell `index` at rest; rows above First_Row are not shown.
    void Show_Cell(int index, const std::string& shape);
    // Board cell `index` falling into place from `from` in `seconds`.
    void Fall(int index, const std::string& shape, host::Vec3 from, float seconds);
    // Board cell `index` lights up and goes (Show_Cell puts it back).
    void Burst(int index);
    void Show_Piece_Cell(int cell, const std::string& shape, int pivot);
    void Show_Outline_Cell(int cell, const std::string& shape, int pivot);
    void Hide_Guides();
    void Show_Guide(int index, const std::string& shape);
    void Show_Aim(int slot);
    // "Chain!" pops up over the board (Show_Step hides it).
    void Show_Chain();
    // The question, the only thing to do while it is open (the line and the finger go); "" hides it.
    void Show_Offer(const std::string& text);
    bool Offer_Open() const;
    // The move step's finger drags from x `from` by `units` (to the left when negative): a two-column
    // drag at the player's drag step.
    void Set_Drag_Demo(float from, float units);
    // The keys of the finger's x in the move step's clip.
    static std::vector<host::Clip_Key> Drag_Demo_Keys(float from, float units);
    static constexpr float Hand_X = 50; // under the piece as the lesson finds it
    static constexpr float Hand_Y = 20;
    static constexpr const char* Hand_Path = "Panel/Hand"; // the finger, from the view's node

private:
    host::Node* Shown_Cell(int index) const;
};
