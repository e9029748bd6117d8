// The whole screen of a phone: the game draws on every pixel of screens of any shape (no bars), keeps
// every control and text inside the safe area a notch and rounded corners leave, lays a tall screen's
// room out among the screens' parts (a 9 by 16 screen keeps the design's places), shows a monster's card
// where it covers neither the stage's title nor the option control, and gives the target the strongest
// marker of the three.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/Scene_Parts.h"
#include "platform/render/Software_Frame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"
#include "support/Play_Setup.h"
#include "support/Scene_Boxes.h"

namespace {

struct Screen {
    const char* name;
    int w, h;
    host::Safe_Insets safe; // pixels
};

// Phones held upright (the browser test's two, one with a notch and a home bar), the design's shape, and
// a desktop window wider than tall.
const Screen Screens[] = {
    {"390 x 844", 390, 844, {}},
    {"412 x 915", 412, 915, {}},
    {"390 x 844 with a notch and a home bar", 390, 844, {0, 47, 0, 34}},
    {"720 x 1280", 720, 1280, {}},
    {"1280 x 800", 1280, 800, {}},
};

// The game on `s`, in the lobby, or in play with three monsters (the middle one aimed at) when `play`.
struct On_Screen {
    On_Screen(const Screen& s, bool in_play) : screen(s) {
        f.backend.Set_Screen(s.w, s.h);
        f.backend.Set_Safe(s.safe);
        f.backend.Run_Seconds(1); // the lobby's title has faded in
        if (!in_play) return;
        play.emplace(f, std::vector<Monster_Setup>{{1, 30}, {2, 40}, {3, 50}});
        f.gm().m_Match.Target = 1;
        f.gm().Match_Show();
        f.backend.Run_Frames(2);
    }
    host::Screen_View View() const { return host::Ui_Camera::Fit(screen.w, screen.h, screen.safe); }
    // The safe area in world units.
    Box Safe() const {
        const host::Screen_View v = View();
        return {v.World_Left() + screen.safe.left / v.scale, v.World_Bottom() + screen.safe.bottom / v.scale,
                v.World_Right() - screen.safe.right / v.scale, v.World_Top() - screen.safe.top / v.scale};
    }
    host::Raster Frame() {
        host::Software_Frame frame(screen.w, screen.h);
        frame.Render(f.engine);
        return frame.Target();
    }

    Screen screen;
    Game_Fixture f;
    std::optional<Play_Setup> play;
};

TEST(Screen_Layout, TheGameDrawsOnEveryPixelOfAnyScreen) {
    for (const Screen& s : Screens)
        for (bool in_play : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (in_play ? ", in play" : ", in the lobby"));
            On_Screen on(s, in_play);
            const host::Raster r = on.Frame();
            std::size_t bare = 0;
            for (std::size_t i = 0; i < r.Pixels().size(); i += 4)
                bare += r.Pixels()[i] == host::Bar_Color[0] && r.Pixels()[i + 1] == host::Bar_Color[1] &&
                        r.Pixels()[i + 2] == host::Bar_Color[2];
            EXPECT_EQ(bare, 0u) << "pixels left at the clear colour, of " << r.Pixels().size() / 4;
        }
}

void Shown_Parts(const host::Node& n, const host::Text_Context& text,
                 std::vector<std::pair<std::string, Box>>& out) {
    if (!n.Active_Self()) return;
    if (auto* b = n.Get<host::Button>(); b && b->width < Scene_Parts::Screen_Cover)
        out.push_back({Path(n), World_Box(n, -b->width / 2, -b->height / 2, b->width / 2, b->height / 2)});
    if (auto* l = const_cast<host::Node&>(n).Get<host::Label>(); l && !l->text.empty())
        out.push_back({Path(n) + " \"" + l->text + "\"", Label_Box(n, *l, text)});
    for (const auto& c : n.Children())
        Shown_Parts(*c, text, out);
}

TEST(Screen_Layout, EveryControlAndTextStaysInsideTheSafeArea) {
    for (const Screen& s : Screens)
        for (bool in_play : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (in_play ? ", in play" : ", in the lobby"));
            On_Screen on(s, in_play);
            if (in_play) on.f.gm().Show_Toast("Trophy: Stage 100 cleared");
            on.f.backend.Run_Frames(1);
            std::vector<std::pair<std::string, Box>> parts;
            Shown_Parts(*on.f.scene().root, on.f.engine.Text(), parts);
            EXPECT_GT(parts.size(), 8u);
            const Box safe = on.Safe();
            for (const auto& [what, box] : parts)
                EXPECT_TRUE(safe.Holds(box)) << what;
        }
}

TEST(Screen_Layout, ATallScreenSpreadsItsRoomAndTheDesignsShapeKeepsTheDesignsPlaces) {
    const Screen tall = Screens[0], design = Screens[3];
    On_Screen a(tall, true), b(design, true);
    auto y_of = [](const host::Node& n) { return n.World_Position().y; };
    const Controller_Ingame& at = *a.f.gm().m_UI->Ingame;
    const Controller_Ingame& bt = *b.f.gm().m_UI->Ingame;
    const float room = a.View().extra_y;
    ASSERT_GT(room, 100.0f);
    EXPECT_EQ(b.View().extra_y, 0.0f);
    // The design's places on its own shape.
    EXPECT_FLOAT_EQ(y_of(bt.Stage_Level->Owner()), 592);
    EXPECT_FLOAT_EQ(y_of(*bt.Monster_PosList[1]), 205);
    EXPECT_FLOAT_EQ(y_of(*bt.Hint), -604);
    // On the tall one: the top bar at the top, the monsters half as far, the board where it was (its
    // shake puts it back at the world's origin), the hint strip half the room lower.
    EXPECT_FLOAT_EQ(y_of(at.Stage_Level->Owner()), 592 + room);
    EXPECT_FLOAT_EQ(y_of(*at.Monster_PosList[1]), 205 + room / 2);
    EXPECT_FLOAT_EQ(a.f.scene().pools->Block_Tris->World_Position().y, 0);
    EXPECT_FLOAT_EQ(y_of(*at.Hint), -604 - room / 2);
}

TEST(Screen_Layout, AMonstersCardCoversNeitherTheTitleNorTheOptionControl) {
    for (const Screen& s : Screens)
        for (bool left_handed : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (left_handed ? ", left-handed" : ""));
            On_Screen on(s, true);
            GM_ControlCenter& gm = on.f.gm();
            gm.m_Settings.Left_Handed = left_handed;
            gm.Settings_Apply();
            Monster_Slot& slot = gm.m_Match.Monsters[2];
            slot.Skill = {3};
            slot.Skill_Power = {7};
            slot.Skill_Turn = {4};
            const host::Vec3 at =
                on.f.scene().ui_camera->World_To_Screen(gm.Block_Stage_GameObjectList[2]->World_Position());
            on.f.backend.Hover(true, at.x, at.y);
            on.f.backend.Run_Frames(2);
            const Controller_Ingame& in = *gm.m_UI->Ingame;
            ASSERT_TRUE(in.Monster_Card->Active_Self());
            const host::Node& panel = *in.Monster_Card->Find("Panel");
            const Box card = Sprite_Box(panel, *panel.Get<host::Sprite>());
            const Box title = Label_Box(in.Stage_Level->Owner(), *in.Stage_Level, on.f.engine.Text());
            const host::Button& option = *in.Option_Button->Get<host::Button>();
            const Box control = World_Box(*in.Option_Button, -option.width / 2, -option.height / 2,
                                          option.width / 2, option.height / 2);
            EXPECT_FALSE(card.Meets(title));
            EXPECT_FALSE(card.Meets(control));
            EXPECT_TRUE(on.Safe().Holds(card));
            // Nor the monsters' badges, the turns to their skills.
            for (host::Node* view : gm.Block_Stage_GameObjectList) {
                const host::Node& badge = *view->Find("Character_Skill_Count");
                EXPECT_FALSE(card.Meets(Sprite_Box(badge, *badge.Get<host::Sprite>())));
            }
        }
}

// The strongest marker stands out most from the floor around it: its brightest pixel's contrast with the
// backdrop, with nothing but the markers drawn.
TEST(Screen_Layout, TheTargetsMarkerIsTheStrongestOfTheThree) {
    for (int target : {0, 1, 2}) {
        On_Screen on(Screens[3], true);
        GM_ControlCenter& gm = on.f.gm();
        gm.Change_Tile_Pivot(target);
        on.f.backend.Run_Frames(1);
        Controller_Ingame& in = *gm.m_UI->Ingame;
        for (host::Node* view : gm.Block_Stage_GameObjectList)
            view->Set_Active(false);
        for (host::Node* arrow : in.Monster_PosEffectList)
            arrow->Set_Active(false);
        const host::Raster r = on.Frame();
        const host::Transform2D to_pixels = host::Ui_Camera::World_To_Pixels(on.View());
        auto luminance = [](const std::uint8_t* p) {
            auto ch = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * ch(p[0] / 255.0) + 0.7152 * ch(p[1] / 255.0) + 0.0722 * ch(p[2] / 255.0);
        };
        const double floor = luminance(&r.Pixels()[0]); // a corner of the backdrop
        std::vector<double> strength;
        for (host::Node* pos : in.Monster_PosList) {
            const Box b = Sprite_Box(*pos, *pos->Get<host::Sprite>());
            const host::Vec3 lo = to_pixels.Apply({b.x0, b.y1, 0}), hi = to_pixels.Apply({b.x1, b.y0, 0});
            double most = 0;
            for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
                for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
                    const double l =
                        luminance(&r.Pixels()[(static_cast<std::size_t>(y) * r.Width() + x) * 4]);
                    most = std::max(most, (l + 0.05) / (floor + 0.05));
                }
            strength.push_back(most);
        }
        for (int k = 0; k < 3; ++k) {
            if (k == target) continue;
            EXPECT_GT(strength[static_cast<std::size_t>(target)], strength[static_cast<std::size_t>(k)])
                << "target " << target << " against " << k;
        }
    }
}

} // namespace
