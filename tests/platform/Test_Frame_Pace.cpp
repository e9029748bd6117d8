// Frames left out: at rest a backend runs Frame_Pace::Rest_Rate frames a second and at the full rate
// again once input comes; a frame whose draw list repeats the last one shown is not drawn at all.
#include <gtest/gtest.h>

#include "platform/Frame_Pace.h"
#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Frame.h"

namespace {

TEST(Frame_Pace, AtRestFramesComeAtTheRestingRateAndInputWakesThem) {
    host::Frame_Pace pace;
    const double step = 1.0 / host::Frame_Pace::Rest_Rate;
    EXPECT_EQ(pace.Wait(10.0, false), 0.0) << "in play every frame is due";
    EXPECT_EQ(pace.Wait(10.0, true), 0.0) << "the first frame at rest";
    pace.Ran(10.0);
    EXPECT_NEAR(pace.Wait(10.02, true), step - 0.02, 1e-9);
    EXPECT_EQ(pace.Wait(10.0 + step, true), 0.0);
    EXPECT_EQ(pace.Wait(10.02, false), 0.0) << "play resumed";
    pace.Input(10.03);
    EXPECT_EQ(pace.Wait(10.04, true), 0.0) << "input: at once";
    EXPECT_EQ(pace.Wait(10.03 + host::Frame_Pace::Wake_Time - 0.01, true), 0.0) << "and for a moment after";
    pace.Ran(10.6);
    EXPECT_GT(pace.Wait(10.61, true), 0.0) << "then at rest again";
}

void Draw(host::Canvas& canvas, host::Atlas& atlas, float x) {
    canvas.Begin(64, 64, host::Transform2D{}, &atlas);
    canvas.Begin_Item(0);
    canvas.Set_Transform(host::Transform2D{1, 0, 0, 1, x, 20, 0});
    host::Draw_Art(canvas, "Circle", 20, 20, host::Color{1, 1, 1, 1});
    canvas.Finish();
}

TEST(Repeat_Check, AFrameIsLeftOutOnlyWhenItsDrawListAndAtlasRepeatTheLastShown) {
    host::Atlas atlas(256);
    host::Canvas canvas;
    host::Repeat_Check repeat;
    Draw(canvas, atlas, 20);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas)) << "nothing shown yet";
    Draw(canvas, atlas, 20);
    EXPECT_TRUE(repeat.Repeats(canvas, atlas));
    Draw(canvas, atlas, 21);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas)) << "moved a pixel";
    EXPECT_TRUE(repeat.Repeats(canvas, atlas)) << "as last shown";
    const host::Atlas::Region region{0, 0, 1, 1};
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    atlas.Put_Rgba(region, texel, 4);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas)) << "the atlas changed under the same list";
    repeat.Forget();
    EXPECT_FALSE(repeat.Repeats(canvas, atlas)) << "the screen was lost";
}

} // namespace
