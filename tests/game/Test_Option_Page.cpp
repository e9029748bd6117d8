// The option page in play: it opens only while the player holds the piece, shows the stored sound
// setting without changing it, pauses play, and the back action gives play back.
#include <gtest/gtest.h>

#include "platform/text/Label.h"
#include "support/Play_Setup.h"

namespace {

using GS = GM_ControlCenter::GameState;

TEST(Option_Page, OpensOnlyWhileThePlayerHoldsThePiece) {
    const GS refused[] = {GS::Game_Playing_BlockCheck, GS::Game_Pause, GS::Game_Result_Win,
                          GS::Game_Result_Lose};
    for (GS state : refused) {
        Game_Fixture f;
        Play_Setup play(f);
        f.gm().m_Match.State = state;
        f.gm().Option_Page(true);
        EXPECT_FALSE(f.scene().ui->Option_Page->Active_Self()) << static_cast<int>(state);
        EXPECT_TRUE(f.gm().BackSpace_List.empty());
        EXPECT_EQ(f.gm().m_Match.State, state);
    }
}

TEST(Option_Page, ShowsTheStoredSettingPausesAndTheBackActionResumes) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    gm.m_PlayerProperty.Sound_Switch = false; // stored off, not yet shown anywhere
    gm.Option_Page(true);
    auto* page = f.scene().ui->Option_Page->Get<Controller_Option>();
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self());
    EXPECT_TRUE(page->Back_Stage_Button->Active_Self());
    EXPECT_EQ(page->Sound_Label->text, "Sound OFF");
    EXPECT_FALSE(gm.m_PlayerProperty.Sound_Switch);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    gm.Option_Page(false); // the page has paused play: this does nothing
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self());
    f.backend.Press(host::Key::Escape);
    f.backend.Run_Frames(1);
    EXPECT_FALSE(f.scene().ui->Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
}

// Under the banner the player may already hold the piece (after leaving a stage for stage 1 from this
// page): a page opened then keeps play paused when the banner ends, and closing it gives play back.
TEST(Option_Page, ABannerEndingUnderThePageKeepsPlayPaused) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.Option_Page(true);
    gm.Back_Stage(false);
    ASSERT_TRUE(f.scene().ui->Start->Owner().Active_Self());
    ASSERT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    gm.Option_Page(true);
    f.backend.Run_Seconds(2.5);
    EXPECT_FALSE(f.scene().ui->Start->Owner().Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    const float counted = gm.m_Match.Drop_Count;
    f.backend.Run_Seconds(1);
    EXPECT_EQ(gm.m_Match.Drop_Count, counted);
    gm.BackSpace(nullptr);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
}

} // namespace
