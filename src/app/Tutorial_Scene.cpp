// The lesson: nine short pages, one thing each, with a scene that loops while its page is open.
//
// Every page is a node "Panel/Page_k" with its caption at the top and its scene below; page k's clip
// animates only the nodes of that page. The scenes use the game's own art at the game's proportions, and
// the cells in them move but never turn: a turned piece shows its cells at their new places, upright, as
// the board does.
#include "app/Tutorial_Scene.h"

#include <array>
#include <string>

#include "app/Scene_Parts.h"
#include "platform/clip/Clip_Player.h"
#include "platform/render/Art.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "views/Controller_Tutorial.h"

using namespace host;
using namespace Scene_Parts;

namespace {

using P = Clip_Property;
constexpr Color Skin{1.0f, 0.87f, 0.74f, 1};
constexpr Color White{1, 1, 1, 1};
constexpr Color Danger{0.95f, 0.35f, 0.40f, 1};
constexpr float Cell = 58; // a cell of the scenes, and the step between two of them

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

Node& Make_Cell(Node& parent, const std::string& name, const char* shape, float x, float y,
                float size = Cell) {
    return Make_Sprite(parent, name, shape, {x, y}, size, size, White, 4);
}

// The game's piece as it first comes: a triangle over a circle, a square beside the circle.
Node& Make_Piece(Node& parent, Vec3 pos) {
    Node& piece = parent.Create_Child("Piece");
    piece.local_position = pos;
    piece.Add<Draw_Group>();
    Make_Cell(piece, "A", "Triangle", -Cell / 2, Cell / 2);
    Make_Cell(piece, "B", "Circle", -Cell / 2, -Cell / 2);
    Make_Cell(piece, "C", "Square", Cell / 2, -Cell / 2);
    return piece;
}

struct Page_Builder {
    Node& page;
    std::string path; // "Panel/Page_k/"
    Node_Clip clip;

    Clip_Track& Track(const std::string& node, P property, std::vector<Clip_Key> keys) {
        clip.tracks.push_back(Clip_Track{path + node, property, std::move(keys)});
        return clip.tracks.back();
    }
    // Touches of the hand at the times given to Tap: it presses in and its ring flashes.
    void Tap(float t) { taps.push_back(t); }
    void Flush_Taps(const std::string& hand) {
        std::vector<Clip_Key> scale{{0, 1}}, ring{{0, 0}};
        for (float t : taps) {
            scale.insert(scale.end(), {{t - 0.15f, 1}, {t, 0.85f}, {t + 0.15f, 1}});
            ring.insert(ring.end(), {{t - 0.05f, 0}, {t, 1}, {t + 0.35f, 0}});
        }
        Track(hand, P::Scale, scale);
        Track(hand + "/Ring", P::Alpha, ring);
    }
    // The cells of a run light up and go: larger, then gone, from t on; back at `back`.
    void Clear(const std::vector<std::string>& cells, float t, float back) {
        for (const std::string& c : cells) {
            Track(c, P::Scale,
                  {{t, 1}, {t + 0.15f, 1.22f}, {t + 0.35f, 0.2f}, {back - 0.05f, 0.2f}, {back, 1}});
            Track(c, P::Alpha, {{t + 0.15f, 1}, {t + 0.35f, 0}, {back - 0.05f, 0}, {back, 1}});
        }
    }
    std::vector<float> taps;
};

Page_Builder Make_Page(Node& panel, int k, const std::string& caption, float length) {
    Node& page = panel.Create_Child("Page_" + std::to_string(k));
    page.Add<Draw_Group>();
    Label& text = Make_Label(page, "Caption", caption, {0, 285}, 31, Palette::Accent, 3);
    text.line_spacing = 4;
    text.max_width = 600; // inside the panel at the larger text size too
    page.Set_Active(false);
    Page_Builder b{page, "Panel/Page_" + std::to_string(k) + "/", {}, {}};
    b.clip.name = Controller_Tutorial::Clip_Name(k);
    b.clip.length = length;
    return b;
}

// A row of cells along y, named "<prefix>0", "<prefix>1", ... ("." leaves a gap).
void Make_Row(Node& parent, const std::string& prefix, const std::vector<const char*>& shapes, float x0,
              float y) {
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (std::string(shapes[i]) != ".")
            Make_Cell(parent, prefix + std::to_string(i), shapes[i], x0 + Cell * static_cast<float>(i), y);
}

// Drag sideways: the piece follows the finger one column at a time.
Node_Clip Page_Move(Node& panel) {
    Page_Builder b = Make_Page(panel, 0, "Drag sideways to move the piece", 2.6f);
    Make_Row(b.page, "Row", {"Square", "Circle", "Triangle", "Circle", "Square"}, -2 * Cell, -60);
    Make_Piece(b.page, {0, 150});
    // Low enough to be clear of the row, high enough for the palm to be clear of the page count.
    Make_Hand(b.page, {0, -135});
    const std::vector<Clip_Key> x{{0.3f, 0}, {1.0f, 2 * Cell}, {1.7f, -2 * Cell}, {2.3f, 0}};
    b.Track("Hand", P::Position_X, x);
    b.Track("Piece", P::Position_X, x);
    b.Track("Hand/Ring", P::Alpha, {{0.15f, 0}, {0.3f, 1}, {2.3f, 1}, {2.45f, 0}});
    return b.clip;
}

// Tap: each tap turns the piece a quarter clockwise, as in play; the cells move round and stay upright.
Node_Clip Page_Turn(Node& panel) {
    Page_Builder b = Make_Page(panel, 1, "Tap to turn the piece", 4.8f);
    Make_Piece(b.page, {0, 110});
    Make_Hand(b.page, {0, -120});
    const float taps[4] = {0.6f, 1.8f, 3.0f, 4.2f};
    for (float t : taps)
        b.Tap(t);
    b.Flush_Taps("Hand");
    // Clockwise a quarter: (x, y) goes to (y, -x).
    const float h = Cell / 2;
    const std::array<std::pair<const char*, Vec3>, 3> cells{
        {{"A", {-h, h}}, {"B", {-h, -h}}, {"C", {h, -h}}}};
    for (const auto& [name, start] : cells) {
        std::vector<Clip_Key> xs{{0, start.x}}, ys{{0, start.y}};
        Vec3 p = start;
        for (float t : taps) {
            xs.push_back({t + 0.05f, p.x});
            ys.push_back({t + 0.05f, p.y});
            p = {p.y, -p.x, 0};
            xs.push_back({t + 0.3f, p.x});
            ys.push_back({t + 0.3f, p.y});
        }
        b.Track(std::string("Piece/") + name, P::Position_X, xs);
        b.Track(std::string("Piece/") + name, P::Position_Y, ys);
    }
    return b.clip;
}

// Swipe down: the piece drops onto the cells below it.
Node_Clip Page_Drop(Node& panel) {
    Page_Builder b = Make_Page(panel, 2, "Swipe down to drop it", 3.0f);
    Make_Row(b.page, "Row", {"Square", "Circle", "Triangle", "Circle", "Square"}, -2 * Cell, -60);
    Make_Piece(b.page, {0, 150});
    // The swipe ends with the palm just above the Next button.
    Make_Hand(b.page, {150, -80});
    b.Track("Hand", P::Position_Y, {{0.3f, -80}, {0.8f, -190}, {1.6f, -190}, {2.2f, -80}});
    b.Track("Hand/Ring", P::Alpha, {{0.25f, 0}, {0.35f, 1}, {0.8f, 1}, {0.95f, 0}});
    const float rest = -60 + Cell + Cell / 2; // the piece's lower cells on the row
    b.Track("Piece", P::Position_Y, {{0.7f, 150}, {1.0f, rest}, {2.4f, rest}, {2.6f, 150}});
    b.Track("Piece", P::Alpha, {{0, 1}, {2.35f, 1}, {2.45f, 0}, {2.7f, 0}, {2.8f, 1}});
    return b.clip;
}

// Three equal shapes in a row, or in a column, clear.
Node_Clip Page_Run(Node& panel) {
    Page_Builder b = Make_Page(panel, 3, "Three equal shapes in a row\nor in a column clear", 3.2f);
    Make_Row(b.page, "Row", {"Square", "Circle", "Circle"}, -230, -60);
    Make_Cell(b.page, "Row_Drop", "Circle", -230 + 3 * Cell, 170);
    Make_Cell(b.page, "Col0", "Triangle", 150, -60);
    Make_Cell(b.page, "Col1", "Triangle", 150, -60 + Cell);
    Make_Cell(b.page, "Col_Drop", "Triangle", 150, 170);
    b.Track("Row_Drop", P::Position_Y, {{0.3f, 170}, {0.7f, -60}, {2.75f, -60}, {2.8f, 170}});
    b.Track("Col_Drop", P::Position_Y,
            {{0.3f, 170}, {0.6f, -60 + 2 * Cell}, {2.75f, -60 + 2 * Cell}, {2.8f, 170}});
    b.Clear({"Row1", "Row2", "Row_Drop", "Col0", "Col1", "Col_Drop"}, 1.0f, 2.8f);
    return b.clip;
}

// A chain: the cells above a cleared run fall into its gap and make a new run, which clears too.
Node_Clip Page_Chain(Node& panel) {
    Page_Builder b =
        Make_Page(panel, 4, "The cells above fall into the gap:\na new run clears too, a chain", 4.0f);
    const float x0 = -2 * Cell, y0 = -60;
    Make_Row(b.page, "Row", {"Square", "Square", "Circle", "Circle"}, x0, y0);
    Make_Cell(b.page, "Top", "Square", x0 + 2 * Cell, y0 + Cell);
    Make_Cell(b.page, "Drop", "Circle", x0 + 4 * Cell, 170);
    Label& chain = Make_Label(b.page, "Chain", "[b]Chain![/b]", {0, 130}, 44, Palette::Accent, 6);
    chain.shadow = {0, 0, 0, 0.4f};
    b.Track("Drop", P::Position_Y, {{0.3f, 170}, {0.7f, y0}, {3.55f, y0}, {3.6f, 170}});
    b.Clear({"Row2", "Row3", "Drop"}, 1.0f, 3.6f);
    b.Track("Top", P::Position_Y, {{1.5f, y0 + Cell}, {1.8f, y0}, {3.5f, y0}, {3.55f, y0 + Cell}});
    b.Clear({"Row0", "Row1", "Top"}, 2.1f, 3.6f);
    b.Track("Chain", P::Alpha, {{2.1f, 0}, {2.3f, 1}, {3.3f, 1}, {3.5f, 0}});
    b.Track("Chain", P::Scale, {{2.1f, 0.6f}, {2.35f, 1}});
    return b.clip;
}

// Aiming: runs hurt the monster under the marker; a tap moves the marker.
Node_Clip Page_Aim(Node& panel) {
    Page_Builder b =
        Make_Page(panel, 5,
                  "Every run hurts the monster you aim at.\nTap a monster to aim at it: runs of\nits own "
                  "shape hurt it twice as much",
                  4.0f);
    b.page.Find("Caption")->local_position.y = 270;
    const char* monsters[3] = {"Character_Circle", "Character_Triangle", "Character_Square"};
    for (int i = 0; i < 3; ++i)
        Make_Sprite(b.page, "Monster_" + std::to_string(i), monsters[i],
                    {-160.0f + 160.0f * static_cast<float>(i), 20}, 130, 130, White, 3);
    Make_Sprite(b.page, "Arrow", "Marker_Arrow", {0, 130}, 56, 44, Palette::Accent, 4);
    Make_Hand(b.page, {0, -30});
    b.Track("Hand", P::Position_X, {{0.2f, 0}, {0.8f, 160}, {2.0f, 160}, {2.6f, -160}, {4.0f, -160}});
    b.Tap(1.05f);
    b.Tap(2.85f);
    b.Flush_Taps("Hand");
    b.Track("Arrow", P::Position_X, {{1.05f, 0}, {1.25f, 160}, {2.85f, 160}, {3.05f, -160}, {4.0f, -160}});
    Make_Row(b.page, "Run", {"Circle", "Circle", "Circle"}, -Cell, -170);
    Label& hit = Make_Label(b.page, "Hit", "[b]-6 x2[/b]", {-160, 90}, 36, Palette::Circle, 6);
    hit.outline = {0.08f, 0.06f, 0.16f, 0.9f};
    b.Track("Hit", P::Alpha, {{3.3f, 0}, {3.45f, 1}, {3.85f, 1}, {4.0f, 0}});
    b.Track("Hit", P::Position_Y, {{3.3f, 70}, {3.9f, 110}});
    b.Clear({"Run0", "Run1", "Run2"}, 3.1f, 3.95f);
    return b.clip;
}

// The red line: a cell left above it when a turn ends loses the stage.
Node_Clip Page_Line(Node& panel) {
    Page_Builder b = Make_Page(
        panel, 6,
        "Keep the cells below the red line:\na cell left above it when a turn ends\nloses the stage", 3.4f);
    b.page.Find("Caption")->local_position.y = 270;
    const float s = 44, x0 = -2 * s, bottom = -190;
    auto row_y = [&](int r) { return bottom + s * static_cast<float>(5 - r); }; // row 0 at the top
    Make_Sprite(b.page, "Frame", "Board", {0, row_y(0) - 2.5f * s}, 5 * s + 24, 6 * s + 24, Palette::Board,
                2);
    Make_Sprite(b.page, "Zone", "Rect", {0, row_y(0) - s / 2}, 5 * s, 2 * s, With_Alpha(Danger, 0.14f), 3);
    Make_Sprite(b.page, "Line", "Rect", {0, row_y(1) - s / 2}, 5 * s + 10, 4, With_Alpha(Danger, 0.85f), 5);
    const char* stack[5][4] = {{"Square", "Triangle", "Circle", "Square"},
                               {"Circle", "Square", nullptr, nullptr},
                               {"Triangle", "Circle", "Square", "Triangle"},
                               {"Square", nullptr, nullptr, nullptr},
                               {"Circle", "Triangle", nullptr, nullptr}};
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 4; ++k)
            if (stack[c][k])
                Make_Cell(b.page, "Cell_" + std::to_string(c) + std::to_string(k), stack[c][k],
                          x0 + s * static_cast<float>(c), row_y(5 - k), s);
    Make_Cell(b.page, "Drop", "Circle", 0, 180, s);
    Make_Sprite(b.page, "Mark", "Ring", {0, row_y(1)}, s + 16, s + 16, Danger, 7);
    b.Track("Drop", P::Position_Y, {{0.3f, 180}, {0.7f, row_y(1)}, {2.95f, row_y(1)}, {3.0f, 180}});
    b.Track("Mark", P::Alpha,
            {{0.7f, 0}, {0.8f, 1}, {1.2f, 0.3f}, {1.6f, 1}, {2.0f, 0.3f}, {2.4f, 1}, {2.8f, 0}});
    b.Track("Mark", P::Scale, {{0.7f, 0.8f}, {1.0f, 1.15f}, {1.4f, 1}, {1.8f, 1.15f}, {2.2f, 1}});
    return b.clip;
}

// The timer bar: it empties while the player holds the piece; empty, the piece drops by itself.
Node_Clip Page_Timer(Node& panel) {
    Page_Builder b = Make_Page(
        panel, 7, "The bar is the time for this piece:\nwhen it runs out, the piece drops\nby itself", 5.4f);
    b.page.Find("Caption")->local_position.y = 270;
    constexpr int Segments = 12;
    const float width = 360, seg = width / Segments;
    Make_Sprite(b.page, "Bar", "Bar_Back", {0, 120}, width + 12, 34, {0.10f, 0.10f, 0.22f, 1}, 3);
    for (int i = 0; i < Segments; ++i) {
        const float x = -width / 2 + seg * (static_cast<float>(i) + 0.5f);
        // The last three segments are the last three seconds: the bar warns in red.
        const Color c = i < 3 ? Danger : Color{0.40f, 0.85f, 0.55f, 1};
        Make_Sprite(b.page, "Seg_" + std::to_string(i), "Rect", {x, 120}, seg - 4, 22, c, 4);
        const float t = 0.3f + 0.3f * static_cast<float>(Segments - 1 - i);
        b.Track("Seg_" + std::to_string(i), P::Alpha, {{t, 1}, {t + 0.25f, 0}, {5.2f, 0}, {5.35f, 1}});
    }
    Make_Row(b.page, "Row", {"Square", "Circle", "Triangle", "Circle", "Square"}, -2 * Cell, -170);
    Make_Piece(b.page, {0, 20});
    const float rest = -170 + Cell + Cell / 2;
    b.Track("Piece", P::Position_Y, {{3.9f, 20}, {4.2f, rest}, {5.2f, rest}, {5.3f, 20}});
    b.Track("Piece", P::Alpha, {{0, 1}, {4.9f, 1}, {5.1f, 0}, {5.3f, 0}, {5.4f, 1}});
    return b.clip;
}

// A monster's counter: the turns to its next skill, and an icon of what the skill does.
Node_Clip Page_Counter(Node& panel) {
    Page_Builder b = Make_Page(
        panel, 8,
        "The number by a monster counts the turns\nto its next skill; the icon shows what\nthe skill does",
        4.4f);
    b.page.Find("Caption")->local_position.y = 270;
    Make_Sprite(b.page, "Monster", "Character_Triangle", {0, 40}, 170, 170, White, 3);
    Node& badge = Make_Sprite(b.page, "Badge", "Round", {88, 120}, 58, 58, {0.16f, 0.14f, 0.30f, 0.95f}, 4);
    Make_Sprite(badge, "Icon", "Disturb", {-42, -26}, 34, 34, White, 6);
    for (int n = 3; n >= 1; --n) {
        Label& l = Make_Label(badge, "Count_" + std::to_string(n), std::to_string(n), {0, 0}, 34,
                              Palette::Accent, 5);
        l.bold = true;
        const float t = 0.2f + 1.0f * static_cast<float>(3 - n);
        b.Track("Badge/Count_" + std::to_string(n), P::Alpha,
                n == 3
                    ? std::vector<Clip_Key>{{0, 1}, {1.15f, 1}, {1.2f, 0}, {4.3f, 0}, {4.35f, 1}}
                    : std::vector<Clip_Key>{{0, 0}, {t - 0.05f, 0}, {t, 1}, {t + 0.95f, 1}, {t + 1.0f, 0}});
    }
    b.Track("Monster", P::Scale, {{3.1f, 1}, {3.3f, 1.15f}, {3.6f, 1}});
    Make_Row(b.page, "Row", {"Square", "Circle", "Triangle", "Circle", "Square"}, -2 * Cell, -170);
    for (int i : {1, 3}) {
        const std::string name = "Obstacle_" + std::to_string(i);
        Make_Cell(b.page, name, "Disturb", -2 * Cell + Cell * static_cast<float>(i), -170);
        b.Track(name, P::Alpha, {{0, 0}, {3.4f, 0}, {3.6f, 1}, {4.2f, 1}, {4.35f, 0}});
    }
    return b.clip;
}

} // namespace

Tutorial_Refs Build_Tutorial(Node& tutorial) {
    Node& panel = Make_Sprite(tutorial, "Panel", "Panel", {0, 40}, 620, 960, {0.20f, 0.22f, 0.40f, 0.97f}, 1);
    Make_Label(panel, "Title", "[b]How to play[/b]", {-40, 405}, 46, {1, 1, 1, 1}, 2);

    auto& player = tutorial.Add<Clip_Player>();
    auto* lesson = tutorial.Get<Controller_Tutorial>();
    for (Node_Clip (*page)(Node&) : {Page_Move, Page_Turn, Page_Drop, Page_Run, Page_Chain, Page_Aim,
                                     Page_Line, Page_Timer, Page_Counter}) {
        player.clips.push_back(page(panel));
        if (lesson) lesson->Pages.push_back(panel.Find("Page_" + std::to_string(lesson->Pages.size())));
    }

    Tutorial_Refs refs;
    refs.skip = &Make_Button(panel, "Skip", {225, 405}, 140, 88, "Skip", {0.42f, 0.45f, 0.66f, 1}, 28);
    refs.back = &Make_Button(panel, "Back", {-160, -385}, 220, 96, "Back", {0.42f, 0.45f, 0.66f, 1}, 32);
    refs.next = &Make_Button(panel, "Next", {160, -385}, 220, 96, "Next", {0.30f, 0.56f, 0.95f, 1}, 32);
    refs.close = &Make_Button(panel, "Close", {160, -385}, 220, 96, "Play!", {0.30f, 0.80f, 0.50f, 1}, 32);
    Label& count = Make_Label(panel, "Page_Count", "1 / 9", {0, -300}, 26, {0.80f, 0.84f, 1, 1}, 2);
    if (lesson) {
        lesson->Next_Button = refs.next;
        lesson->Back_Button = refs.back;
        lesson->Play_Button = refs.close;
        lesson->Page_Label = &count;
        lesson->Show_Page(0);
        player.Stop();
    }
    return refs;
}
