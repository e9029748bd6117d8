// How often a frame fills its pixels: the backdrop is a clear of the whole target (what it hides is left
// out of the draw list), a shadow under an opaque shape is only its rim, and the canvas counts the pixels
// its triangles ask for. Drawn by the software rasteriser, as every reference picture is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Software_Frame.h"

namespace {

using host::Color;

constexpr int W = 360, H = 640; // a target of the design's proportions: one pixel is 2 units

// A canvas in design units (y up, the origin at the target's centre), as the game's frames are.
struct Frame {
    host::Atlas atlas{256};
    host::Canvas canvas;
    host::Screen_View view;
    Frame() {
        view.width = W;
        view.height = H;
        view.scale = static_cast<float>(W) / host::Ui_Camera::Design_Width;
        view.center_x = W * 0.5f;
        view.center_y = H * 0.5f;
        canvas.Begin(W, H, host::Ui_Camera::World_To_Pixels(view), &atlas);
    }
    void Art(int order, const char* name, float w, float h, Color tint, float alpha = 1) {
        canvas.Begin_Item(order);
        canvas.Set_Alpha(alpha);
        host::Draw_Art(canvas, name, w, h, tint);
    }
    std::vector<std::uint8_t> Pixels(host::Screen_View at) {
        canvas.Finish();
        host::Raster raster;
        raster.Resize(at.width, at.height);
        raster.Draw(canvas, atlas);
        return raster.Pixels();
    }
    std::vector<std::uint8_t> Pixels() { return Pixels(view); }
};

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

TEST(Frame_Fill, AnOpaqueBackdropIsAClearThatHidesWhatCameBefore) {
    Frame f;
    f.Art(0, "Board", 300, 600, host::Palette::Board);            // hidden by the backdrop
    f.Art(5, "Background", 720, 1280, host::Palette::Background); // the lobby's, opaque
    f.Art(6, "Round", 200, 200, Color{1, 0, 0, 1});               // drawn over it
    f.Art(-100, "Background", 720, 1280, Color{0, 1, 0, 1});      // the play screen's, beneath
    const std::vector<std::uint8_t> px = f.Pixels();
    ASSERT_TRUE(f.canvas.Has_Clear());
    std::uint8_t rgb[3];
    f.canvas.Clear_Rgb(rgb);
    EXPECT_EQ(rgb[0], Byte(host::Palette::Background.r)) << "the last opaque backdrop is the clear";
    EXPECT_EQ(rgb[2], Byte(host::Palette::Background.b));
    // The board is left out: only the disc's triangles remain.
    host::Canvas disc;
    disc.Begin(W, H, host::Ui_Camera::World_To_Pixels(f.view), &f.atlas);
    disc.Begin_Item(6);
    host::Draw_Art(disc, "Round", 200, 200, Color{1, 0, 0, 1});
    disc.Finish();
    EXPECT_EQ(f.canvas.Triangle_Count(), disc.Triangle_Count());
    // A corner shows the backdrop, the centre the disc.
    const std::uint8_t* corner = &px[(5 * W + 5) * 4];
    EXPECT_EQ(corner[0], rgb[0]);
    EXPECT_EQ(corner[1], rgb[1]);
    EXPECT_EQ(corner[2], rgb[2]);
    EXPECT_EQ(px[(H / 2 * W + W / 2) * 4], 255);
}

TEST(Frame_Fill, ATranslucentBackdropIsAShapeOverWhatCameBefore) {
    Frame f;
    f.Art(-100, "Background", 720, 1280, Color{0, 0, 1, 1});
    f.Art(0, "Background", 720, 1280, Color{1, 0, 0, 1}, 0.5f); // the lobby fading out
    const std::vector<std::uint8_t> px = f.Pixels();
    std::uint8_t rgb[3];
    f.canvas.Clear_Rgb(rgb);
    EXPECT_EQ(rgb[2], 255) << "the opaque one beneath is the clear";
    EXPECT_GT(f.canvas.Triangle_Count(), 0u);
    const std::uint8_t* centre = &px[(H / 2 * W + W / 2) * 4];
    EXPECT_NEAR(centre[0], 128, 1);
    EXPECT_NEAR(centre[2], 127, 1);
}

// The screen beyond the design area shows the backdrop too: no bars, and without a backdrop the clear
// colour.
TEST(Frame_Fill, TheClearCoversTheWholeTarget) {
    Frame f;
    f.Art(-100, "Background", 720, 1280, Color{0, 1, 0, 1});
    host::Screen_View wide = f.view; // the same design area in a wider target
    wide.width = W + 40;
    wide.center_x = wide.width * 0.5f;
    const std::vector<std::uint8_t> px = f.Pixels(wide);
    EXPECT_EQ(px[(H / 2 * wide.width + 5) * 4 + 1], 255) << "beside the design area";
    EXPECT_EQ(px[(H / 2 * wide.width + wide.width / 2) * 4 + 1], 255) << "the design area";
    Frame bare;
    bare.Art(0, "Round", 20, 20, Color{1, 0, 0, 1});
    EXPECT_EQ(bare.Pixels(wide)[(5 * wide.width + 5) * 4 + 1], host::Bar_Color[1]) << "no backdrop";
}

// A shadow under an opaque shape drawn as its rim looks as the whole shadow under the shape did, and
// asks for a fraction of the pixels: the board's shadow (larger, lower, rounder) and a panel's (lower).
TEST(Frame_Fill, AShadowUnderAnOpaqueShapeIsOnlyItsRim) {
    using Box = host::Canvas::Rounded_Box;
    struct Case {
        Box shadow, shape;
    } cases[] = {{{0, -4, 380, 680, 22}, {0, 0, 372, 672, 18}},
                 {{0, -6, 560, 980, 28}, {0, 0, 560, 980, 28}},
                 {{13, -6, 112, 168, 9}, {13, 0, 112, 168, 9}}};
    const Color shade{0, 0, 0, 0.35f}, body{0.15f, 0.17f, 0.31f, 1};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shape.w);
        Frame whole, rim;
        whole.Art(0, "Background", 720, 1280, host::Palette::Background);
        whole.canvas.Fill_Rounded_Rect(k.shadow.cx, k.shadow.cy, k.shadow.w, k.shadow.h, k.shadow.radius,
                                       shade);
        whole.canvas.Fill_Rounded_Rect(k.shape.cx, k.shape.cy, k.shape.w, k.shape.h, k.shape.radius, body);
        rim.Art(0, "Background", 720, 1280, host::Palette::Background);
        rim.canvas.Fill_Rounded_Rim(k.shadow, k.shape, shade);
        rim.canvas.Fill_Rounded_Rect(k.shape.cx, k.shape.cy, k.shape.w, k.shape.h, k.shape.radius, body);
        const std::vector<std::uint8_t> want = whole.Pixels(), got = rim.Pixels();
        int worst = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            worst = std::max(worst, std::abs(int(want[i]) - int(got[i])));
        EXPECT_LE(worst, 2) << "the rim shows as the whole shadow did";
        // What the shadow adds to the shape's own pixels: the whole of it, or a band a pixel or two wide.
        const double shape_px = k.shape.w * k.shape.h * whole.view.scale * whole.view.scale;
        const double whole_extra = whole.canvas.Fill_Pixels() - shape_px;
        EXPECT_GT(whole_extra, 0.9 * shape_px);
        EXPECT_LT(rim.canvas.Fill_Pixels() - shape_px, 0.3 * whole_extra) << "the band, not the whole shadow";
    }
}

TEST(Frame_Fill, FillPixelsCountsTrianglesClippedToTheTarget) {
    host::Canvas canvas;
    canvas.Begin(100, 50, host::Transform2D{}, nullptr); // local units are pixels, y down
    canvas.Begin_Item(0);
    canvas.Textured_Quad(10, 10, 30, 20, 0, 0, 0, 0, Color{1, 1, 1, 1});     // 20 x 10, inside
    canvas.Textured_Quad(90, 40, 130, 80, 0, 0, 0, 0, Color{1, 1, 1, 1});    // 10 x 10 of it inside
    canvas.Textured_Quad(-50, -50, -10, -10, 0, 0, 0, 0, Color{1, 1, 1, 1}); // outside
    canvas.Finish();
    EXPECT_NEAR(canvas.Fill_Pixels(), 300.0, 1e-3);
}

} // namespace
