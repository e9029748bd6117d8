#include "app/Tutorial_Scene.h"

#include "app/Scene_Parts.h"
#include "platform/clip/Clip_Player.h"
#include "platform/render/Art.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"

using namespace host;
using namespace Scene_Parts;

namespace {

constexpr Color Skin{1.0f, 0.87f, 0.74f, 1};

// A pointing hand: palm, finger and the ring that shows a touch.
void Make_Hand(Node& parent) {
    Node& hand = parent.Create_Child("Hand");
    hand.Add<Draw_Group>();
    Make_Sprite(hand, "Ring", "Ring", {0, 0}, 70, 70, {1, 1, 1, 0.9f}, 8);
    Make_Sprite(hand, "Finger", "Button", {0, -38}, 30, 84, Skin, 9);
    Make_Sprite(hand, "Palm", "Button", {14, -100}, 84, 78, Skin, 9);
    Make_Sprite(hand, "Thumb", "Button", {-34, -92}, 26, 52, Skin, 9);
}

Clip_Track Track(std::string path, Clip_Property p, std::vector<Clip_Key> keys) {
    return Clip_Track{std::move(path), p, std::move(keys)};
}

Node_Clip Steering_Clip() {
    using P = Clip_Property;
    Node_Clip c;
    c.name = "Animation";
    c.length = 7.5f;
    c.tracks = {
        Track("Panel/Steer", P::Alpha, {{0, 1}}),
        Track("Panel/Target", P::Alpha, {{0, 0}}),
        // Drag: the piece follows the finger sideways.
        Track("Panel/Steer/Hand", P::Position_X, {{0.3f, 0}, {1.0f, 100}, {1.8f, -100}, {2.3f, 0}}),
        Track("Panel/Steer/Piece", P::Position_X, {{0.3f, 0}, {1.0f, 100}, {1.8f, -100}, {2.3f, 0}}),
        // Tap: the piece turns a quarter each time.
        Track("Panel/Steer/Hand", P::Scale,
              {{2.9f, 1}, {3.05f, 0.85f}, {3.2f, 1}, {3.9f, 1}, {4.05f, 0.85f}, {4.2f, 1}}),
        Track("Panel/Steer/Hand/Ring", P::Alpha,
              {{2.9f, 0}, {3.05f, 1}, {3.4f, 0}, {3.9f, 0}, {4.05f, 1}, {4.4f, 0}}),
        Track("Panel/Steer/Piece", P::Rotation,
              {{3.1f, 0}, {3.3f, -90}, {4.1f, -90}, {4.3f, -180}, {7.2f, -180}, {7.5f, 0}}),
        // Swipe down: the piece drops onto the board.
        Track("Panel/Steer/Hand", P::Position_Y, {{5.0f, -20}, {5.6f, -200}, {6.6f, -200}, {7.2f, -20}}),
        Track("Panel/Steer/Piece", P::Position_Y, {{5.5f, 150}, {6.0f, -40}, {7.2f, -40}, {7.4f, 150}}),
        Track("Panel/Steer/Piece", P::Alpha, {{0, 1}, {7.1f, 1}, {7.25f, 0}, {7.45f, 1}}),
        Track("Panel/Steer/Caption_Drag", P::Alpha, {{0, 1}, {2.4f, 1}, {2.6f, 0}}),
        Track("Panel/Steer/Caption_Tap", P::Alpha, {{2.4f, 0}, {2.6f, 1}, {4.7f, 1}, {4.9f, 0}}),
        Track("Panel/Steer/Caption_Drop", P::Alpha, {{4.7f, 0}, {4.9f, 1}, {7.3f, 1}, {7.5f, 0}}),
    };
    return c;
}

Node_Clip Target_Clip() {
    using P = Clip_Property;
    Node_Clip c;
    c.name = "Animation_1";
    c.length = 4.0f;
    c.tracks = {
        Track("Panel/Steer", P::Alpha, {{0, 0}}),
        Track("Panel/Target", P::Alpha, {{0, 1}}),
        Track("Panel/Target/Hand", P::Position_X,
              {{0.2f, 0}, {0.8f, 160}, {2.0f, 160}, {2.6f, -160}, {4.0f, -160}}),
        Track("Panel/Target/Hand", P::Scale,
              {{0.9f, 1}, {1.05f, 0.85f}, {1.2f, 1}, {2.7f, 1}, {2.85f, 0.85f}, {3.0f, 1}}),
        Track("Panel/Target/Hand/Ring", P::Alpha,
              {{0.9f, 0}, {1.05f, 1}, {1.4f, 0}, {2.7f, 0}, {2.85f, 1}, {3.2f, 0}}),
        Track("Panel/Target/Arrow", P::Position_X,
              {{1.05f, 0}, {1.25f, 160}, {2.85f, 160}, {3.05f, -160}, {4.0f, -160}}),
    };
    return c;
}

} // namespace

void Build_Tutorial(Node& tutorial, Node*& next, Node*& close) {
    Node& panel = Make_Sprite(tutorial, "Panel", "Panel", {0, 40}, 620, 940, {0.20f, 0.22f, 0.40f, 0.97f}, 1);
    Make_Label(panel, "Title", "[b]How to play[/b]", {0, 400}, 50, {1, 1, 1, 1}, 2);

    // Steering: a row of cells, a piece above it, the hand below.
    Node& steer = panel.Create_Child("Steer");
    steer.Add<Draw_Group>();
    const char* row[5] = {"Square", "Circle", "Triangle", "Circle", "Square"};
    for (int i = 0; i < 5; ++i)
        Make_Sprite(steer, "Cell", row[i], {-120.0f + 60.0f * static_cast<float>(i), -100}, 58, 58,
                    {1, 1, 1, 1}, 3);
    Node& piece = steer.Create_Child("Piece");
    piece.local_position = {0, 150};
    piece.Add<Draw_Group>();
    Make_Sprite(piece, "A", "Triangle", {-30, 30}, 58, 58, {1, 1, 1, 1}, 4);
    Make_Sprite(piece, "B", "Circle", {-30, -30}, 58, 58, {1, 1, 1, 1}, 4);
    Make_Sprite(piece, "C", "Square", {30, -30}, 58, 58, {1, 1, 1, 1}, 4);
    Make_Hand(steer);
    steer.Find("Hand")->local_position = {0, -20};
    for (auto [name, text] :
         {std::pair{"Caption_Drag", "Drag sideways to move the piece"},
          std::pair{"Caption_Tap", "Tap to turn it"}, std::pair{"Caption_Drop", "Swipe down to drop it"}}) {
        Make_Label(steer, name, text, {0, 300}, 34, Palette::Accent, 3);
        steer.Find(name)->Add<Draw_Group>();
    }

    // Targeting: three monsters, the marker above the one that takes the damage.
    Node& target = panel.Create_Child("Target");
    target.Add<Draw_Group>();
    const char* monsters[3] = {"Monster_Circle", "Monster_Triangle", "Monster_Square"};
    for (int i = 0; i < 3; ++i)
        Make_Sprite(target, "Monster", monsters[i], {-160.0f + 160.0f * static_cast<float>(i), 80}, 120, 120,
                    {1, 1, 1, 1}, 3);
    Make_Sprite(target, "Arrow", "Marker_Arrow", {0, 190}, 50, 40, Palette::Accent, 4);
    Make_Hand(target);
    target.Find("Hand")->local_position = {0, 40};
    Make_Label(target, "Caption", "Tap a monster to aim at it.\nIts own shape hits it twice as hard!",
               {0, 300}, 30, Palette::Accent, 3);

    next = &Make_Button(panel, "Next", {-140, -370}, 220, 96, "Next", {0.30f, 0.56f, 0.95f, 1}, 32);
    close = &Make_Button(panel, "Close", {140, -370}, 220, 96, "Play!", {0.30f, 0.80f, 0.50f, 1}, 32);

    auto& player = tutorial.Add<Clip_Player>();
    player.clips.push_back(Steering_Clip());
    player.clips.push_back(Target_Clip());
}
