// Frames left out: at rest a backend runs Frame_Pace::Rest_Rate frames a second and at the full rate
// again once input comes; a frame whose draw list repeats the last one shown is not drawn at all, nor,
// under a panel that covers the screen at rest, one where only what lies under the panel changed.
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

// A screen at rest under a panel: idling art under the cover's order (it moves, and a second piece comes
// and goes, which shifts where the panel's vertices lie in the list), the panel at the cover's order.
void Draw_Covered(host::Canvas& canvas, host::Atlas& atlas, float idle_x, bool second, float panel_x,
                  int size = 64) {
    canvas.Begin(size, size, host::Transform2D{}, &atlas);
    canvas.Begin_Item(0);
    canvas.Set_Transform(host::Transform2D{1, 0, 0, 1, idle_x, 20, 0});
    host::Draw_Art(canvas, "Circle", 20, 20, host::Color{1, 1, 1, 1});
    if (second) {
        canvas.Begin_Item(1);
        canvas.Set_Transform(host::Transform2D{1, 0, 0, 1, 10, 50, 0});
        host::Draw_Art(canvas, "Circle", 8, 8, host::Color{1, 0, 0, 1});
    }
    canvas.Begin_Item(10);
    canvas.Set_Transform(host::Transform2D{1, 0, 0, 1, panel_x, 32, 0});
    host::Draw_Art(canvas, "Circle", 30, 30, host::Color{0, 0, 1, 1});
    canvas.Finish();
}

TEST(Repeat_Check, UnderACoverOnlyWhatIsDrawnFromItsOrderUpMakesAFrame) {
    host::Atlas atlas(256);
    host::Canvas canvas;
    canvas.bake_art = false; // art baked as it comes would change the atlas, which makes a frame anyway
    host::Repeat_Check repeat;
    Draw_Covered(canvas, atlas, 20, false, 32);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas, 10)) << "the first frame under the cover is shown";
    Draw_Covered(canvas, atlas, 21, false, 32);
    EXPECT_TRUE(repeat.Repeats(canvas, atlas, 10)) << "only the idling art moved";
    Draw_Covered(canvas, atlas, 22, true, 32);
    EXPECT_TRUE(repeat.Repeats(canvas, atlas, 10))
        << "art came under the cover: the panel's vertices moved on";
    Draw_Covered(canvas, atlas, 22, true, 33);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas, 10)) << "the panel itself moved";
    Draw_Covered(canvas, atlas, 23, true, 33);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas)) << "no cover: every change shows";
    Draw_Covered(canvas, atlas, 24, true, 33);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas, 1)) << "a cover other than the last shown's";
    Draw_Covered(canvas, atlas, 25, true, 33);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas, 10)) << "the cover moved from 1 to 10 and the art at 1 shows";
    Draw_Covered(canvas, atlas, 25, true, 33, 80);
    EXPECT_FALSE(repeat.Repeats(canvas, atlas, 10)) << "the target was resized";
}

} // namespace
