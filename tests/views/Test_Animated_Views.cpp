// The cell and monster views over the shared skeletons, the board shake and the spinner.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "views/Controller_Block.h"
#include "views/Controller_Shake.h"

using host::Engine;
using host::Node;
using host::Skeleton_Data;
using host::Skeleton_View;

namespace {

class Animated_Views : public ::testing::Test {
protected:
    Engine engine;
    std::shared_ptr<const Skeleton_Data> block, tile;
    void SetUp() override {
        host::Load_Skeletons(engine.Assets(), engine.Assets().Asset_Root());
        block = engine.Assets().Get_Object<Skeleton_Data>("Anim/Block");
        tile = engine.Assets().Get_Object<Skeleton_Data>("Anim/Tile");
        // Fatal on purpose: a missing skeleton stops here, and the test body, which dereferences
        // these pointers, is not run.
        ASSERT_TRUE(block && tile);
    }

    // Every bone and slot as the data's setup pose has it (the animation's first keys are the setup).
    static void Expect_Setup_Pose(const Skeleton_View& v) {
        const Skeleton_Data& d = *v.Data();
        ASSERT_EQ(v.Bones().size(), d.bones.size());
        for (std::size_t i = 0; i < d.bones.size(); ++i) {
            EXPECT_FLOAT_EQ(v.Bones()[i].x, d.bones[i].x) << d.bones[i].name;
            EXPECT_FLOAT_EQ(v.Bones()[i].y, d.bones[i].y) << d.bones[i].name;
            EXPECT_FLOAT_EQ(v.Bones()[i].rotation, d.bones[i].rotation) << d.bones[i].name;
            EXPECT_FLOAT_EQ(v.Bones()[i].scale_x, d.bones[i].scale_x) << d.bones[i].name;
            EXPECT_FLOAT_EQ(v.Bones()[i].scale_y, d.bones[i].scale_y) << d.bones[i].name;
        }
        ASSERT_EQ(v.Slot_Colors().size(), d.slots.size());
        for (std::size_t i = 0; i < d.slots.size(); ++i)
            EXPECT_EQ(v.Slot_Colors()[i], d.slots[i].color) << d.slots[i].name;
    }
};

TEST_F(Animated_Views, SetSkinRestartsTheLoopingAnimationWithTheSetupPose) {
    Node& cell = engine.Scene().Create_Child("Cell");
    auto& ctrl = cell.Add<Controller_Block>();
    ctrl.Assets = &engine.Assets();
    ctrl.SetSkin("Square");
    ctrl.m_Skel->Animate(1.9f); // mid-way: the body swells and the shine shows
    // Proves that the pose has really left the setup; otherwise the final check would pass even if
    // the skin change reset nothing.
    ASSERT_NE(ctrl.m_Skel->Slot_Colors()[2].a, 0.0f);

    // By name, as a delayed call or a button would.
    ASSERT_TRUE(ctrl.Call("SetSkin", {std::string("Box")}));
    const Skeleton_View& v = *ctrl.m_Skel;
    EXPECT_EQ(v.Skin_Name(), "Box");
    ASSERT_NE(v.Current_Animation(), nullptr);
    EXPECT_EQ(v.Current_Animation()->name, "animation");
    EXPECT_TRUE(v.Track_Loops());
    // An exact zero: the track is started anew, not carried on from 1.9.
    EXPECT_EQ(v.Track_Time(), 0.0f);
    Expect_Setup_Pose(v);
}

TEST_F(Animated_Views, ReplaceSkelLeavesNothingOfTheOldSkeleton) {
    // The slot view first showed a cell skeleton, then a circle monster half-way through a blink.
    Node& slot = engine.Scene().Create_Child("Slot");
    auto& skel = slot.Add<Skeleton_View>();
    // Puts the view on other data with another bone list first, so that ReplaceSkel has to swap
    // the skeleton itself and not just the skin.
    skel.Set_Data(block);
    skel.Set_Skin("Square");
    auto& ctrl = slot.Add<Controller_Character>();
    ctrl.Assets = &engine.Assets();
    ctrl.ReplaceSkel("Circle");
    ctrl.m_Skel->Animate(2.78f);
    // The eye must be more than half closed here, or the check for the setup pose at the end would
    // have nothing to undo.
    ASSERT_LT(ctrl.m_Skel->Bones()[static_cast<std::size_t>(tile->Find_Bone("eye_l"))].scale_y, 0.5f);

    ctrl.ReplaceSkel("Triangle");
    const Skeleton_View& v = *ctrl.m_Skel;
    // The view already on the node is reused, so references to it held elsewhere stay valid.
    EXPECT_EQ(&v, &skel);
    EXPECT_EQ(v.Data(), tile);
    EXPECT_EQ(v.Skin_Name(), "Triangle");
    EXPECT_EQ(v.Track_Time(), 0.0f);
    EXPECT_TRUE(v.Track_Loops());
    EXPECT_EQ(v.order, 1);
    Expect_Setup_Pose(v);
}

// The opposite of the cell's SetSkin, which restarts the track: here the skin changes and the time
// stays at 1.0.
TEST_F(Animated_Views, CharacterSetSkinKeepsTheAnimationRunning) {
    Node& slot = engine.Scene().Create_Child("Slot");
    auto& ctrl = slot.Add<Controller_Character>();
    ctrl.Assets = &engine.Assets();
    ctrl.ReplaceSkel("Circle");
    ctrl.m_Skel->Animate(1.0f);
    ctrl.SetSkin("Square");
    EXPECT_EQ(ctrl.m_Skel->Skin_Name(), "Square");
    EXPECT_FLOAT_EQ(ctrl.m_Skel->Track_Time(), 1.0f);
}

TEST_F(Animated_Views, ShakeMovesOnSixteenStepsThenRestsAtTheWorldOrigin) {
    Node& parent = engine.Scene().Create_Child("Board_Parent");
    // With the parent moved by 0.5, a rest position set in local coordinates would end at x = 0.5
    // in the world and fail the last checks.
    parent.local_position = {0.5f, 0, 0}; // the rest position is the world origin, whatever the parent
    Node& board = parent.Create_Child("Block_Tris");
    auto& shake = board.Add<Controller_Shake>();
    shake.rng = &engine.Rng();
    shake.OriginalPos = {0.2f, 0.1f, 0};
    shake.Shake = 0.3f;
    shake.ShakeAmount = 0.015f;

    const float step = engine.Fixed_Step();
    int moving = 0;
    // The cap of 100 ends the test with a wrong count, instead of a hang, should the timer not run
    // down.
    while (shake.Shake > 0 && moving < 100) {
        shake.Fixed_Update(step);
        ++moving;
        // While it shakes, the board moves around OriginalPos, so the offset is measured from
        // there and not from the origin where it comes to rest.
        host::Vec3 off = board.World_Position() - shake.OriginalPos;
        EXPECT_LE(off.Length(), 0.015f + 1e-6f);
    }
    EXPECT_EQ(moving, 16);
    // The loop ends as soon as the timer is used up; it takes one more step to set it to exactly 0
    // and put the board at rest.
    shake.Fixed_Update(step);
    EXPECT_EQ(shake.Shake, 0.0f);
    host::Vec3 rest = board.World_Position();
    EXPECT_NEAR(rest.x, 0, 1e-6f);
    EXPECT_NEAR(rest.y, 0, 1e-6f);
    EXPECT_NEAR(rest.z, 0, 1e-6f);

    // The argument is the strength, not the duration: 0.5 lands in ShakeAmount, while Shake is set
    // to 0.3 by the call itself.
    ASSERT_TRUE(shake.Call("CameraShake", {0.5f}));
    EXPECT_FLOAT_EQ(shake.Shake, 0.3f);
    EXPECT_FLOAT_EQ(shake.ShakeAmount, 0.5f);
}

TEST_F(Animated_Views, RotatorTurnsAboutYByItsSpeedPerSecond) {
    Node& coin = engine.Scene().Create_Child("Coin");
    coin.Add<Rotator>();
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0f / 60.0f);
    // Thirty frames of 1/60 make half a second, so a turn of 35 means a default speed of 70 per
    // second.
    EXPECT_NEAR(coin.local_rotation.y, 35.0f, 1e-3f);
    EXPECT_EQ(coin.local_rotation.z, 0.0f);
}

} // namespace
