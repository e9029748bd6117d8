// Buttons under a touch: the top-most shown one gets the click, and only when the touch ends on it.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"

using host::Vec3;

namespace {

class Buttons : public ::testing::Test {
protected:
    host::Engine engine;
    host::Headless_Backend backend{engine};
    host::Node& camera = engine.Scene().Create_Child("Camera");
    host::Node& screen = engine.Scene().Create_Child("Screen");
    std::vector<std::string> clicks;

    void SetUp() override {
        camera.Add<host::Ui_Camera>(engine.Input());
        camera.Add<host::Ui_Input>(engine.Input(), engine.Scene());
        backend.Set_Screen(720, 1280); // one pixel per unit; world (0, 0) is pixel (360, 640)
    }
    host::Button& Make(host::Node& parent, const std::string& name, Vec3 at, float w, float h,
                       int order = 0) {
        host::Node& n = parent.Create_Child(name);
        n.local_position = at;
        auto& b = n.Add<host::Button>(w, h);
        b.order = order;
        b.on_click_functions.push_back([this, name] { clicks.push_back(name); });
        return b;
    }
    // A tap at a world position: down in one frame, up in the next.
    void Tap(Vec3 down, Vec3 up) {
        backend.Touch(host::Touch_Phase::Began, down.x + 360, down.y + 640);
        backend.Run_Frame();
        backend.Touch(host::Touch_Phase::Ended, up.x + 360, up.y + 640);
        backend.Run_Frame();
    }
    void Tap(Vec3 at) { Tap(at, at); }
};

TEST_F(Buttons, OverlapsGoToTheHighestOrderThenTheLatestInSceneOrder) {
    Make(screen, "low", {0, 0, 0}, 200, 200, 5);
    Make(screen, "high", {50, 0, 0}, 200, 200, 9);
    Make(screen, "later_low", {-50, 0, 0}, 200, 200, 5);
    Tap({0, 0, 0});
    Tap({-140, 0, 0}); // only "low" and "later_low" cover it: equal order, the later one is on top
    Tap({140, 0, 0});  // "high" and "low"
    EXPECT_EQ(clicks, (std::vector<std::string>{"high", "later_low", "high"}));
}

TEST_F(Buttons, HiddenButtonsAndButtonsUnderHiddenParentsAreNotThere) {
    Make(screen, "under", {0, 0, 0}, 100, 100, 0);
    host::Node& panel = screen.Create_Child("panel");
    Make(panel, "on_hidden_panel", {0, 0, 0}, 100, 100, 10);
    auto& hidden = Make(screen, "hidden", {0, 0, 0}, 100, 100, 20);
    hidden.Owner().Set_Active(false);
    panel.Set_Active(false);
    Tap({0, 0, 0});
    panel.Set_Active(true);
    Tap({0, 0, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"under", "on_hidden_panel"}));
}

TEST_F(Buttons, AClickNeedsTheTouchToEndOnThePressedButton) {
    auto& a = Make(screen, "a", {-200, 0, 0}, 100, 100);
    Make(screen, "b", {200, 0, 0}, 100, 100);
    Tap({-200, 0, 0}, {200, 0, 0}); // pressed a, let go over b: nobody
    Tap({0, 300, 0});               // nothing there
    EXPECT_TRUE(clicks.empty());
    // Pressed look while held, the hit box keeps its full size, and the scale comes back.
    backend.Touch(host::Touch_Phase::Began, 360 - 200 + 48, 640);
    backend.Run_Frame();
    EXPECT_TRUE(a.Pressed());
    EXPECT_LT(a.Owner().local_scale.x, 1.0f);
    backend.Touch(host::Touch_Phase::Ended, 360 - 200 + 48,
                  640); // inside the full box, outside the shrunk one
    backend.Run_Frame();
    EXPECT_FALSE(a.Pressed());
    EXPECT_FLOAT_EQ(a.Owner().local_scale.x, 1.0f);
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

TEST_F(Buttons, LetterboxedScreensMapTouchesThroughTheCamera) {
    // A landscape window: 1280 × 720 shows the design at 720/1280 scale, centred with bars at the sides.
    backend.Set_Screen(1280, 720);
    backend.Run_Frame();
    Make(screen, "corner", {300, -600, 0}, 80, 60);
    const float k = 720.0f / 1280.0f;
    backend.Touch(host::Touch_Phase::Began, 640 + 300 * k, 360 - 600 * k);
    backend.Run_Frame();
    backend.Touch(host::Touch_Phase::Ended, 640 + 300 * k, 360 - 600 * k);
    backend.Run_Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"corner"}));
    const auto* cam = camera.Get<host::Ui_Camera>();
    Vec3 round_trip = cam->Screen_To_World(cam->World_To_Screen({123, -456, 0}));
    EXPECT_NEAR(round_trip.x, 123, 1e-3f);
    EXPECT_NEAR(round_trip.y, -456, 1e-3f);
}

// A screen with a notch and a home bar: the design area fits the safe area, centred there, and a touch on
// the design's corner lands on it; the screen's room beyond the design area is what the layout spreads.
TEST_F(Buttons, TheDesignAreaFitsTheSafeAreaOfTheScreen) {
    const host::Safe_Insets notch{0, 141, 0, 102}; // 390 x 844 CSS px at 3 per px: 47 and 34 CSS px
    backend.Set_Screen(1170, 2532);
    backend.Set_Safe(notch);
    backend.Run_Frame();
    const host::Screen_View& v = camera.Get<host::Ui_Camera>()->View();
    const float safe_h = 2532 - 141 - 102;
    EXPECT_FLOAT_EQ(v.scale, 1170.0f / 720.0f);    // the width decides
    EXPECT_FLOAT_EQ(v.center_y, 141 + safe_h / 2); // the middle of the safe area, from the top
    EXPECT_FLOAT_EQ(v.extra_y, (safe_h / v.scale - 1280) / 2);
    EXPECT_FLOAT_EQ(v.extra_x, 0);
    EXPECT_FLOAT_EQ(v.World_Top() - v.World_Bottom(), 2532 / v.scale); // the whole screen, insets too
    Make(screen, "corner", {300, -600, 0}, 80, 60);
    const host::Vec3 at = camera.Get<host::Ui_Camera>()->World_To_Screen({300, -600, 0});
    backend.Touch(host::Touch_Phase::Began, at.x, at.y);
    backend.Run_Frame();
    backend.Touch(host::Touch_Phase::Ended, at.x, at.y);
    backend.Run_Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"corner"}));
    EXPECT_GT(at.y, 102 + 50 * v.scale) << "above the home bar";
    // Insets that leave no screen at all are no safe area: the whole screen is used.
    EXPECT_FLOAT_EQ(host::Ui_Camera::Fit(390, 844, {0, 500, 0, 500}).scale,
                    host::Ui_Camera::Fit(390, 844).scale);
}

} // namespace
