// The floating-text pool: first free view reused, growth by one, what a call keeps from the last use.
#include <gtest/gtest.h>

#include "app/Templates.h"
#include "data/GM_DataLoad.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "platform/text/Label.h"
#include "support/Temp_Dir.h"
#include "views/Controller_UI_Text.h"
#include "views/GM_UI.h"

namespace {

using Align = GM_ControlCenter::Text_Alignment;

// Builds just what the text pool needs: the text template, a parent node for the views and a
// controller pointed at the pools. The scene owns the nodes, so pools and gm are plain pointers
// that must not be deleted or used after the engine has gone.
struct Texts : ::testing::Test {
    host::Engine engine;
    GM_DataLoad data;
    Temp_Dir dir;
    GM_PoolManager* pools = nullptr;
    GM_ControlCenter* gm = nullptr;

    void SetUp() override {
        // Has to come before the first Send, since new views are made from this template.
        Register_Text_Template(engine.Assets());
        host::Node& root = engine.Scene().Create_Child("Root");
        pools = &root.Add<GM_PoolManager>();
        pools->Text = &root.Create_Child("Text");
        host::Node& node = root.Create_Child("GM");
        gm = &node.Add<GM_ControlCenter>(engine, data, Save_Location::Desktop(dir.Path()));
        node.Set_Active(false); // never started: only the text pool is under test
        gm->m_PoolManager = pools;
    }
    host::Label& Label_Of(std::size_t i) { return *gm->TextLists.at(i)->Get<Controller_UI_Text>()->Text; }
    // The default colour, all zeros, means "none given": the view keeps its last one. Size, path
    // and the combo flag are fixed, so the tests differ only in message, colour and alignment.
    void Send(const std::string& m, host::Color c = {0, 0, 0, 0}, Align align = Align::Center) {
        gm->Text_Send(m, 50, {0, 0, 0}, {0, 30, 0}, c, false, align);
    }
};

TEST_F(Texts, ReusesTheFirstFreeViewAndGrowsByOne) {
    for (int i = 0; i < 3; ++i)
        Send(std::to_string(i));
    ASSERT_EQ(gm->TextLists.size(), 3u);
    // Frees the middle view while 0 and 2 stay busy. The next text must go into place 1, and the
    // one after it, with no view free, makes a fourth.
    gm->TextLists[1]->Set_Active(false);
    Send("again");
    EXPECT_EQ(gm->TextLists.size(), 3u);
    EXPECT_EQ(Label_Of(1).text, "again");
    Send("more");
    EXPECT_EQ(gm->TextLists.size(), 4u);
}

TEST_F(Texts, KeepsColourAndAlignmentWhenTheCallGivesNone) {
    Send("-5", {1, 0, 0, 1}, Align::Left);
    // Hiding the view makes the next Send take it again; otherwise a second view would be made and
    // nothing could carry over.
    gm->TextLists[0]->Set_Active(false);
    Send("[b]x2[/b]", {0, 0, 0, 0}, Align::Kept);
    EXPECT_EQ(Label_Of(0).color, (host::Color{1, 0, 0, 1}));
    EXPECT_EQ(Label_Of(0).alignment, host::Text_Align::Left);
    gm->TextLists[0]->Set_Active(false);
    Send("-1", {0, 1, 0, 1}, Align::Center); // Center is the label's automatic alignment
    EXPECT_EQ(Label_Of(0).alignment, host::Text_Align::Automatic);
}

TEST_F(Texts, AViewFreesItselfAfterAboutOneSecond) {
    host::Headless_Backend backend(engine, 1.0f / 60);
    Send("-9");
    // Checked at 0.9 s and again at 1.1 s, on either side of the second a text lives.
    backend.Run_Seconds(0.9);
    EXPECT_TRUE(gm->TextLists[0]->Active_Self());
    backend.Run_Seconds(0.2);
    EXPECT_FALSE(gm->TextLists[0]->Active_Self());
    Send("-3");
    // Hides the text at once, with no frame run in between. The size of 1 below shows that "-3"
    // had reused the view freed by "-9".
    gm->Text_Off();
    EXPECT_FALSE(gm->TextLists[0]->Active_Self());
    gm->Text_Off(); // nothing showing: nothing happens
    EXPECT_EQ(gm->TextLists.size(), 1u);
}

} // namespace
