// Tweens: how long they take, what playing in reverse and resetting do, and the end callbacks.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Tween.h"

namespace {

// Plays tweens on a node of a real engine, stepping in frames of 0.1 s, and reads the result from
// the node. The shared tween takes x from 0 to 100 in 0.5 s, so a frame of a linear run moves it
// by 20, and its end callback counts into finished. Engine, node and tween are each made from the
// one before, so their order of declaration matters.
class Tweens : public ::testing::Test {
protected:
    host::Engine engine;
    host::Node& node = engine.Scene().Create_Child("n");
    host::Tween_Position& tween =
        node.Add<host::Tween_Position>(host::Vec3{0, 0, 0}, host::Vec3{100, 0, 0}, 0.5f);
    int finished = 0;
    void SetUp() override {
        tween.on_finished.push_back([this] { ++finished; });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(0.1f);
    }
};

TEST_F(Tweens, ForwardTakesItsDurationAndEndsOnceAtTheEnd) {
    tween.Play_Forward();
    Frames(4);
    EXPECT_NEAR(node.local_position.x, 80, 1e-3f);
    EXPECT_TRUE(tween.Playing());
    EXPECT_EQ(finished, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(node.local_position.x, 100);
    EXPECT_FALSE(tween.Playing());
    EXPECT_EQ(finished, 1);
    Frames(5);
    EXPECT_EQ(finished, 1) << "a finished tween stays finished";
}

TEST_F(Tweens, ReverseRunsBackFromWhereItIs) {
    tween.Play_Forward();
    Frames(3); // 60 %
    // Turning round at 60 keeps the position: one frame back gives 40, two more give 0. The
    // forward run never reached its end, so only the reverse one counts as finished.
    tween.Play_Reverse();
    Frames(1);
    EXPECT_NEAR(node.local_position.x, 40, 1e-3f);
    Frames(2);
    EXPECT_FLOAT_EQ(node.local_position.x, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tween.Forward());
}

TEST_F(Tweens, ResetGoesToTheStartOfTheDirectionWithoutPlaying) {
    tween.Play_Forward();
    Frames(2);
    tween.Stop();
    tween.Reset_To_Beginning();
    EXPECT_FLOAT_EQ(node.local_position.x, 0);
    EXPECT_FALSE(tween.Playing());
    tween.Play_Reverse();
    tween.Reset_To_Beginning(); // the beginning of a reverse run is the end value
    EXPECT_FLOAT_EQ(node.local_position.x, 100);
    Frames(5);
    EXPECT_FLOAT_EQ(node.local_position.x, 0);
}

TEST_F(Tweens, DelayAndEasingAndCallbacksByName) {
    tween.delay = 0.2f;
    tween.ease = host::Ease::In;
    tween.Restart();
    Frames(2);
    EXPECT_FLOAT_EQ(node.local_position.x, 0) << "still waiting";
    Frames(3); // 0.3 s of 0.5 s moving: 60 % of the way, eased in: 36 %
    EXPECT_NEAR(node.local_position.x, 36, 1e-2f);
    // A callback may restart the tween it belongs to.
    int runs = 0;
    tween.on_finished.push_back([&] {
        // Restarts on the first end only; without the limit each run would start another.
        if (++runs < 2) tween.Restart();
    });
    // 2 s cover the 0.2 s left of this run and a second one of 0.2 s delay and 0.5 s motion.
    Frames(20);
    EXPECT_EQ(runs, 2);
}

TEST_F(Tweens, AlphaDrivesTheGroupOfTheNode) {
    auto& fade = node.Add<host::Tween_Alpha>(1.0f, 0.0f, 1.0f);
    auto* group = node.Get<host::Draw_Group>();
    // The test adds no group itself; adding the alpha tween has to provide it.
    ASSERT_NE(group, nullptr);
    fade.Play_Forward();
    Frames(5);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
}

} // namespace
