/*
 * Shows the lesson by switching nodes, naming sprites and restarting tweens. Show_Step lays out a
 * step and starts its clip; the other calls then change single parts. Board cells and guides are
 * addressed by whole-board index and shifted to the shown rows, while piece and outline cells
 * share one placement. Show_Cell is the reset that Fall builds on and that undoes a Burst.
 * Set_Drag_Demo rewrites the first clip's keys, so it belongs before the step that plays them.
 */
#include "views/Controller_Tutorial.h"

#include "platform/clip/Clip_Player.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "views/Controller_Touch_Area.h"

namespace {

// A cell's art: the shape's name; "" and "Box" are an empty cell.
bool Empty(const std::string& shape) {
    return shape.empty() || shape == "Box";
}

// Cell `cell` of a grid of the piece's nine cells at `pivot`.
void Show_In_Piece(const std::array<host::Node*, 9>& cells, int cell, const std::string& shape, int pivot) {
    // A cell outside 0 to 8 is ignored.
    if (cell < 0 || cell >= static_cast<int>(cells.size())) return;
    host::Node* n = cells[static_cast<std::size_t>(cell)];
    n->local_position = Controller_Tutorial::Piece_Position(cell, pivot);
    n->Get<host::Sprite>()->name = shape;
    n->Set_Active(!Empty(shape));
}

} // namespace

std::string Controller_Tutorial::Clip_Name(int step) {
    return step == 0 ? "Animation" : "Animation_" + std::to_string(step);
}

void Controller_Tutorial::Show_Step(int step, int count, bool finger) {
    // With a count of 6, step 5 is the last: it shows the goal and the play button in place of the
    // board, and the page reads "6 / 6".
    const int last = count - 1;
    if (Board) Board->Set_Active(step < last);
    if (Goal) Goal->Set_Active(step == last);
    if (Play_Button) Play_Button->Set_Active(step == last);
    if (Chain_Text) Chain_Text->Set_Active(false);
    if (Page_Label) Page_Label->text = std::to_string(step + 1) + " / " + std::to_string(count);
    Show_Offer("");
    Show_Hint("");
    // The last step's clip plays its picture; the others play the finger.
    auto* player = Owner().Get<host::Clip_Player>();
    // On the last step the clip runs even without the finger, and the hand then stays hidden. If
    // nothing is to play or the clip does not start, the player is stopped so that the clip of the
    // step before does not run on.
    const bool played = (finger || step == last) && player && player->Play(Clip_Name(step));
    if (!played && player) player->Stop();
    if (Hand) Hand->Set_Active(finger && played);
}

void Controller_Tutorial::Show_Line(const std::string& text) {
    if (Line) Line->text = text;
}

void Controller_Tutorial::Show_Hint(const std::string& text) {
    if (!Hint) return;
    Hint->text = text;
    Hint->Owner().Set_Active(!text.empty());
}

host::Vec3 Controller_Tutorial::Cell_Position(int index) {
    // Index 64 is row 9, column 1, which gives x -100 and y -120.
    const int row = index / Columns, column = index % Columns;
    return {-150.0f + Cell * static_cast<float>(column), Row_Y - Cell * static_cast<float>(row - First_Row),
            0};
}

host::Vec3 Controller_Tutorial::Piece_Position(int cell, int pivot) {
    // Piece cell 5 is row 1, column 2; at pivot 2 it stands at x 50, y 55. The pivot is thus the
    // board column of the piece's left column.
    const int row = cell / 3, column = cell % 3;
    return {-150.0f + Cell * static_cast<float>(pivot + column), Piece_Y - Cell * static_cast<float>(row), 0};
}

host::Node* Controller_Tutorial::Shown_Cell(int index) const {
    // The first shown cell has index 56, so 56 becomes 0 and 90 becomes 34; 55 becomes -1 and
    // yields null, which callers take as nothing to show.
    const int k = index - First_Row * Columns;
    return k >= 0 && k < static_cast<int>(Cells.size()) ? Cells[static_cast<std::size_t>(k)] : nullptr;
}

void Controller_Tutorial::Show_Cell(int index, const std::string& shape) {
    host::Node* n = Shown_Cell(index);
    if (!n) return;
    for (const auto& c : n->Components())
        if (auto* tween = dynamic_cast<host::Tween*>(c.get())) {
            // Stopped and set back to the start, the tweens of a Burst or Fall leave no scale,
            // fade or motion on the cell.
            tween->Stop();
            tween->Set_Factor(0);
        }
    // Written after the tween reset, since a position tween put back to its start could leave the
    // cell where an earlier fall began.
    n->local_position = Cell_Position(index);
    n->Get<host::Sprite>()->name = shape;
    n->Set_Active(!Empty(shape));
}

void Controller_Tutorial::Fall(int index, const std::string& shape, host::Vec3 from, float seconds) {
    // Sets the art and the resting place first, so a cell without a position tween simply appears
    // in place.
    Show_Cell(index, shape);
    host::Node* n = Shown_Cell(index);
    auto* fall = n ? n->Get<host::Tween_Position>() : nullptr;
    if (!fall) return;
    fall->from = from;
    fall->to = Cell_Position(index);
    fall->duration = seconds;
    fall->Restart();
}

void Controller_Tutorial::Burst(int index) {
    host::Node* n = Shown_Cell(index);
    if (!n) return;
    // The cell stays active and keeps its sprite name while it grows and fades; only a later
    // Show_Cell or Fall resets it.
    if (auto* grow = n->Get<host::Tween_Scale>()) grow->Restart();
    if (auto* fade = n->Get<host::Tween_Alpha>()) fade->Restart();
}

void Controller_Tutorial::Show_Piece_Cell(int cell, const std::string& shape, int pivot) {
    Show_In_Piece(Piece_Cells, cell, shape, pivot);
}

void Controller_Tutorial::Show_Outline_Cell(int cell, const std::string& shape, int pivot) {
    Show_In_Piece(Outline_Cells, cell, shape, pivot);
}

void Controller_Tutorial::Hide_Guides() {
    for (host::Node* g : Guides)
        g->Set_Active(false);
}

void Controller_Tutorial::Show_Guide(int index, const std::string& shape) {
    // The same shift as in Shown_Cell, since guides and cells are stored in the same order.
    const int k = index - First_Row * Columns;
    if (k < 0 || k >= static_cast<int>(Guides.size())) return;
    host::Node* g = Guides[static_cast<std::size_t>(k)];
    g->Get<host::Sprite>()->name = shape;
    g->Set_Active(!Empty(shape));
}

void Controller_Tutorial::Show_Aim(int slot) {
    if (!Marker || slot < 0 || slot >= static_cast<int>(Monsters.size())) return;
    const host::Node* monster = Monsters[static_cast<std::size_t>(slot)];
    // Only x follows the monster, so the marker keeps its own height.
    Marker->local_position.x = monster->local_position.x;
    if (auto* fall = Marker->Get<host::Tween_Scale>()) fall->Restart();
}

void Controller_Tutorial::Show_Offer(const std::string& text) {
    if (!Offer) return;
    if (Offer_Text) Offer_Text->text = text;
    Offer->Set_Active(!text.empty());
    // Hiding stops here, which lets Show_Step close the question without clearing the line.
    // Closing does not bring back the line or the finger that opening took away; the caller sets
    // them again.
    if (text.empty()) return;
    // The question is all there is to do meanwhile.
    Show_Line("");
    if (Hand) Hand->Set_Active(false);
}

void Controller_Tutorial::Show_Chain() {
    if (!Chain_Text) return;
    Chain_Text->Set_Active(true);
    for (const auto& c : Chain_Text->Components())
        if (auto* tween = dynamic_cast<host::Tween*>(c.get())) tween->Restart();
}

bool Controller_Tutorial::Offer_Open() const {
    // The node's own switch is the only record of an open question.
    return Offer && Offer->Active_Self();
}

// From 50 by -100, two columns of 50, the finger waits at 50 until 0.5 s, reaches -50 at 1.1 s,
// rests until 1.9 s and is back at 50 at 2.3 s, so the loop joins without a jump.
std::vector<host::Clip_Key> Controller_Tutorial::Drag_Demo_Keys(float from, float units) {
    // Down, the drag, a rest, the lift, and back for the next time round.
    return {{0, from}, {0.5f, from}, {1.1f, from + units}, {1.9f, from + units}, {2.3f, from}};
}

void Controller_Tutorial::Set_Drag_Demo(float from, float units) {
    auto* player = Owner().Get<host::Clip_Player>();
    if (!player) return;
    for (host::Node_Clip& clip : player->clips) {
        // Only the hand's x track of step 0's clip is replaced; its other tracks keep their keys.
        if (clip.name != Clip_Name(0)) continue;
        for (host::Clip_Track& track : clip.tracks)
            if (track.property == host::Clip_Property::Position_X && track.path == Hand_Path)
                track.keys = Drag_Demo_Keys(from, units);
    }
}
