// The lesson as a new player meets it, by touch only: the first game opens it, each Next shows the
// following page and nothing else, Back goes one page back, the piece waits while the lesson is up, the
// cells of its scenes never turn, and Play! hands over the piece after the banner. "How to play" on the
// option page opens it again at any time, over the page, in play and in the lobby.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clip/Clip_Player.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Tutorial.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

void Tap(Game_Fixture& f, const host::Node& control) {
    ASSERT_TRUE(control.Active_In_Hierarchy()) << control.Name() << " is not on screen";
    host::Vec3 p = f.scene().ui_camera->World_To_Screen(control.World_Position());
    f.backend.Touch(host::Touch_Phase::Began, p.x, p.y);
    f.backend.Run_Frames(1);
    f.backend.Touch(host::Touch_Phase::Ended, p.x, p.y);
    f.backend.Run_Frames(1);
}

void For_Each_Node(host::Node& n, const std::function<void(host::Node&)>& fn) {
    fn(n);
    for (std::size_t i = 0; i < n.Child_Count(); ++i)
        For_Each_Node(n.Child(i), fn);
}

// The page on screen, by its node: exactly one page is shown.
int Shown_Page(const Controller_Tutorial& lesson) {
    int shown = -1, count = 0;
    for (std::size_t i = 0; i < lesson.Pages.size(); ++i)
        if (lesson.Pages[i]->Active_Self()) {
            shown = static_cast<int>(i);
            ++count;
        }
    return count == 1 ? shown : -1;
}

std::string Caption(const Controller_Tutorial& lesson) {
    const host::Node* page = lesson.Pages.at(static_cast<std::size_t>(Shown_Page(lesson)));
    return page->Find("Caption")->Get<host::Label>()->text;
}

Controller_Tutorial& Lesson(Game_Fixture& f) {
    return *f.scene().ui->Ingame->Tutorial->Get<Controller_Tutorial>();
}

TEST(Lesson, ANewPlayerReadsEveryPageByTouchAndThePieceWaits) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    const Tutorial_Refs& c = f.scene().tutorial;
    Controller_Tutorial& lesson = Lesson(f);
    const int pages = static_cast<int>(lesson.Pages.size());
    ASSERT_GE(pages, 6);

    Tap(f, *ui.Lobby->Game_Start_Button);
    ASSERT_TRUE(ui.Ingame->Tutorial->Active_In_Hierarchy());
    EXPECT_EQ(Shown_Page(lesson), 0);
    EXPECT_EQ(Caption(lesson), "Drag sideways to move the piece");
    EXPECT_FALSE(c.back->Active_Self());
    EXPECT_FALSE(c.close->Active_Self());

    // A page keeps its caption however long it is read, and the stage's piece does not drop meanwhile
    // (stage 1 gives a piece 10 s).
    const int pivot = gm.m_Match.Pivot;
    f.backend.Run_Seconds(25);
    EXPECT_EQ(Shown_Page(lesson), 0);
    EXPECT_EQ(Caption(lesson), "Drag sideways to move the piece");
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_EQ(gm.m_Match.Drop_Count, 0.0f);
    EXPECT_EQ(gm.m_Match.Pivot, pivot);
    EXPECT_TRUE(gm.m_Board.Block_Current[4].Block_GameObject->Active_Self()) << "the piece is still in hand";

    // Next shows each following page once; the controls read as they should on each.
    std::vector<std::string> captions{Caption(lesson)};
    for (int k = 1; k < pages; ++k) {
        Tap(f, *c.next);
        f.backend.Run_Seconds(0.5);
        ASSERT_EQ(Shown_Page(lesson), k);
        captions.push_back(Caption(lesson));
        EXPECT_NE(captions[static_cast<std::size_t>(k)], captions[static_cast<std::size_t>(k - 1)]);
        EXPECT_TRUE(c.back->Active_Self());
        EXPECT_EQ(c.next->Active_Self(), k < pages - 1);
        EXPECT_EQ(c.close->Active_Self(), k == pages - 1);
        EXPECT_EQ(lesson.Page_Label->text, std::to_string(k + 1) + " / " + std::to_string(pages));
        EXPECT_EQ(f.scene().ui->Ingame->Tutorial->Get<host::Clip_Player>()->Current(),
                  Controller_Tutorial::Clip_Name(k));
    }
    // The pages teach, in this order, the controls and then the goal.
    const char* topics[] = {"move", "turn", "drop", "clear", "chain", "aim", "red line", "bar", "number"};
    for (std::size_t k = 0; k < captions.size() && k < std::size(topics); ++k)
        EXPECT_NE(captions[k].find(topics[k]), std::string::npos) << captions[k];

    // Back goes one page back; Next from there goes forward again instead of starting the page over.
    Tap(f, *c.back);
    EXPECT_EQ(Shown_Page(lesson), pages - 2);
    Tap(f, *c.back);
    EXPECT_EQ(Shown_Page(lesson), pages - 3);
    Tap(f, *c.next);
    EXPECT_EQ(Shown_Page(lesson), pages - 2);
    Tap(f, *c.next);
    EXPECT_EQ(Shown_Page(lesson), pages - 1);

    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_EQ(gm.m_Match.Drop_Count, 0.0f);
    Tap(f, *c.close);
    EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_01");
    EXPECT_TRUE(ui.Start->Owner().Active_Self()) << "the banner follows the lesson";
    f.backend.Run_Seconds(2.1);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_TRUE(gm.BackSpace_List.empty());
}

// In play cells never turn: neither may they in the lesson, on any page at any moment of its scene.
TEST(Lesson, ItsCellsNeverTurn) {
    Game_Fixture f;
    Controller_Tutorial& lesson = Lesson(f);
    host::Node& tutorial = *f.scene().ui->Ingame->Tutorial;
    tutorial.Set_Active(true);
    auto* player = tutorial.Get<host::Clip_Player>();
    for (std::size_t k = 0; k < lesson.Pages.size(); ++k) {
        lesson.Show_Page(static_cast<int>(k));
        for (int frame = 0; frame < 6 * 30; ++frame) { // six seconds, longer than every scene
            f.backend.Run_Frames(2);
            For_Each_Node(*lesson.Pages[k], [&](host::Node& n) {
                auto* sprite = n.Get<host::Sprite>();
                if (!sprite || (sprite->name != "Triangle" && sprite->name != "Square")) return;
                float turn = 0;
                for (const host::Node* p = &n; p; p = p->Parent())
                    turn += p->local_rotation.z;
                ASSERT_EQ(turn, 0.0f) << "page " << k << " " << n.Name() << " at " << player->Clip_Time();
            });
        }
    }
}

TEST(Lesson, HowToPlayOnTheOptionPageOpensItOverThePageInPlayAndInTheLobby) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    const Scene_Refs& s = f.scene();
    Controller_Tutorial& lesson = Lesson(f);

    // In the lobby.
    Tap(f, *ui.Lobby->Game_Option_Button);
    ASSERT_TRUE(ui.Option_Page->Active_Self());
    Tap(f, *s.option.how_to_play);
    EXPECT_TRUE(ui.Ingame->Tutorial->Active_In_Hierarchy());
    EXPECT_EQ(Shown_Page(lesson), 0);
    Tap(f, *s.tutorial.next);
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
    EXPECT_EQ(Shown_Page(lesson), 0) << "it opens at its first page";
    const float counted = gm.m_Match.Drop_Count;
    f.backend.Run_Seconds(30);
    EXPECT_EQ(gm.m_Match.Drop_Count, counted);
    f.backend.Press(host::Key::Escape); // the back key closes the lesson first, then the page
    f.backend.Run_Frames(1);
    EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_TRUE(ui.Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    Tap(f, *s.option.how_to_play);
    Tap(f, *s.tutorial.skip);
    EXPECT_TRUE(ui.Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    Tap(f, *s.option.close);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_01");
}

} // namespace
