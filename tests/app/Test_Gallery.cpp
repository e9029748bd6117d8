// The gallery as pixels: a reference screenshot drawn by the software rasteriser, compared with a
// tolerance; and the program's command line around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include "app/Gallery.h"
#include "platform/audio/Audio_Player.h"
#include "platform/fx/Particle_System.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Software_Frame.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"

namespace fs = std::filesystem;

namespace {

const fs::path Reference = fs::path(SHAPEFALL_SOURCE_DIR) / "tests" / "data" / "gallery_480x640.png";

host::Image Load(const fs::path& p) {
    host::Image img;
    int n = 0;
    unsigned char* data = stbi_load(p.c_str(), &img.width, &img.height, &n, 3);
    if (!data) return {};
    img.pixels.assign(data, data + static_cast<std::size_t>(img.width) * img.height * 3);
    stbi_image_free(data);
    return img;
}

// A window wider than the design's shape, so that the reference also shows the backdrop beside the design
// area (the screen is drawn whole).
TEST(Gallery_Screenshot, MatchesTheReferenceWithinATolerance) {
    host::Engine engine;
    app::Build_Gallery(engine);
    const fs::path actual =
        fs::path(::testing::TempDir()) / ("gallery_480x640_" + std::to_string(getpid()) + ".png");
    host::Render_Screenshot(engine, 30, actual, 480, 640);
    if (std::getenv("SHAPEFALL_UPDATE_REFERENCE"))
        fs::copy_file(actual, Reference, fs::copy_options::overwrite_existing);
    host::Image want = Load(Reference), got = Load(actual);
    ASSERT_FALSE(want.pixels.empty()) << "no reference at " << Reference;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    std::size_t far = 0;
    double sum = 0;
    for (std::size_t i = 0; i < got.pixels.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(got.pixels[i + c]) - int(want.pixels[i + c])));
        sum += d;
        if (d > 48) ++far;
    }
    const double pixels = static_cast<double>(got.pixels.size() / 3);
    EXPECT_LT(sum / pixels, 0.5) << "mean difference; the frame drawn is at " << actual;
    EXPECT_LT(static_cast<double>(far) / pixels, 0.002) << "pixels far off; the frame drawn is at " << actual;
    // The frame is kept only when it is needed to see what went wrong.
    if (!::testing::Test::HasFailure()) fs::remove(actual);
}

// Two translucent triangles that share an edge, a translucent rounded panel cut into many, and a bar
// rounded all the way (its corners meet at the ends): no pixel may be blended twice (a visible seam) or
// left out (a crack).
TEST(Software_Raster, SharedEdgesAreFilledExactlyOnce) {
    host::Atlas atlas(64);
    host::Canvas canvas;
    canvas.Begin(64, 64, host::Transform2D{}, &atlas); // local units are pixels, y down
    const host::Color half_red{1, 0, 0, 0.5f};
    canvas.Pixel_Quad(4.3f, 3.7f, 27.6f, 30.2f, atlas.White_U(), atlas.White_V(), atlas.White_U(),
                      atlas.White_V(), half_red);
    canvas.Fill_Rounded_Rect(46, 46, 30.5f, 30.5f, 9, half_red);
    canvas.Fill_Rounded_Rect(47.5f, 12.3f, 28, 14, 7, half_red);
    canvas.Finish();
    host::Raster raster;
    raster.Resize(64, 64);
    raster.Draw(canvas, atlas);
    auto at = [&](int x, int y) { return raster.Pixels()[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
    const int expected = (255 * 128 + host::Bar_Color[0] * 127 + 127) / 255;
    // The quad covers the pixel centres 4.5 .. 27.5 across and 4.5 .. 29.5 down.
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inside = x >= 4 && x <= 27 && y >= 4 && y <= 29;
            ASSERT_NEAR(at(x, y), inside ? expected : host::Bar_Color[0], 1) << x << ", " << y;
        }
    // Inside the panel, away from its soft rim, every pixel is the same.
    for (int y = 35; y < 58; ++y)
        for (int x = 35; x < 58; ++x)
            if (std::hypot(std::max(std::abs(x + 0.5f - 46) - 6, 0.0f),
                           std::max(std::abs(y + 0.5f - 46) - 6, 0.0f)) < 6.5f) {
                ASSERT_NEAR(at(x, y), at(46, 46), 1) << x << ", " << y;
            }
    for (int y = 5; y < 20; ++y)
        for (int x = 33; x < 62; ++x)
            if (std::hypot(std::max(std::abs(x + 0.5f - 47.5f) - 7, 0.0f), y + 0.5f - 12.3f) < 5.5f) {
                ASSERT_NEAR(at(x, y), at(47, 12), 1) << x << ", " << y;
            }
}

// The extras: every effect entry comes up in turn, with its name on the caption; the music plays from the
// start and its switch stops and restarts it.
TEST(Gallery_Extras, EveryEffectEntryPlaysInTurnAndTheMusicSwitchWorks) {
    host::Engine engine;
    host::Node& root = app::Build_Gallery(engine);
    host::Node* extras = root.Find("Extras");
    ASSERT_NE(extras, nullptr);
    auto* music = extras->Get<host::Audio_Player>();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->Is_Playing());
    host::Node* stage = extras->Find("Effects");
    ASSERT_NE(stage, nullptr);
    const auto lib = engine.Assets().Get_Object<host::Effect_Library>("Effect/Settings");
    std::set<std::string> want, seen;
    for (const auto& kind : lib->kinds)
        for (const auto& entry : kind.entries)
            want.insert(kind.name + "/" + entry.name);
    ASSERT_EQ(stage->Child_Count(), want.size());
    host::Label* caption = nullptr;
    for (std::size_t i = 0; i < extras->Child_Count(); ++i)
        if (auto* l = extras->Child(i).Get<host::Label>(); l && l->text.empty()) caption = l;
    ASSERT_NE(caption, nullptr) << "the effect caption starts empty";
    std::size_t most_shown = 0;
    for (int frame = 0; frame < 60 * 50; ++frame) {
        engine.Frame(1.0f / 60);
        std::size_t shown = 0;
        for (std::size_t i = 0; i < stage->Child_Count(); ++i)
            if (stage->Child(i).Active_Self()) {
                ++shown;
                EXPECT_EQ(caption->text, stage->Child(i).Name());
                if (auto* ps = stage->Child(i).Get<host::Particle_System>(); ps && ps->Is_Playing())
                    seen.insert(stage->Child(i).Name());
            }
        most_shown = std::max(most_shown, shown);
    }
    EXPECT_EQ(most_shown, 1u) << "one entry at a time";
    EXPECT_EQ(seen, want);

    host::Button* music_switch = extras->Find("Switch Music on")->Get<host::Button>();
    music_switch->Click();
    EXPECT_FALSE(music->Is_Playing());
    music_switch->Click();
    EXPECT_TRUE(music->Is_Playing());
}

int Run_Program(const std::string& args) {
    // The program's data directory (where it keeps its rendered sounds) is one of the test's own.
    const fs::path data = fs::path(::testing::TempDir()) / ("cli_data_" + std::to_string(getpid()));
    std::string cmd = "SHAPEFALL_DATA_DIR='" + data.string() +
                      "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + SHAPEFALL_BINARY + "' " + args +
                      " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Command_Line_Program, ScreenshotWritesAPngAndBadArgumentsExitWithTwo) {
    const fs::path png = fs::path(::testing::TempDir()) / ("cli_shot_" + std::to_string(getpid()) + ".png");
    fs::remove(png);
    EXPECT_EQ(Run_Program("--gallery --screenshot '" + png.string() + "' --frames 3"), 0);
    host::Image img = Load(png);
    EXPECT_EQ(img.width, 720);
    EXPECT_EQ(img.height, 1280);
    EXPECT_EQ(Run_Program("--gallery --window 390x844 --screenshot '" + png.string() + "'"), 0);
    img = Load(png);
    EXPECT_EQ(img.width, 390) << "--window sizes the screenshot too";
    EXPECT_EQ(img.height, 844);
    for (const char* bad : {"--frames 3", "--screenshot", "--frames 0 --screenshot x.png", "--bogus",
                            "--seed x", "--window 720", "--window 720x", "--window 10x10", "--pause-game"})
        EXPECT_EQ(Run_Program(bad), 2) << bad;
    EXPECT_EQ(Run_Program("--help"), 0);
    EXPECT_EQ(Run_Program("--screenshot /proc/no/such/dir/x.png"), 1)
        << "a file that cannot be written is a failure";
    fs::remove_all(fs::path(::testing::TempDir()) / ("cli_data_" + std::to_string(getpid())));
    fs::remove(png);
}

} // namespace
