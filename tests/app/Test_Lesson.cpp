// The lesson as a new player meets it, by touch only, on a 720 x 1280 screen (a drag step of 41
// thousandths is 29.52 px; the touch area is x 180 to 540, y 64 to 768): the first game opens it, each
// step waits for what it teaches, the drags of the first step may bring the question of the drag step,
// Skip and the back key close it at every step as the tutorial's rules say, the stage's piece waits
// behind it, and "How to play" opens it again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/clip/Clip_Player.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"
#include "rules/Piece.h"
#include "support/Board_Text.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Touch_Area.h"
#include "views/Controller_Tutorial.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;
using Step = Lesson::Step;
using P = host::Touch_Phase;

// Where the player's finger goes down for the lesson's gestures: on the lesson's board.
constexpr float X = 360, Y = 560;

void Tap(Game_Fixture& f, const host::Node& control) {
    ASSERT_TRUE(control.Active_In_Hierarchy()) << control.Name() << " is not on screen";
    host::Vec3 p = f.scene().ui_camera->World_To_Screen(control.World_Position());
    f.backend.Touch(P::Began, p.x, p.y);
    f.backend.Run_Frames(1);
    f.backend.Touch(P::Ended, p.x, p.y);
    f.backend.Run_Frames(1);
}

void Tap_At(Game_Fixture& f, float x, float y) {
    f.backend.Touch(P::Began, x, y);
    f.backend.Run_Frames(1);
    f.backend.Touch(P::Ended, x, y);
    f.backend.Run_Frames(1);
}

// A sideways drag of `dx` px from where the finger goes down, `speed` px a frame, lifted where it stops.
void Drag(Game_Fixture& f, float dx, float speed = 6) {
    f.backend.Touch(P::Began, X, Y);
    f.backend.Run_Frames(1);
    const float side = dx < 0 ? -1.0f : 1.0f;
    for (float d = speed;; d += speed) {
        const float at = d < side * dx ? d : side * dx;
        f.backend.Touch(P::Moved, X + side * at, Y);
        f.backend.Run_Frames(1);
        if (at >= side * dx) break;
    }
    f.backend.Touch(P::Ended, X + dx, Y);
    f.backend.Run_Frames(1);
}

void Swipe_Down(Game_Fixture& f) {
    for (auto [phase, dy] :
         {std::pair{P::Began, 100.0f}, {P::Moved, 0.0f}, {P::Moved, -100.0f}, {P::Ended, -120.0f}}) {
        f.backend.Touch(phase, X, Y + dy);
        f.backend.Run_Frames(1);
    }
}

Controller_Tutorial& View(Game_Fixture& f) {
    return *f.scene().ui->Ingame->Tutorial->Get<Controller_Tutorial>();
}

std::string Line(Game_Fixture& f) {
    return View(f).Line->text;
}

// The step the player does, done as a player does it; the chain is watched to its end.
void Do_Step(Game_Fixture& f, Step step) {
    GM_ControlCenter& gm = f.gm();
    switch (step) {
    case Step::Move:
        Drag(f, -74);
        Drag(f, 74);
        break;
    case Step::Turn:
        Tap_At(f, X, Y);
        break;
    case Step::Drop:
        Swipe_Down(f);
        break;
    case Step::Chain:
        ASSERT_TRUE(f.backend.Run_Until([&] { return gm.m_Lesson.Current() == Step::Aim; }, 10));
        break;
    case Step::Aim:
        Tap(f, *f.scene().tutorial.monsters[0]);
        ASSERT_TRUE(f.backend.Run_Until([&] { return View(f).Goal->Active_Self(); }, 5));
        break;
    case Step::Goal:
        break;
    }
}

// Where the move step's finger goes down and where it lifts, in the panel's units.
std::pair<float, float> Finger_Drag(Game_Fixture& f) {
    const auto* player = f.scene().ui->Ingame->Tutorial->Get<host::Clip_Player>();
    for (const host::Node_Clip& clip : player->clips)
        for (const host::Clip_Track& t : clip.tracks)
            if (clip.name == Controller_Tutorial::Clip_Name(0) && t.path == Controller_Tutorial::Hand_Path &&
                t.property == host::Clip_Property::Position_X) {
                const float from = t.keys.front().value;
                float to = from;
                for (const host::Clip_Key& k : t.keys)
                    if (std::abs(k.value - from) > std::abs(to - from)) to = k.value;
                return {from, to};
            }
    ADD_FAILURE() << "no finger in the move step's clip";
    return {0, 0};
}

// The first game's lesson, done by hand up to the beginning of `step`.
void Lesson_To(Game_Fixture& f, Step step) {
    Tap(f, *f.scene().ui->Lobby->Game_Start_Button);
    ASSERT_TRUE(f.scene().ui->Ingame->Tutorial->Active_Self());
    for (int k = 0; k < static_cast<int>(step); ++k) {
        Do_Step(f, static_cast<Step>(k));
        ASSERT_EQ(f.gm().m_Lesson.Current(), static_cast<Step>(k + 1)) << "after step " << k;
    }
}

// The stage's piece has not moved, turned or dropped, and its time has not run.
void Expect_Piece_Waits(Game_Fixture& f, int pivot) {
    const GM_ControlCenter& gm = f.gm();
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_EQ(gm.m_Match.Drop_Count, 0.0f);
    EXPECT_EQ(gm.m_Match.Pivot, pivot);
    EXPECT_TRUE(gm.m_Board.Block_Current[4].Block_GameObject->Active_Self()) << "the piece is still in hand";
}

TEST(Lesson, ANewPlayerLearnsByHandFromTheFirstStepToTheEndAndThePieceWaits) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    Controller_Tutorial& view = View(f);
    Tap(f, *ui.Lobby->Game_Start_Button);
    ASSERT_TRUE(ui.Ingame->Tutorial->Active_In_Hierarchy());
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Move);
    EXPECT_EQ(Line(f), "Drag the piece two columns");
    EXPECT_EQ(view.Page_Label->text, "1 / 6");
    EXPECT_TRUE(f.scene().tutorial.skip->Active_In_Hierarchy());
    EXPECT_FALSE(f.scene().tutorial.close->Active_In_Hierarchy());
    EXPECT_TRUE(view.Hand->Active_In_Hierarchy()) << "the finger shows what to do";
    // Where to touch: the area of the gestures, the middle half of the width up to 60 % of the height.
    ASSERT_TRUE(view.Area->Area->Active_In_Hierarchy());
    EXPECT_NEAR(view.Area->Edges[0]->World_Position().x, -180, 0.01);
    EXPECT_NEAR(view.Area->Edges[1]->World_Position().x, 180, 0.01);
    EXPECT_NEAR(view.Area->Edges[3]->World_Position().y, 128, 0.01);

    // However long the player reads, the lesson waits, and the stage's piece with it (stage 1 gives a
    // piece 10 s).
    const int pivot = gm.m_Match.Pivot;
    f.backend.Run_Seconds(25);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Move);
    Expect_Piece_Waits(f, pivot);
    // Taps and swipes teach nothing yet: only the drag moves on.
    Tap_At(f, X, Y);
    Swipe_Down(f);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Move);
    EXPECT_EQ(gm.m_Lesson.Piece(), Lesson::Start_Piece());

    // Two columns to the outline, and back onto it.
    Drag(f, -74);
    EXPECT_EQ(gm.m_Lesson.Pivot(), Lesson::Away_Pivot);
    EXPECT_EQ(Line(f), "Now two columns back");
    EXPECT_EQ(view.Outline_Cells[4]->local_position.x,
              Controller_Tutorial::Piece_Position(4, Lesson::Drop_Pivot).x);
    Drag(f, 74);
    EXPECT_EQ(gm.m_Lesson.Pivot(), Lesson::Drop_Pivot);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Turn);
    EXPECT_FALSE(view.Offer->Active_Self()) << "a drag that hit asks nothing";
    EXPECT_EQ(Line(f), "Tap to turn the piece");
    EXPECT_EQ(view.Page_Label->text, "2 / 6");
    EXPECT_EQ(view.Piece_Cells[4]->local_position.x, Controller_Tutorial::Piece_Position(4, 3).x);

    Do_Step(f, Step::Turn);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Drop);
    EXPECT_EQ(gm.m_Lesson.Piece(), Rules::Rotate(Lesson::Start_Piece()));
    EXPECT_EQ(Line(f), "Swipe down to drop it");

    Do_Step(f, Step::Drop);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Chain);
    EXPECT_FALSE(view.Hand->Active_In_Hierarchy()) << "the chain is only watched";
    std::vector<std::string> lines;
    bool chain_shown = false;
    ASSERT_TRUE(f.backend.Run_Until(
        [&] {
            if (lines.empty() || lines.back() != Line(f)) lines.push_back(Line(f));
            chain_shown = chain_shown || view.Chain_Text->Active_In_Hierarchy();
            return gm.m_Lesson.Current() == Step::Aim;
        },
        10));
    EXPECT_EQ(lines, (std::vector<std::string>{"", "Three in a row clear", "A new run forms: a chain!",
                                               "Tap a monster to aim at it"}));
    EXPECT_TRUE(chain_shown);
    // The run of triangles went, and the squares that fell into its gap after it.
    EXPECT_EQ(gm.m_Lesson.Board(), Board_From_Text({"S . . . . . .", "C T . . . C ."}));
    for (int c = 0; c < 7; ++c) {
        const host::Node* cell = view.Cells[static_cast<std::size_t>(4 * 7 + c)];
        EXPECT_EQ(cell->Active_Self(), c == 0 || c == 1 || c == 5) << "column " << c;
        EXPECT_EQ(cell->local_position.y, Controller_Tutorial::Cell_Position(12 * 7 + c).y) << "at rest";
    }
    EXPECT_TRUE(view.Monster_Row->Active_In_Hierarchy());
    EXPECT_EQ(view.Marker->local_position.x, view.Monsters[1]->local_position.x) << "the middle one first";

    Do_Step(f, Step::Aim);
    EXPECT_EQ(gm.m_Lesson.Target(), 0);
    EXPECT_EQ(view.Marker->local_position.x, view.Monsters[0]->local_position.x);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Goal);
    EXPECT_EQ(Line(f), "Clear every monster\nto win the stage");
    EXPECT_EQ(view.Goal->Find("Lose")->Get<host::Label>()->text,
              "A cell left above the red line\nwhen a turn ends loses the stage");
    EXPECT_FALSE(view.Board->Active_Self());
    EXPECT_EQ(view.Page_Label->text, "6 / 6");

    // All the while the stage waited.
    Expect_Piece_Waits(f, pivot);
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_00");
    Tap(f, *f.scene().tutorial.close);
    EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_01");
    EXPECT_TRUE(ui.Start->Owner().Active_Self()) << "the banner follows the lesson";
    f.backend.Run_Seconds(2.1);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_TRUE(gm.BackSpace_List.empty());
}

// The player's drags in the first step (px at 6 px a frame, one drag after another until the piece is
// on its outline each way), what the lesson asks, and what the answer does; Yes tries the first drag of
// each way again at the new step.
TEST(Lesson, ItMeasuresThePlayersDragsAndOffersTheStepThatWouldHaveHit) {
    struct Case {
        const char* name;
        std::vector<float> drags;
        std::string after_first; // the line after the first drag, when it missed
        std::string question;    // "" asks nothing
        bool yes;
    };
    const std::string far = "Pieces went one column too far.\nUse a longer drag step?";
    const std::string short_ = "Pieces went one column short.\nUse a shorter drag step?";
    const std::vector<Case> cases = {
        {"right: two columns at once each way", {-74, 74}, "", "", false},
        {"long, and the player takes the longer step",
         {-100, 31, 100, -31},
         "Too far: drag it back",
         far,
         true},
        {"long, and the player keeps the step", {-100, 31, 100, -31}, "Too far: drag it back", far, false},
        {"short, and the player takes the shorter step",
         {-50, -31, 50, 31},
         "Not far enough: drag on",
         short_,
         true},
        {"long one way only", {-100, 31, 74}, "Too far: drag it back", far, true},
        // The edge stops the piece a column short of where the drag would have taken it; the drag still
        // counts as far as it went.
        {"two columns too far",
         {-130, 62, 130, -31},
         "Too far: drag it back",
         "Pieces went two columns too far.\nUse a longer drag step?",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        Controller_Tutorial& view = View(f);
        Lesson_To(f, Step::Move);
        for (std::size_t k = 0; k < c.drags.size(); ++k) {
            Drag(f, c.drags[k]);
            if (k == 0 && !c.after_first.empty()) {
                EXPECT_EQ(Line(f), c.after_first);
                // The finger shows the drag that mends it: from the piece, towards the outline.
                const auto [from, to] = Finger_Drag(f);
                EXPECT_TRUE(view.Hand->Active_In_Hierarchy());
                EXPECT_EQ(from, Controller_Tutorial::Piece_Position(4, gm.m_Lesson.Pivot()).x);
                EXPECT_EQ(to > from, gm.m_Lesson.Mark() > gm.m_Lesson.Pivot());
            }
        }
        ASSERT_EQ(gm.m_Lesson.Pivot(), Lesson::Drop_Pivot);
        const int before = gm.m_Settings.Drag_Step;
        ASSERT_EQ(before, Player_Settings::Default_Drag_Step);
        if (c.question.empty()) {
            EXPECT_FALSE(view.Offer->Active_Self());
            EXPECT_EQ(gm.m_Lesson.Current(), Step::Turn);
            continue;
        }
        ASSERT_TRUE(view.Offer->Active_In_Hierarchy());
        EXPECT_EQ(view.Offer_Text->text, c.question);
        EXPECT_EQ(gm.m_Lesson.Current(), Step::Move) << "the question waits for its answer";
        Drag(f, -74);
        EXPECT_EQ(gm.m_Lesson.Pivot(), Lesson::Drop_Pivot) << "the board takes no touch meanwhile";
        EXPECT_FALSE(view.Area->Area->Active_In_Hierarchy()) << "nor shows where gestures begin";
        const std::vector<Drag_Fit::Drag> drags = gm.m_Lesson.Drags();
        const int offered = gm.m_Lesson_Offer;
        Tap(f, c.yes ? *f.scene().tutorial.yes : *f.scene().tutorial.no);
        EXPECT_FALSE(view.Offer->Active_Self());
        const Player_Settings kept =
            Read_Settings_File(f.dir.Path() / "Data" / "Test" / std::string(Settings_File_Name));
        if (!c.yes) {
            EXPECT_EQ(gm.m_Settings.Drag_Step, before) << "No keeps the game's own step";
            EXPECT_EQ(kept.Drag_Step, before);
            EXPECT_EQ(gm.m_Lesson.Current(), Step::Turn);
            continue;
        }
        // Yes: the setting of the settings screen, kept at once, and the drags tried again with it.
        EXPECT_EQ(gm.m_Settings.Drag_Step, offered);
        EXPECT_EQ(kept.Drag_Step, offered);
        EXPECT_EQ(Setting_Text(*Setting_Of("Drag"), gm.m_Settings),
                  offered > before ? (offered == 50 ? "Long" : "Longest")
                                   : (offered == 34 ? "Short" : "Shortest"));
        EXPECT_EQ(gm.m_Lesson.Current(), Step::Move);
        EXPECT_EQ(gm.m_Lesson.Pivot(), Lesson::Drop_Pivot);
        EXPECT_EQ(Line(f), "Now try the new drag step");
        // The player's first drag, made again as it was, lands where it was meant to at the new step.
        EXPECT_EQ(Drag_Fit::Columns(drags[0], offered), drags[0].intended);
        Drag(f, c.drags[0]);
        EXPECT_EQ(gm.m_Lesson.Pivot(), Lesson::Away_Pivot);
        Drag(f, -c.drags[0]);
        EXPECT_EQ(gm.m_Lesson.Current(), Step::Turn);
        EXPECT_FALSE(view.Offer->Active_Self());
    }
}

// Skip and the back key at every step: Skip closes the first lesson for good (the mark, then the
// banner); the back key closes it and keeps the mark, play going on at once. Until then the stage's piece
// waits, however long the step lasts.
TEST(Lesson, SkipAndTheBackKeyCloseItAtEveryStep) {
    for (int k = 0; k < Lesson::Step_Count; ++k)
        for (bool skip : {true, false}) {
            SCOPED_TRACE(std::string(skip ? "Skip" : "the back key") + " at step " + std::to_string(k));
            Game_Fixture f;
            GM_ControlCenter& gm = f.gm();
            const GM_UI& ui = *f.scene().ui;
            const int pivot = gm.m_Match.Pivot;
            Lesson_To(f, static_cast<Step>(k));
            // The chain plays by itself: it is left while it plays.
            if (static_cast<Step>(k) != Step::Chain) f.backend.Run_Seconds(12);
            EXPECT_EQ(gm.m_Lesson.Current(), static_cast<Step>(k));
            Expect_Piece_Waits(f, pivot);
            ASSERT_TRUE(f.scene().tutorial.skip->Active_In_Hierarchy());
            if (skip) {
                Tap(f, *f.scene().tutorial.skip);
            } else {
                f.backend.Press(host::Key::Escape);
                f.backend.Run_Frames(1);
            }
            EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
            EXPECT_TRUE(gm.BackSpace_List.empty());
            EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, skip ? "Tutorial_Idx_01" : "Tutorial_Idx_00");
            EXPECT_EQ(ui.Start->Owner().Active_Self(), skip) << "the banner only after Skip";
            EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
            EXPECT_EQ(gm.m_Match.Pivot, pivot);
        }
}

// Every line the lesson shows fits its panel at its own size (none is drawn smaller to fit, which would
// take it under the size text in play keeps to), at the normal and the larger text size.
TEST(Lesson, EveryLineFitsItsPanelAtItsOwnSizeAtBothTextSizes) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "larger text" : "normal text");
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        gm.m_Settings.Large_Text = large;
        gm.Settings_Apply();
        Controller_Tutorial& view = View(f);
        std::vector<std::pair<host::Label*, std::string>> seen;
        auto look = [&] {
            for (host::Label* l : {view.Line, view.Offer_Text, view.Hint, view.Page_Label})
                if (l->Owner().Active_In_Hierarchy() && !l->text.empty()) seen.emplace_back(l, l->text);
            host::Label* lose = view.Goal->Find("Lose")->Get<host::Label>();
            if (lose->Owner().Active_In_Hierarchy()) seen.emplace_back(lose, lose->text);
        };
        Lesson_To(f, Step::Move);
        look();
        Tap_At(f, 80, 400); // outside: the hint
        look();
        Drag(f, -100); // too far: the line says so
        look();
        Drag(f, 31); // back
        look();
        Drag(f, 100);
        Drag(f, -31); // the question
        look();
        Tap(f, *f.scene().tutorial.no);
        for (int k = 1; k < Lesson::Step_Count; ++k) {
            look();
            if (static_cast<Step>(k) == Step::Chain) {
                f.backend.Run_Until(
                    [&] {
                        look();
                        return gm.m_Lesson.Current() == Step::Aim;
                    },
                    10);
                continue;
            }
            if (static_cast<Step>(k) == Step::Aim) {
                Tap(f, *f.scene().tutorial.monsters[0]);
                look();
                f.backend.Run_Until([&] { return view.Goal->Active_Self(); }, 5);
                continue;
            }
            Do_Step(f, static_cast<Step>(k));
        }
        look();
        std::set<std::string> texts;
        for (auto& [label, text] : seen) {
            texts.insert(text);
            label->text = text;
            const float room = label->max_width;
            label->max_width = 0;
            EXPECT_LE(label->Layout(f.engine.Text()).width, room > 0 ? room : 580) << text;
            label->max_width = room;
        }
        EXPECT_GE(texts.size(), 14u) << "every step's line, the chain's, the question, the hint, the goal";
    }
}

// In play cells never turn: neither may they in the lesson, at any moment of any step's finger.
TEST(Lesson, ItsCellsNeverTurn) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    host::Node& tutorial = *f.scene().ui->Ingame->Tutorial;
    auto* player = tutorial.Get<host::Clip_Player>();
    gm.Show_Tutorial(GM_ControlCenter::Panel_Change::Open, 0);
    for (int k = 0; k < Lesson::Step_Count; ++k) {
        gm.Lesson_Open(k);
        for (int frame = 0; frame < 6 * 30; ++frame) { // six seconds, longer than every clip
            f.backend.Run_Frames(2);
            std::function<void(host::Node&)> walk = [&](host::Node& n) {
                for (std::size_t i = 0; i < n.Child_Count(); ++i)
                    walk(n.Child(i));
                auto* sprite = n.Get<host::Sprite>();
                if (!sprite || (sprite->name != "Triangle" && sprite->name != "Square")) return;
                float turn = 0;
                for (const host::Node* p = &n; p; p = p->Parent())
                    turn += p->local_rotation.z;
                ASSERT_EQ(turn, 0.0f) << "step " << k << " " << n.Name() << " at " << player->Clip_Time();
            };
            walk(tutorial);
        }
    }
}

TEST(Lesson, HowToPlayOnTheOptionPageOpensItOverThePageInPlayAndInTheLobby) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    const Scene_Refs& s = f.scene();

    // In the lobby: the lesson plays there too.
    Tap(f, *ui.Lobby->Game_Option_Button);
    ASSERT_TRUE(ui.Option_Page->Active_Self());
    Tap(f, *s.option.how_to_play);
    EXPECT_TRUE(ui.Ingame->Tutorial->Active_In_Hierarchy());
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Move);
    Do_Step(f, Step::Move);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Turn);
    Tap(f, *s.tutorial.skip);
    EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_TRUE(ui.Option_Page->Active_Self()) << "closing the lesson goes back to the page";
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_FALSE(ui.Start->Owner().Active_Self()) << "no banner in the lobby";
    Tap(f, *s.option.close);
    EXPECT_FALSE(ui.Option_Page->Active_Self());
    EXPECT_TRUE(gm.BackSpace_List.empty());
    EXPECT_EQ(gm.m_GameMode, GM_ControlCenter::GameMode::Game_Menu);

    // In play, with the first lesson read; the piece waits while the page and the lesson are up.
    Tap(f, *ui.Lobby->Game_Start_Button);
    ASSERT_TRUE(ui.Ingame->Tutorial->Active_Self()) << "the lesson seen from the lobby is not the first game";
    Tap(f, *s.tutorial.skip);
    f.backend.Run_Seconds(2.1);
    ASSERT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    Tap(f, *ui.Ingame->Option_Button);
    Tap(f, *s.option.how_to_play);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Move) << "it opens at its first step";
    EXPECT_EQ(gm.m_Lesson.Pivot(), Lesson::Drop_Pivot);
    const float counted = gm.m_Match.Drop_Count;
    Do_Step(f, Step::Move);
    Do_Step(f, Step::Turn);
    f.backend.Run_Seconds(30);
    EXPECT_EQ(gm.m_Match.Drop_Count, counted);
    f.backend.Press(host::Key::Escape); // the back key closes the lesson first, then the page
    f.backend.Run_Frames(1);
    EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_TRUE(ui.Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    Tap(f, *s.option.how_to_play);
    EXPECT_EQ(gm.m_Lesson.Current(), Step::Move) << "from its start again";
    Tap(f, *s.tutorial.skip);
    EXPECT_TRUE(ui.Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    Tap(f, *s.option.close);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_01");
}

} // namespace
