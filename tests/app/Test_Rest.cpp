// The game at rest: the lobby and the option page with nothing moving but idle loops ask a backend for
// fewer frames (App_Services::at_rest); the lesson, the stage's banner and play do not.
#include <gtest/gtest.h>

#include "platform/ui/Tween.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

bool At_Rest(Game_Fixture& f) {
    return f.engine.Services().at_rest && f.engine.Services().at_rest();
}

TEST(Rest, TheLobbyAndThePausedPageRestWhilePlayTheBannerAndTheLessonMove) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    EXPECT_TRUE(At_Rest(f)) << "the lobby, only its monsters idling (its sounds load away from the frames)";
    EXPECT_EQ(ui.Lobby->Lobby_Title_Tween->Factor(), 0.0f) << "shown whole from the first frame";
    gm.Option_Page(true);
    EXPECT_TRUE(At_Rest(f)) << "the option page over the lobby";
    gm.BackSpace(nullptr);

    gm.GameStart();
    ASSERT_TRUE(ui.Ingame->Tutorial->Active_Self()) << "the first game opens the lesson";
    EXPECT_FALSE(At_Rest(f)) << "the lesson's pages move";
    gm.Show_Tutorial(GM_ControlCenter::Panel_Change::Close, 0);
    f.backend.Run_Frames(2);
    EXPECT_FALSE(At_Rest(f)) << "the stage's banner";
    f.backend.Run_Seconds(2.1);
    ASSERT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_FALSE(At_Rest(f)) << "play";
    gm.Option_Page(true);
    EXPECT_TRUE(At_Rest(f)) << "paused on the option page";
    gm.BackSpace(nullptr);
    EXPECT_FALSE(At_Rest(f)) << "play again";
}

} // namespace
