// The scene's layout: every slot the controller reaches is filled, every control is large enough for a
// thumb, and the board's parent rests at the origin where its shake puts it back.
#include <gtest/gtest.h>

#include <functional>

#include "app/Scene.h"
#include "platform/Engine.h"
#include "platform/clip/Clip_Player.h"
#include "platform/ui/Button.h"

namespace {

// Visits the tree depth first and a parent before its children: `f` runs on `n` before the child
// count is read, and that count is read again on each pass.
void For_Each_Node(host::Node& n, const std::function<void(host::Node&)>& f) {
    f(n);
    for (std::size_t i = 0; i < n.Child_Count(); ++i)
        For_Each_Node(n.Child(i), f);
}

TEST(Scene, FillsEverySlotTheControllerReaches) {
    host::Engine engine;
    Scene_Refs s = Build_Scene(engine);
    ASSERT_NE(s.ui, nullptr);
    ASSERT_NE(s.ui->Lobby, nullptr);
    ASSERT_NE(s.ui->Ingame, nullptr);
    ASSERT_NE(s.ui->Result, nullptr);
    ASSERT_NE(s.ui->Start, nullptr);
    ASSERT_NE(s.ui->Option_Page, nullptr);
    const auto& l = *s.ui->Lobby;
    // The slots have different pointer types; the casts give the braced list a single element
    // type.
    for (const void* p :
         {(const void*)l.Lobby_Title_Tween, (const void*)l.Game_Start_Button,
          (const void*)l.Game_Continue_Button, (const void*)l.Game_Option_Button, (const void*)l.Record,
          (const void*)l.Record_Text, (const void*)l.Sound_Sprite[0], (const void*)l.Sound_Sprite[1],
          (const void*)l.Sound_Text[0], (const void*)l.Sound_Text[1], (const void*)l.Google_LogIn,
          (const void*)l.Goolge_LogOut})
        EXPECT_NE(p, nullptr);
    const auto& g = *s.ui->Ingame;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(g.Monster_PosList[k], nullptr);
        EXPECT_NE(g.Monster_PosEffectList[k], nullptr);
    }
    EXPECT_NE(g.Timer_Bar, nullptr);
    EXPECT_NE(g.Stage_Level, nullptr);
    // Stops the test here on null, because the clip check at the end dereferences this pointer.
    ASSERT_NE(g.Tutorial, nullptr);
    const auto& r = *s.ui->Result;
    for (const void* p :
         {(const void*)r.Result_Label, (const void*)r.Stage_Number, (const void*)r.new_Stage_Number,
          (const void*)r.Score_Number, (const void*)r.new_Score_Number, (const void*)r.Tween,
          (const void*)r.Clear, (const void*)r.Fail, (const void*)r.Fail_Continue_Button,
          (const void*)r.Fail_Retry_Button})
        EXPECT_NE(p, nullptr);
    ASSERT_NE(s.pools, nullptr);
    for (const host::Node* p : {s.pools->Block_Tris, s.pools->Block_Current_Tris, s.pools->Block_Next_Tris,
                                s.pools->Text, s.pools->Effect})
        EXPECT_NE(p, nullptr);

    // The tutorial's player knows both clips.
    auto* clips = g.Tutorial->Get<host::Clip_Player>();
    ASSERT_NE(clips, nullptr);
    // `Play` returns false for a name the player doesn't hold, so a true result proves that the
    // clip is in its list.
    EXPECT_TRUE(clips->Play("Animation"));
    EXPECT_TRUE(clips->Play("Animation_1"));
}

TEST(Scene, ControlsAreLargeEnoughForAThumb) {
    host::Engine engine;
    Scene_Refs s = Build_Scene(engine);
    int controls = 0;
    // Walks from the root, so that a control added anywhere below it is measured too.
    For_Each_Node(*s.root, [&](host::Node& n) {
        auto* b = n.Get<host::Button>();
        if (!b) return;
        ++controls;
        // The size that counts is the one after every parent's scale: a button 176 wide under a
        // scale of 0.5 comes to 88 and just passes. The small tolerance absorbs float rounding in
        // that product.
        host::Transform2D w = n.World_Transform();
        EXPECT_GE(b->width * w.Scale_X(), 88.0f - 1e-3f) << n.Name();
        EXPECT_GE(b->height * w.Scale_Y(), 88.0f - 1e-3f) << n.Name();
    });
    // Without this, a scene with no buttons would pass, as nothing would have been measured.
    EXPECT_GT(controls, 0);
}

TEST(Scene, BoardParentRestsAtTheOrigin) {
    host::Engine engine;
    Scene_Refs s = Build_Scene(engine);
    EXPECT_EQ(s.pools->Block_Tris->World_Position(), host::Vec3(0, 0, 0));
    EXPECT_EQ(s.pools->Effect->World_Transform().tx, 0.0f);
    EXPECT_EQ(s.pools->Text->World_Transform().ty, 0.0f);
}

TEST(Clip_Player, SamplesKeysWithHoldBeforeAndAfter) {
    // Two keys: 10 at second 1 and 20 at second 2. Times outside that span take the nearest key's
    // value.
    host::Clip_Track t{"", host::Clip_Property::Position_X, {{1, 10}, {2, 20}}};
    EXPECT_FLOAT_EQ(host::Node_Clip::Sample(t, 0), 10);
    EXPECT_FLOAT_EQ(host::Node_Clip::Sample(t, 1.5f), 15); // eased, symmetric at the midpoint
    EXPECT_FLOAT_EQ(host::Node_Clip::Sample(t, 3), 20);
}

TEST(Clip_Player, LoopsAndMovesTheNamedNode) {
    host::Engine engine;
    host::Node& root = engine.Scene().Create_Child("Root");
    host::Node& child = root.Create_Child("Child");
    auto& player = root.Add<host::Clip_Player>();
    host::Node_Clip c;
    c.name = "Move";
    c.length = 1;
    c.tracks = {{"Child", host::Clip_Property::Position_Y, {{0, 0}, {1, 100}}}};
    player.clips.push_back(c);
    ASSERT_TRUE(player.Play("Move"));
    // A failed `Play` must leave the running clip alone, which the next check on `Current`
    // confirms.
    EXPECT_FALSE(player.Play("Missing"));
    EXPECT_EQ(player.Current(), "Move");
    player.Animate(0.5f);
    EXPECT_FLOAT_EQ(child.local_position.y, 50);
    // The time reaches 0.5 + 0.75 = 1.25 in a clip of length 1. At 0.25 the easing gives 3 *
    // 0.0625 - 2 * 0.015625 = 0.15625, hence 15.625 of 100, where a straight line would give 25.
    player.Animate(0.75f); // wraps to 0.25
    EXPECT_NEAR(child.local_position.y, 15.625f, 1e-3);
    EXPECT_TRUE(player.Playing());
}

} // namespace
