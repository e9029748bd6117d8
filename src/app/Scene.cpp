// The scene, built by code.
//
// Every screen is a node under "UI" with a Draw_Group that lifts it into its layer, so a screen that is
// shown later in the flow (banner, result, options, lobby) draws over the play field. Panels that sit
// over other screens carry a full-screen Button without handlers: it takes the touches that land
// outside the panel's own controls, so a control underneath never fires through an open panel.
//
// Sizes: every control is at least 88 x 88 units, the size of a thumb on a phone held upright.
// Positions that the game sets itself (the lobby's start and continue controls, the result screen's
// controls) are local positions under a parent scaled up, so the game's own small offsets give
// controls that are far enough apart for a thumb.
#include "app/Scene.h"

#include "app/Scene_Parts.h"
#include "app/Tutorial_Scene.h"
#include "platform/Engine.h"
#include "platform/anim/Skeleton.h"
#include "platform/render/Art.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen_Layout.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Ui_Camera.h"
#include "views/Controller_Shake.h"
#include "views/Controller_Tutorial.h"

using namespace host;
using namespace Scene_Parts;

namespace {

constexpr Color Dim{0.03f, 0.03f, 0.08f, 0.72f};
constexpr Color Panel_Color{0.20f, 0.22f, 0.40f, 0.97f};
constexpr Color Go{0.30f, 0.80f, 0.50f, 1};      // start, next
constexpr Color Calm{0.30f, 0.56f, 0.95f, 1};    // continue, options
constexpr Color Warn{0.93f, 0.42f, 0.36f, 1};    // quit, back to stage 1
constexpr Color Neutral{0.42f, 0.45f, 0.66f, 1}; // close, information
constexpr Color Text_Soft{0.86f, 0.89f, 1, 1};   // lines that explain, on panels
constexpr float Card_X = -53; // the monster card's right rim beside the option control (mirrored left-handed)

Node& Screen(Node& parent, const char* name, int layer) {
    Node& n = parent.Create_Child(name);
    n.Add<Draw_Group>().order_offset = layer;
    return n;
}

// A short line under a control of the result screen (its parent scaled by 1.45) saying what it does.
void Make_Control_Note(Node& control, const std::string& text) {
    Label& note = Make_Label(control, "Note", text, {0, -62}, 19, Text_Soft, 3); // 27.6 units on screen
    note.line_spacing = 2;
}

// ---- Lobby ------------------------------------------------------------------------------------------

void Build_Lobby(Node& ui_root, Scene_Refs& refs, const Resources& assets) {
    Node& lobby = Screen(ui_root, "Lobby", Layer::Lobby);
    auto& c = lobby.Add<Controller_Lobby>();
    refs.ui->Lobby = &c;

    // Everything that fades with the title: the backdrop too, so that starting a game dissolves the
    // lobby into the play screen.
    Node& fade = lobby.Create_Child("Fade");
    auto& tween = fade.Add<Tween_Alpha>(1.0f, 0.0f, 0.5f);
    tween.ease = Ease::In_Out;
    c.Lobby_Title_Tween = &tween;
    refs.layout->Fill(
        Make_Sprite(fade, "Backdrop", "Background", {0, 0}, 720, 1280, Palette::Background, Layer::Backdrop));

    // On a tall screen the title rises towards the top, the monsters less, the bottom bars sink towards
    // the foot; the menu stays in the middle.
    Node& title = fade.Create_Child("Title");
    title.local_position = {0, 330};
    refs.layout->Anchor(title, 0.6f);
    Make_Title_Cells(title);
    Make_Label(title, "Name", "[b]shapefall[/b]", {0, 0}, 104, {1, 1, 1, 1}, 2).shadow = {0, 0, 0, 0.35f};
    Make_Label(title, "Tagline", "line up the shapes, beat the monsters", {0, -80}, 30, {0.80f, 0.84f, 1, 1},
               2);

    // The three monsters, idling below the title (when their skeletons are loaded).
    if (auto data = assets.Get_Object<Skeleton_Data>("Anim/Tile")) {
        const char* skins[3] = {"Circle", "Triangle", "Square"};
        for (int i = 0; i < 3; ++i) {
            Node& m = fade.Create_Child(std::string("Monster_") + skins[i]);
            m.local_position = {-200.0f + 200.0f * static_cast<float>(i), i == 1 ? 150.0f : 110.0f};
            m.local_scale = {0.85f, 0.85f, 1};
            auto& skel = m.Add<Skeleton_View>();
            skel.Set_Data(data);
            skel.Set_Skin(skins[i]);
            skel.Set_Animation(0, "animation", true);
            skel.order = 1;
            refs.layout->Anchor(m, 0.3f);
        }
    }

    // The game places these two at (0, -50) or (-100, -50) and (100, -50).
    Node& menu = fade.Create_Child("Menu");
    menu.local_position = {0, -30};
    menu.local_scale = {1.6f, 1.6f, 1};
    c.Game_Start_Button = &Make_Button(menu, "Game_Start_Button", {0, -50}, 150, 64, "Start", Go, 30);
    c.Game_Continue_Button =
        &Make_Button(menu, "Game_Continue_Button", {100, -50}, 150, 64, "Continue", Go, 28);

    c.Stage_Progress =
        &Make_Label(fade, "Stage_Progress", "Stage 1 of 201", {0, -225}, 30, {0.80f, 0.84f, 1, 1}, 2);
    refs.layout->Anchor(c.Stage_Progress->Owner(), -0.2f);

    Node& bar = fade.Create_Child("Bar");
    bar.local_position = {0, -400};
    refs.layout->Anchor(bar, -0.6f);
    Node& sound = Make_Icon_Button(bar, "Sound_Button", {-170, 0}, "Icon_Sound_On", "Sound ON");
    c.Sound_Sprite[0] = sound.Find("Icon")->Get<Sprite>();
    c.Sound_Text[0] = sound.Find("Caption")->Get<Label>();
    refs.lobby.sound = &sound;
    refs.lobby.record = &Make_Icon_Button(bar, "Record_Button", {0, 0}, "Star", "Record");
    c.Game_Option_Button = &Make_Icon_Button(bar, "Game_Option_Button", {170, 0}, "Menu", "Options");

    // The games service: sign in while signed out; leaderboard, achievements and sign out while in.
    Node& service = fade.Create_Child("Service");
    service.local_position = {0, -560};
    refs.layout->Anchor(service, -1);
    Node& logged_in = service.Create_Child("Google_LogIn");
    c.Google_LogIn = &logged_in;
    refs.lobby.leaderboard =
        &Make_Button(logged_in, "Leaderboard", {-190, 0}, 170, 88, "Ranking", Neutral, 28);
    refs.lobby.achievements =
        &Make_Button(logged_in, "Achievements", {0, 0}, 170, 88, "Trophies", Neutral, 28);
    refs.lobby.sign_out = &Make_Button(logged_in, "Sign_Out", {190, 0}, 170, 88, "Sign out", Neutral, 28);
    Node& logged_out = service.Create_Child("Goolge_LogOut");
    c.Goolge_LogOut = &logged_out;
    refs.lobby.sign_in = &Make_Button(logged_out, "Sign_In", {0, 0}, 300, 88, "Sign in", Neutral, 30);
    logged_in.Set_Active(false);

    // A message for the player that start-up may leave (a save that could not be read).
    Node& notice = fade.Create_Child("Notice");
    notice.local_position = {0, 110};
    refs.layout->Anchor(notice, 0.3f);
    Make_Sprite(notice, "Panel", "Panel", {0, 0}, 700, 190, {0.30f, 0.16f, 0.22f, 0.92f}, 2);
    c.Notice = &Make_Label(notice, "Text", "", {0, 0}, Text_Min, {1, 0.88f, 0.62f, 1}, 3);
    c.Notice->line_spacing = 4;
    c.Notice->wrap_width = 660;
    notice.Set_Active(false);

    // The record panel, opened by the record control and the back key.
    Node& record = lobby.Create_Child("Record");
    record.Add<Draw_Group>().order_offset = 10; // above the lobby's own controls
    c.Record = &record;
    Make_Dim(record, Dim);
    Node& panel = Make_Sprite(record, "Panel", "Panel", {0, 10}, 600, 860, Panel_Color, 1);
    Make_Label(panel, "Title", "[b]Record[/b]", {0, 366}, 48, {1, 1, 1, 1}, 2);
    c.Record_Text =
        &Make_Label(panel, "Record_Text", "Clear Stage\n0\n\nHigh Score\n0", {0, 190}, 40, {1, 1, 1, 1}, 2);
    c.Record_Text->line_spacing = 6;
    // The two scores a player meets are told apart: the record keeps the best single stage, the result
    // screen shows the run's total.
    Label& scores = Make_Label(panel, "Scores_Note",
                               "High Score: the best score of one stage.\nThe result screen's Run total adds "
                               "up\nevery stage since Start or Continue.",
                               {0, 10}, 26, Text_Soft, 2);
    scores.max_width = 560;
    scores.line_spacing = 4;
    c.Record_Stars = &Make_Label(panel, "Record_Stars", "", {0, -92}, 34, Palette::Accent, 2);
    c.Record_Stars->bold = true;
    Node& rsound = Make_Icon_Button(panel, "Sound_Button", {-130, -320}, "Icon_Sound_On", "Sound ON");
    c.Sound_Sprite[1] = rsound.Find("Icon")->Get<Sprite>();
    c.Sound_Text[1] = rsound.Find("Caption")->Get<Label>();
    refs.lobby.record_sound = &rsound;
    refs.lobby.record_close = &Make_Button(panel, "Close", {130, -320}, 200, 96, "Close", Neutral, 32);
    // For a bug report: the place of the last stage's replay onto the clipboard.
    c.Copy_Replay_Button =
        &Make_Button(panel, "Copy_Replay", {0, -196}, 400, 88, "Copy last replay", Calm, 30);
    record.Set_Active(false);
}

// ---- Play screen ------------------------------------------------------------------------------------

void Build_Ingame(Node& ui_root, Scene_Refs& refs) {
    Node& ingame = Screen(ui_root, "Ingame", 0);
    auto& c = ingame.Add<Controller_Ingame>();
    refs.ui->Ingame = &c;
    Screen_Layout& layout = *refs.layout;

    layout.Fill(Make_Sprite(ingame, "Backdrop", "Background", {0, 0}, 720, 1280, Palette::Background,
                            Layer::Backdrop));
    // On a tall screen the parts spread apart around the field (the board, the preview, the timer and
    // everything drawn in the cells' frame), which stays where the design has it, in the world's frame
    // (the board's shake puts it back at the world's origin): the top bar rises to the top, the monsters
    // half as far, and the hint strip sinks half the room below the board.
    Node& monsters = ingame.Create_Child("Monster_Row");
    layout.Anchor(monsters, 0.5f);
    Node& top = ingame.Create_Child("Top_Bar");
    layout.Anchor(top, 1);

    // The board's frame and the dead line: the top three rows, which must be empty when a turn ends.
    Make_Sprite(ingame, "Board_Frame", "Board", {0, -233}, 372, 672, Palette::Board, Layer::Board);
    Make_Sprite(ingame, "Dead_Zone", "Rect", {0, 17}, 350, 150, {0.95f, 0.35f, 0.40f, 0.10f},
                Layer::Board + 1);
    Node& dead_line = Make_Sprite(ingame, "Dead_Line", "Rect", {0, -58}, 350, 3, {0.95f, 0.40f, 0.45f, 0.55f},
                                  Layer::Board + 2);
    c.Dead_Line = dead_line.Get<Sprite>();
    // A column whose top cell is one or two rows below the line glows along its length.
    for (int col = 0; col < Rules::Board_Width; ++col) {
        Node& glow = Make_Sprite(ingame, "Column_Warning_" + std::to_string(col), "Rect",
                                 {-150.0f + 50.0f * static_cast<float>(col), -233}, 46, 650,
                                 {0.95f, 0.35f, 0.40f, 0.30f}, Layer::Board + 1);
        glow.Set_Active(false);
        c.Column_Warning[static_cast<std::size_t>(col)] = &glow;
    }
    // The drop that would lose: each cell it would leave above the line is ringed where it would end,
    // with its shape drawn there faintly in the same colour (over the piece, should it end where it is).
    for (int i = 0; i < 21; ++i) {
        const float x = -150.0f + 50.0f * static_cast<float>(i % 7),
                    y = 67.0f - 50.0f * static_cast<float>(i / 7);
        Node& mark = Make_Sprite(ingame, "Losing_Mark_" + std::to_string(i), "Ring", {x, y}, 58, 58,
                                 {1.0f, 0.30f, 0.35f, 0.95f}, Layer::Effects - 1);
        Make_Sprite(mark, "Shape", "Box", {0, 0}, 46, 46, {1.0f, 0.35f, 0.40f, 0.55f}, Layer::Cells + 3);
        mark.Set_Active(false);
        c.Losing_Marks.push_back(&mark);
    }
    // The cells of the dead zone that lost a stage are ringed for a moment before the result.
    for (int i = 0; i < Rules::Dead_Line * Rules::Board_Width; ++i) {
        const float x = -150.0f + 50.0f * static_cast<float>(Rules::Board_Column(i)),
                    y = 67.0f - 50.0f * static_cast<float>(Rules::Board_Row(i));
        Node& mark = Make_Sprite(ingame, "Loss_Mark_" + std::to_string(i), "Ring", {x, y}, 62, 62,
                                 {1.0f, 0.30f, 0.35f, 1}, Layer::Effects);
        auto& pulse = mark.Add<Tween_Scale>(Vec3{0.85f, 0.85f, 1}, Vec3{1.2f, 1.2f, 1}, 0.3f);
        pulse.style = Tween::Style::Ping_Pong;
        pulse.Play_Forward();
        mark.Set_Active(false);
        c.Loss_Marks.push_back(&mark);
    }

    // The preview, left of the board's top.
    Make_Sprite(ingame, "Next_Frame", "Panel", {-266, 34}, 112, 168, {0.16f, 0.18f, 0.33f, 0.95f},
                Layer::Board);
    Make_Label(ingame, "Next_Caption", "[b]Next[/b]", {-266, 136}, Text_Min, Text_Soft, Layer::Hud);

    // The cell parents and the pools, all in one frame at the origin. The board's parent must rest at
    // the origin: its shake puts it back there.
    auto& pools = ingame.Add<GM_PoolManager>();
    refs.pools = &pools;
    pools.Block_Tris = &ingame.Create_Child("Block_Tris");
    pools.Block_Tris->Add<Controller_Shake>().Amount_Unit = 640;
    pools.Block_Next_Tris = &ingame.Create_Child("Block_Next_Tris");
    pools.Block_Current_Tris = &ingame.Create_Child("Block_Current_Tris");
    Node& effects = ingame.Create_Child("Effect");
    effects.Add<Draw_Group>().order_offset = Layer::Effects;
    pools.Effect = &effects;
    Node& texts = ingame.Create_Child("Text");
    texts.Add<Draw_Group>().order_offset = Layer::Texts;
    pools.Text = &texts;

    // Monsters: three positions above the board; each slot view hangs 100 units above its position.
    const float xs[3] = {-235, 0, 235};
    for (int k = 0; k < 3; ++k) {
        Node& pos = monsters.Create_Child("Monster_Pos_" + std::to_string(k));
        pos.local_position = {xs[k], 205};
        auto& marker = pos.Add<Sprite>("Marker", 190, 54, Color{1, 1, 1, 0.35f});
        marker.order = Layer::Board;
        c.Monster_PosList[k] = &pos;
        Node& mark = monsters.Create_Child("Monster_PosEffect_" + std::to_string(k));
        mark.local_position = {xs[k], 470};
        // Large enough to tell the target by its shape alone, with the marker's heavy rim below it.
        Make_Sprite(mark, "Arrow", "Marker_Arrow", {0, 0}, 78, 60, Palette::Accent, Layer::Hud);
        auto& bob = mark.Add<Tween_Position>(Vec3{xs[k], 482}, Vec3{xs[k], 462}, 0.6f);
        bob.style = Tween::Style::Ping_Pong;
        bob.ease = Ease::In_Out;
        bob.Play_Forward();
        mark.Set_Active(false);
        c.Monster_PosEffectList[k] = &mark;
    }

    // The top bar: the stage, the options.
    c.Stage_Level = &Make_Label(top, "Stage_Level", "Stage 1", {0, 592}, 46, {1, 1, 1, 1}, Layer::Hud);
    c.Stage_Level->bold = true;
    c.Option_Button = &Make_Icon_Button(top, "Option_Button", {290, 572}, "Menu", "");

    // The drop timer, between the monsters and the board.
    Node& timer = ingame.Create_Child("Timer_Bar");
    timer.local_position = {0, 124};
    auto& bar = timer.Add<Progress_Bar>();
    bar.width = 350;
    bar.height = 22;
    bar.low = {0.95f, 0.40f, 0.40f, 1};
    bar.order = Layer::Hud;
    c.Timer_Bar = &timer;

    c.Tween_Pos = &ingame.Create_Child("Tween_Pos");

    // Over the board's cells and the piece, under the hud.
    c.Touch_Area = &Make_Touch_Area(ingame, Layer::Cells + 3);

    // The hint strip at the foot of the screen, under the board: two lines at the least text size.
    Node& hint = ingame.Create_Child("Hint");
    hint.local_position = {0, -604};
    layout.Anchor(hint, -0.5f);
    hint.Add<Draw_Group>().order_offset = Layer::Texts;
    Make_Sprite(hint, "Panel", "Panel", {0, 0}, 716, 70, {0.12f, 0.13f, 0.26f, 0.94f}, 0);
    c.Hint_Text = &Make_Label(hint, "Text", "", {0, 0}, Text_Min, Palette::Accent, 1);
    c.Hint_Text->wrap_width = 680;
    c.Hint_Text->max_width = 690;
    auto& hint_in = hint.Add<Tween_Alpha>(0.0f, 1.0f, 0.25f);
    hint_in.Play_Forward();
    hint.Set_Active(false);
    c.Hint = &hint;

    // A monster's card while one is held (or the mouse rests on it): in the top bar, beside the option
    // control and under the stage's title, so that it covers neither, and above the monsters, clear of
    // the finger that holds one. The game mirrors its place with the option control's.
    // The node is the card's top edge; the game hangs the panel and the lines from it as tall as they are.
    Node& card = top.Create_Child("Monster_Card");
    card.local_position = {Card_X, 563};
    card.Add<Draw_Group>().order_offset = Layer::Texts + 5;
    Make_Sprite(card, "Panel", "Panel", {0, -75}, 560, 150, {0.14f, 0.15f, 0.30f, 0.97f}, 0);
    c.Card_Shape = Make_Sprite(card, "Shape", "Circle", {-246, -30}, 38, 38, {1, 1, 1, 1}, 1).Get<Sprite>();
    c.Card_Title = &Make_Label(card, "Title", "", {-220, -30}, Text_Min, {1, 1, 1, 1}, 1);
    c.Card_Title->pivot = Text_Align::Left;
    c.Card_Title->wrap_width = 480;
    c.Card_Icon = Make_Sprite(card, "Icon", "Disturb", {-246, -90}, 34, 34, {1, 1, 1, 1}, 1).Get<Sprite>();
    c.Card_Skill = &Make_Label(card, "Skill", "", {-220, -90}, Text_Min, Text_Soft, 1);
    c.Card_Skill->pivot = Text_Align::Left;
    c.Card_Skill->wrap_width = 480;
    card.Set_Active(false);
    c.Monster_Card = &card;
}

// ---- The lesson -------------------------------------------------------------------------------------

// Its own screen above all others: the first game opens it over the play screen, "How to play" over the
// option page, in play or in the lobby.
void Build_Lesson(Node& ui_root, Scene_Refs& refs) {
    Node& tutorial = Screen(ui_root, "Tutorial", Layer::Tutorial);
    Make_Dim(tutorial, Dim);
    tutorial.Add<Controller_Tutorial>();
    refs.tutorial = Build_Tutorial(tutorial);
    tutorial.Set_Active(false);
    refs.ui->Ingame->Tutorial = &tutorial;
}

// ---- Stage banner -----------------------------------------------------------------------------------

void Build_Start(Node& ui_root, Scene_Refs& refs) {
    Node& start = Screen(ui_root, "Start", Layer::Banner);
    auto& c = start.Add<Controller_Start>();
    refs.ui->Start = &c;

    Node& band =
        Make_Sprite(start, "StartSprite", "Panel", {0, 160}, 760, 300, {0.12f, 0.13f, 0.26f, 0.9f}, 0);
    band.Add<Tween_Alpha>(0.0f, 1.0f, 0.3f).Play_Forward();
    c.StartSprite = &band;

    Node& label_node = start.Create_Child("StartLabel");
    label_node.local_position = {0, 160};
    Label& label = label_node.Add<Label>("Stage 1", 84, Palette::Accent);
    label.bold = true;
    label.order = 1;
    label.line_spacing = -6;
    label.shadow = {0, 0, 0, 0.4f};
    auto& alpha = label_node.Add<Tween_Alpha>(0.0f, 1.0f, 0.35f);
    alpha.Play_Forward();
    auto& move = label_node.Add<Tween_Position>(Vec3{0, 120}, Vec3{0, 160}, 0.45f);
    move.ease = Ease::Out;
    move.Play_Forward();
    auto& scale = label_node.Add<Tween_Scale>(Vec3{0.6f, 0.6f, 1}, Vec3{1, 1, 1}, 0.45f);
    scale.ease = Ease::Back_Out;
    scale.Play_Forward();
    c.StartLabel = &label_node;
    start.Set_Active(false);
}

// ---- Result screen ----------------------------------------------------------------------------------

void Build_Result(Node& ui_root, Scene_Refs& refs) {
    Node& result = Screen(ui_root, "Result", Layer::Result);
    auto& c = result.Add<Controller_Result>();
    refs.ui->Result = &c;
    Make_Dim(result, Dim);

    Node& tween = result.Create_Child("Tween");
    tween.local_position = {0, 40};
    tween.Add<Tween_Alpha>(0.0f, 1.0f, 0.3f).Play_Forward();
    auto& pop = tween.Add<Tween_Scale>(Vec3{0.8f, 0.8f, 1}, Vec3{1, 1, 1}, 0.35f);
    pop.ease = Ease::Back_Out;
    pop.Play_Forward();
    c.Tween = &tween;

    Make_Sprite(tween, "Panel", "Panel", {0, 40}, 620, 720, Panel_Color, 0);
    c.Result_Label = &Make_Label(tween, "Result_Label", "Clear", {0, 330}, 76, Palette::Accent, 1);
    c.Result_Label->max_width = 560;
    c.Result_Label->bold = true;
    c.Result_Label->shadow = {0, 0, 0, 0.35f};

    // A win's stars, the turns it took and what the next star asks.
    Node& stars = tween.Create_Child("Stars");
    stars.local_position = {0, 258};
    for (int k = 0; k < 3; ++k)
        c.Stars[static_cast<std::size_t>(k)] =
            Make_Sprite(stars, "Star_" + std::to_string(k), "Star",
                        {-84.0f + 84.0f * static_cast<float>(k), 0}, 72, 72, Palette::Accent, 1)
                .Get<Sprite>();
    c.Stars_Note = &Make_Label(stars, "Stars_Note", "", {0, -66}, 26, Text_Soft, 1);
    c.Stars_Note->line_spacing = 2;
    stars.Set_Active(false);
    c.Stars_Row = &stars;

    Make_Label(tween, "Stage_Caption", "Stage", {0, 128}, 32, Text_Soft, 1);
    c.Stage_Number = &Make_Label(tween, "Stage_Number", "1", {0, 76}, 60, {1, 1, 1, 1}, 1);
    c.Stage_Number->bold = true;
    c.new_Stage_Number = &Make_Badge(tween, "new_Stage_Number", {150, 94});
    Make_Label(tween, "Score_Caption", "Run total", {0, 10}, 32, Text_Soft, 1);
    c.Score_Number = &Make_Label(tween, "Score_Number", "0", {0, -42}, 60, {1, 1, 1, 1}, 1);
    c.Score_Number->bold = true;
    c.new_Score_Number = &Make_Badge(tween, "new_Score_Number", {150, -24});

    // The game places these at x = -128, 0, 128 or -64, 64 and y = -132.
    Node& controls = tween.Create_Child("Controls");
    controls.local_position = {0, 21};
    controls.local_scale = {1.45f, 1.45f, 1};
    c.Clear = &Make_Button(controls, "Clear", {0, -132}, 120, 68, "Next", Go, 28);
    c.Fail = &Make_Button(controls, "Fail", {-128, -132}, 120, 68, "Stage 1", Warn, 26);
    c.Fail_Continue_Button =
        &Make_Button(controls, "Fail_Continue_Button", {0, -132}, 120, 68, "Continue", Calm, 22);
    c.Fail_Retry_Button = &Make_Button(controls, "Fail_Retry_Button", {128, -132}, 120, 68, "Retry", Go, 28);
    // What each way on after a loss keeps, under its control (and moving with it).
    Make_Control_Note(*c.Fail_Continue_Button, "Keep the damage,\nfresh board");
    Make_Control_Note(*c.Fail_Retry_Button, "Full life\nagain");
    c.Report_Note = &Make_Label(tween, "Report_Note", "", {0, -270}, 26, {1, 0.84f, 0.55f, 1}, 1);
    c.Report_Note->max_width = 580;
    c.Report_Note->Owner().Set_Active(false);
    c.Best_Note = &Make_Label(tween, "Best_Note", "", {0, -98}, 26, Palette::Accent, 1);
    c.Best_Note->max_width = 580;
    c.Best_Note->bold = true;
    c.Best_Note->Owner().Set_Active(false);
    result.Set_Active(false);
}

// ---- Option page ------------------------------------------------------------------------------------

void Build_Option(Node& ui_root, Scene_Refs& refs) {
    Node& page = Screen(ui_root, "Option_Page", Layer::Option);
    auto& c = page.Add<Controller_Option>();
    refs.ui->Option_Page = &page;
    Make_Dim(page, Dim);

    Node& panel = Make_Sprite(page, "Panel", "Panel", {0, 0}, 560, 980, Panel_Color, 0);
    Make_Label(panel, "Title", "[b]Options[/b]", {0, 400}, 52, {1, 1, 1, 1}, 1);
    // Beside the title: the way back to the lobby, the record kept.
    refs.option.lobby = &Make_Button(panel, "Lobby", {-190, 400}, 140, 88, "Lobby", Neutral, 28);
    c.Lobby_Button = refs.option.lobby;

    Node& sound = Make_Button(panel, "Sound", {0, 280}, 440, 96, "", Calm, 32);
    Node& icon = Make_Sprite(sound, "Icon", "Icon_Sound_On", {-150, 0}, 60, 60, {1, 1, 1, 1}, 2);
    c.Sound_Sprite = icon.Get<Sprite>();
    c.Sound_Label = &Make_Label(sound, "Sound_Label", "Sound ON", {30, 0}, 34, {1, 1, 1, 1}, 2);
    refs.option.sound = &sound;

    refs.option.how_to_play = &Make_Button(panel, "How_To_Play", {0, 140}, 440, 96, "How to play", Calm, 32);
    refs.option.back_stage = &Make_Button(panel, "Back_Stage", {0, 34}, 440, 96, "Back to Stage 1", Warn, 32);
    c.Back_Stage_Button = refs.option.back_stage;
    refs.option.terms = &Make_Button(panel, "Terms", {0, -72}, 440, 96, "Terms of Service", Neutral, 30);
    refs.option.privacy = &Make_Button(panel, "Privacy", {0, -178}, 440, 96, "Privacy Policy", Neutral, 30);
    refs.option.quit = &Make_Button(panel, "Quit", {0, -284}, 440, 96, "Save and Quit", Warn, 32);
    refs.option.close = &Make_Button(panel, "Close", {0, -390}, 440, 96, "Close", Go, 34);
    page.Set_Active(false);
}

// ---- Confirmation and toast ---------------------------------------------------------------------------

void Build_Confirm(Node& ui_root, Scene_Refs& refs) {
    Node& confirm = Screen(ui_root, "Confirm", Layer::Confirm);
    auto& c = confirm.Add<Controller_Confirm>();
    refs.ui->Confirm = &c;
    Make_Dim(confirm, Dim);
    Node& panel = Make_Sprite(confirm, "Panel", "Panel", {0, 60}, 600, 380, Panel_Color, 1);
    c.Text = &Make_Label(panel, "Text", "", {0, 60}, 32, {1, 1, 1, 1}, 2);
    c.Text->max_width = 560;
    c.Text->line_spacing = 8;
    c.No = &Make_Button(panel, "No", {-135, -105}, 250, 96, "Cancel", Neutral, 32);
    c.Yes = &Make_Button(panel, "Yes", {135, -105}, 250, 96, "Yes", Warn, 30);
    c.Yes_Label = c.Yes->Find("Caption")->Get<Label>();
    c.No_Label = c.No->Find("Caption")->Get<Label>();
    confirm.Set_Active(false);
}

void Build_Toast(Node& ui_root, Scene_Refs& refs) {
    Node& toast = Screen(ui_root, "Toast", Layer::Toast);
    // At the top, over the stage's title: the foot of the screen holds the hint strip and, just above it,
    // the board's bottom rows, which a toast must not hide while the next stage is played (a trophy's
    // toast outlasts a Next tapped at once).
    toast.local_position = {0, 575};
    refs.layout->Anchor(toast, 1);
    refs.ui->Toast = &toast;
    toast.Add<Tween_Alpha>(0.0f, 1.0f, 0.2f).Play_Forward();
    Make_Sprite(toast, "Panel", "Panel", {0, 0}, 680, 96, {0.10f, 0.11f, 0.22f, 0.95f}, 0);
    refs.ui->Toast_Text = &Make_Label(toast, "Text", "", {0, 0}, Text_Min, Palette::Accent, 1);
    refs.ui->Toast_Text->max_width = 650;
    refs.ui->Toast_Text->line_spacing = 2;
    toast.Set_Active(false);
}

} // namespace

Scene_Refs Build_Scene(Engine& engine) {
    Scene_Refs refs;
    Node& root = engine.Scene().Create_Child("Scene");
    refs.root = &root;

    Node& camera = root.Create_Child("UI_Camera");
    refs.ui_camera = &camera.Add<Ui_Camera>(engine.Input());
    refs.layout = &camera.Add<Screen_Layout>();
    camera.Add<Ui_Input>(engine.Input(), engine.Scene());
    refs.camera = &camera;

    Node& ui_root = root.Create_Child("UI");
    refs.ui = &ui_root.Add<GM_UI>();
    Build_Ingame(ui_root, refs);
    Build_Start(ui_root, refs);
    Build_Result(ui_root, refs);
    Build_Option(ui_root, refs);
    Build_Lobby(ui_root, refs, engine.Assets());
    Build_Confirm(ui_root, refs);
    Build_Toast(ui_root, refs);
    Build_Lesson(ui_root, refs);

    refs.controller = &root.Create_Child("GM_ControlCenter");
    return refs;
}
