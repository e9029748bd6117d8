// The lesson's panel, from the top: the title with the step count and Skip, the line of the step, the
// monsters with the aim's marker, the piece with its outline over the lesson's board, the finger, the
// hint of where to touch, and at the foot Play! on the last step. The question of the drag step stands
// over the monsters while it is open.
//
// Every cell is drawn upright at the game's size, as in play. The finger's clips only move the finger
// (and, on the last step, the picture of the red line and the monsters that go), never the player's
// piece, which moves only by the player's own gestures.
#include "app/Tutorial_Scene.h"

#include <string>

#include "app/Scene_Parts.h"
#include "platform/clip/Clip_Player.h"
#include "platform/render/Art.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "views/Controller_Touch_Area.h"
#include "views/Controller_Tutorial.h"

using namespace host;
using namespace Scene_Parts;

namespace {

using P = Clip_Property;
using View = Controller_Tutorial;
constexpr Color Skin{1.0f, 0.87f, 0.74f, 1};
constexpr Color White{1, 1, 1, 1};
constexpr Color Danger{0.95f, 0.35f, 0.40f, 1};
constexpr Color Neutral{0.42f, 0.45f, 0.66f, 1};
constexpr Color Go{0.30f, 0.80f, 0.50f, 1};
constexpr Color Calm{0.30f, 0.56f, 0.95f, 1};
constexpr float Monster_Y = 250;
constexpr float Monster_X[3] = {-150, 0, 150};
// The goal's stack: cells of 44 units, rows 0 (top) to 5 from Goal_Top down; the red line under row 1.
constexpr float Goal_Cell = 44;
constexpr float Goal_Top = -110;
constexpr float Goal_Drop_Y = Goal_Top - Goal_Cell; // row 1: on the column of four, above the line

// A pointing hand: palm, finger and the ring that shows a touch. Its origin is the fingertip.
Node& Make_Hand(Node& parent, Vec3 pos) {
    Node& hand = parent.Create_Child("Hand");
    hand.local_position = pos;
    hand.Add<Draw_Group>();
    Make_Sprite(hand, "Ring", "Ring", {0, 0}, 70, 70, {1, 1, 1, 0.9f}, 8);
    Make_Sprite(hand, "Finger", "Button", {0, -38}, 30, 84, Skin, 9);
    Make_Sprite(hand, "Palm", "Button", {14, -100}, 84, 78, Skin, 9);
    Make_Sprite(hand, "Thumb", "Button", {-34, -92}, 26, 52, Skin, 9);
    return hand;
}

// A clip of the finger. Every clip sets the finger's place and its ring, so that a clip never inherits
// them from the one before.
struct Clip_Builder {
    Node_Clip clip;
    Clip_Track& Track(const std::string& node, P property, std::vector<Clip_Key> keys) {
        clip.tracks.push_back(Clip_Track{"Panel/" + node, property, std::move(keys)});
        return clip.tracks.back();
    }
    // Taps at the given times: the hand presses in and its ring flashes.
    void Taps(const std::vector<float>& times) {
        std::vector<Clip_Key> scale{{0, 1}}, ring{{0, 0}};
        for (float t : times) {
            scale.insert(scale.end(), {{t - 0.15f, 1}, {t, 0.85f}, {t + 0.15f, 1}});
            ring.insert(ring.end(), {{t - 0.05f, 0}, {t, 1}, {t + 0.35f, 0}});
        }
        Track("Hand", P::Scale, scale);
        Track("Hand/Ring", P::Alpha, ring);
    }
    // The monsters in full view (the last step's clip makes them go, the others bring them back).
    void Monsters_Shown() {
        for (int i = 0; i < 3; ++i)
            Track("Monsters/Monster_" + std::to_string(i), P::Alpha, {{0, 1}});
    }
};

Clip_Builder Make_Clip(int step, float length) {
    Clip_Builder b;
    b.clip.name = View::Clip_Name(step);
    b.clip.length = length;
    return b;
}

// Drag: down under the piece, two columns' drag at the player's step towards the outline (set again
// whenever the step shows), a rest, the lift.
Node_Clip Move_Clip() {
    Clip_Builder b = Make_Clip(0, 2.6f);
    b.Monsters_Shown();
    b.Track("Hand", P::Position_X, View::Drag_Demo_Keys(View::Hand_X, -74.0f));
    b.Track("Hand", P::Position_Y, {{0, View::Hand_Y}});
    b.Track("Hand", P::Scale, {{0, 1}, {0.35f, 1}, {0.5f, 0.9f}, {1.9f, 0.9f}, {2.05f, 1}});
    b.Track("Hand/Ring", P::Alpha, {{0.4f, 0}, {0.5f, 1}, {1.9f, 1}, {2.0f, 0}});
    return b.clip;
}

Node_Clip Turn_Clip() {
    Clip_Builder b = Make_Clip(1, 2.4f);
    b.Monsters_Shown();
    b.Track("Hand", P::Position_X, {{0, View::Hand_X}});
    b.Track("Hand", P::Position_Y, {{0, View::Hand_Y}});
    b.Taps({0.7f, 1.7f});
    return b.clip;
}

// A swipe down from the piece, well past the distance a drop needs.
Node_Clip Drop_Clip() {
    Clip_Builder b = Make_Clip(2, 2.2f);
    b.Monsters_Shown();
    b.Track("Hand", P::Position_X, {{0, View::Hand_X}});
    b.Track("Hand", P::Position_Y, {{0.3f, -40}, {0.75f, -290}, {1.5f, -290}, {1.9f, -40}});
    b.Track("Hand", P::Scale, {{0, 1}});
    b.Track("Hand/Ring", P::Alpha, {{0.25f, 0}, {0.35f, 1}, {0.75f, 1}, {0.9f, 0}});
    return b.clip;
}

// A tap on the left monster (the middle one is aimed at first).
Node_Clip Aim_Clip() {
    Clip_Builder b = Make_Clip(4, 2.6f);
    const float x = Monster_X[0], y = Monster_Y - 10;
    b.Track("Hand", P::Position_X, {{0, View::Hand_X}, {0.2f, View::Hand_X}, {0.8f, x}, {2.2f, x}});
    b.Track("Hand", P::Position_Y, {{0, View::Hand_Y}, {0.2f, View::Hand_Y}, {0.8f, y}, {2.2f, y}});
    b.Taps({1.2f});
    b.Monsters_Shown();
    return b.clip;
}

// The goal: the monsters go one after another (a stage won); a cell drops and stays above the red line
// (a stage lost).
Node_Clip Goal_Clip() {
    Clip_Builder b = Make_Clip(5, 4.0f);
    for (int i = 0; i < 3; ++i) {
        const float t = 0.5f + 0.5f * static_cast<float>(i);
        b.Track("Monsters/Monster_" + std::to_string(i), P::Alpha,
                {{0, 1}, {t, 1}, {t + 0.3f, 0.15f}, {3.6f, 0.15f}, {3.9f, 1}});
    }
    b.Track("Goal/Drop", P::Position_Y, {{0.3f, 60}, {0.7f, Goal_Drop_Y}, {3.55f, Goal_Drop_Y}, {3.6f, 60}});
    b.Track("Goal/Mark", P::Alpha,
            {{0.7f, 0}, {0.8f, 1}, {1.2f, 0.3f}, {1.6f, 1}, {2.0f, 0.3f}, {2.4f, 1}, {3.2f, 1}, {3.4f, 0}});
    b.Track("Goal/Mark", P::Scale, {{0.7f, 0.8f}, {1.0f, 1.15f}, {1.4f, 1}, {1.8f, 1.15f}, {2.2f, 1}});
    return b.clip;
}

// The board: its frame, the cells of the rows shown, a guide over each, the piece and its outline.
void Build_Board(Node& panel, View& view) {
    Node& board = panel.Create_Child("Board");
    view.Board = &board;
    const float rows = static_cast<float>(View::Rows);
    const float mid = View::Row_Y - View::Cell * (rows - 1) / 2;
    Make_Sprite(board, "Frame", "Board", {0, mid}, View::Cell * View::Columns + 22, View::Cell * rows + 22,
                Palette::Board, 2);
    for (int r = 0; r < View::Rows; ++r)
        for (int c = 0; c < View::Columns; ++c) {
            const int index = (View::First_Row + r) * View::Columns + c;
            const std::string name = std::to_string(r) + "_" + std::to_string(c);
            const Vec3 at = View::Cell_Position(index);
            Node& guide = Make_Sprite(board, "Guide_" + name, "", at, View::Cell, View::Cell, White, 4);
            guide.Get<Sprite>()->alpha = 0.3f;
            guide.Set_Active(false);
            view.Guides.push_back(&guide);
            Node& cell = Make_Sprite(board, "Cell_" + name, "", at, View::Cell, View::Cell, White, 5);
            cell.Add<Tween_Position>(at, at, 0.2f).ease = Ease::In;
            cell.Add<Tween_Scale>(Vec3{1, 1, 1}, Vec3{1.3f, 1.3f, 1}, 0.35f);
            cell.Add<Tween_Alpha>(1.0f, 0.0f, 0.35f).delay = 0.1f;
            cell.Set_Active(false);
            view.Cells.push_back(&cell);
        }
    for (int i = 0; i < 9; ++i) {
        Node& outline =
            Make_Sprite(board, "Outline_" + std::to_string(i), "", {0, 0}, View::Cell, View::Cell, White, 4);
        outline.Get<Sprite>()->alpha = 0.3f;
        outline.Set_Active(false);
        view.Outline_Cells[static_cast<std::size_t>(i)] = &outline;
        Node& cell =
            Make_Sprite(board, "Piece_" + std::to_string(i), "", {0, 0}, View::Cell, View::Cell, White, 6);
        cell.Set_Active(false);
        view.Piece_Cells[static_cast<std::size_t>(i)] = &cell;
    }
    Label& chain = Make_Label(board, "Chain", "[b]Chain![/b]", {0, 60}, 50, Palette::Accent, 8);
    chain.shadow = {0, 0, 0, 0.4f};
    auto& pop = chain.Owner().Add<Tween_Scale>(Vec3{0.6f, 0.6f, 1}, Vec3{1, 1, 1}, 0.3f);
    pop.ease = Ease::Back_Out;
    pop.Play_Forward();
    chain.Owner().Set_Active(false);
    view.Chain_Text = &chain.Owner();
}

// The monsters, the aim's marker over the middle one.
std::array<Node*, 3> Build_Monsters(Node& panel, View& view) {
    Node& row = panel.Create_Child("Monsters");
    view.Monster_Row = &row;
    const char* art[3] = {"Character_Circle", "Character_Triangle", "Character_Square"};
    std::array<Node*, 3> out{};
    for (int i = 0; i < 3; ++i) {
        Node& m = Make_Sprite(row, "Monster_" + std::to_string(i), art[i], {Monster_X[i], Monster_Y}, 120,
                              120, White, 3);
        m.Add<Button>(140.0f, 140.0f);
        view.Monsters[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i)] = &m;
    }
    Node& marker = Make_Sprite(row, "Marker", "Marker_Arrow", {Monster_X[1], Monster_Y + 85}, 56, 44,
                               Palette::Accent, 4);
    marker.Add<Tween_Scale>(Vec3{1.4f, 1.4f, 1}, Vec3{1, 1, 1}, 0.3f).ease = Ease::Back_Out;
    view.Marker = &marker;
    return out;
}

// The last step: how a stage is lost, beside the line of how it is won; a small stack under the red
// line, and a cell that stays above it.
void Build_Goal(Node& panel, View& view) {
    Node& goal = panel.Create_Child("Goal");
    view.Goal = &goal;
    Label& lose = Make_Label(goal, "Lose", "A cell left above the red line\nwhen a turn ends loses the stage",
                             {0, 125}, 31, White, 3);
    lose.line_spacing = 4;
    lose.max_width = 580;
    const float s = Goal_Cell, x0 = -2 * s;
    auto row_y = [&](int r) { return Goal_Top - s * static_cast<float>(r); };
    Make_Sprite(goal, "Frame", "Board", {0, row_y(0) - 2.5f * s}, 5 * s + 24, 6 * s + 24, Palette::Board, 2);
    Make_Sprite(goal, "Zone", "Rect", {0, row_y(0) - s / 2}, 5 * s, 2 * s, With_Alpha(Danger, 0.14f), 3);
    Make_Sprite(goal, "Line", "Rect", {0, row_y(1) - s / 2}, 5 * s + 10, 4, With_Alpha(Danger, 0.85f), 5);
    const char* stack[5][4] = {{"Square", "Triangle", "Circle", "Square"},
                               {"Circle", "Square", nullptr, nullptr},
                               {"Triangle", "Circle", "Square", "Triangle"},
                               {"Square", nullptr, nullptr, nullptr},
                               {"Circle", "Triangle", nullptr, nullptr}};
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 4; ++k)
            if (stack[c][k])
                Make_Sprite(goal, "Cell_" + std::to_string(c) + std::to_string(k), stack[c][k],
                            {x0 + s * static_cast<float>(c), row_y(5 - k)}, s, s, White, 4);
    Make_Sprite(goal, "Drop", "Circle", {0, 60}, s, s, White, 4);
    Make_Sprite(goal, "Mark", "Ring", {0, row_y(1)}, s + 16, s + 16, Danger, 7);
    goal.Set_Active(false);
}

// The question of the drag step: what happened, and Yes / No.
void Build_Offer(Node& panel, View& view, Tutorial_Refs& refs) {
    Node& offer = panel.Create_Child("Offer");
    offer.Add<Draw_Group>().order_offset = 20; // over the board and the finger
    view.Offer = &offer;
    Make_Sprite(offer, "Panel", "Panel", {0, 255}, 580, 240, {0.14f, 0.15f, 0.30f, 0.98f}, 1);
    view.Offer_Text = &Make_Label(offer, "Text", "", {0, 315}, 30, White, 2);
    view.Offer_Text->line_spacing = 6;
    view.Offer_Text->max_width = 540;
    refs.no = view.No = &Make_Button(offer, "No", {-130, 192}, 220, 96, "No", Neutral, 32);
    refs.yes = view.Yes = &Make_Button(offer, "Yes", {130, 192}, 220, 96, "Yes", Calm, 32);
    offer.Set_Active(false);
}

} // namespace

Tutorial_Refs Build_Tutorial(Node& tutorial) {
    Tutorial_Refs refs;
    View& v = *tutorial.Get<View>();
    if (Node* dim = tutorial.Find("Dim")) v.Blocker = dim->Get<Button>();

    Node& panel = Make_Sprite(tutorial, "Panel", "Panel", {0, 0}, 620, 1120, {0.20f, 0.22f, 0.40f, 0.97f}, 1);
    Make_Label(panel, "Title", "[b]How to play[/b]", {0, 490}, 46, White, 2);
    refs.skip = &Make_Button(panel, "Skip", {225, 490}, 140, 88, "Skip", Neutral, 28);
    v.Page_Label = &Make_Label(panel, "Page_Count", "1 / 6", {-235, 490}, 26, {0.80f, 0.84f, 1, 1}, 2);
    v.Line = &Make_Label(panel, "Line", "", {0, 405}, 31, Palette::Accent, 3);
    v.Line->line_spacing = 4;
    v.Line->max_width = 580; // inside the panel at the larger text size too

    refs.monsters = Build_Monsters(panel, v);
    Build_Board(panel, v);
    Build_Goal(panel, v);
    Make_Hand(panel, {View::Hand_X, View::Hand_Y});
    v.Hand = panel.Find("Hand");
    v.Hint = &Make_Label(panel, "Hint", "", {0, -350}, 26, Palette::Accent, 3);
    v.Hint->max_width = 580;
    v.Hint->Owner().Set_Active(false);
    refs.close = v.Play_Button = &Make_Button(panel, "Close", {0, -470}, 300, 96, "Play!", Go, 34);
    Build_Offer(panel, v, refs);
    v.Area = &Make_Touch_Area(tutorial, 3);

    auto& player = tutorial.Add<Clip_Player>();
    for (Node_Clip (*clip)() : {Move_Clip, Turn_Clip, Drop_Clip, Aim_Clip, Goal_Clip})
        player.clips.push_back(clip());
    player.Stop();
    return refs;
}
