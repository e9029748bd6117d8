// Art drawn from recorded meshes, and art baked into the atlas and drawn as a quad, must look like art
// tessellated anew: same place, same size, same colours, under any transform, after other sizes and tints
// of the same piece were recorded or baked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Software_Frame.h"

namespace {

using host::Color;

struct Art_Case {
    const char* name;
    float w, h;
    float scale_x, scale_y, rotation_deg;
    Color tint;
};

void PrintTo(const Art_Case& k, std::ostream* os) {
    *os << k.name << " " << k.w << " x " << k.h << " scaled " << k.scale_x << ", " << k.scale_y << " turned "
        << k.rotation_deg;
}

constexpr int Side = 200;

// The piece drawn at the centre of a Side × Side target, after the same piece was drawn off the target at
// its own size and others, in another tint.
enum class Mode { Fresh, Meshes, Baked };

std::vector<std::uint8_t> Draw(const Art_Case& k, Mode mode, host::Canvas& canvas, host::Atlas& atlas) {
    canvas.reuse_meshes = mode != Mode::Fresh;
    canvas.bake_art = mode == Mode::Baked;
    canvas.Begin(Side, Side, host::Transform2D{1, 0, 0, -1, Side * 0.5f + 0.3f, Side * 0.5f + 0.6f, 0},
                 &atlas);
    const float r = k.rotation_deg * host::Deg_To_Rad, c = std::cos(r), s = std::sin(r);
    for (int i = 0; i < 3; ++i) { // other sizes and tints, drawn far off the target
        canvas.Begin_Item(0);
        canvas.Set_Transform(host::Transform2D{1, 0, 0, 1, 1000, 1000, 0});
        host::Draw_Art(canvas, k.name, k.w * (1.0f + 0.5f * static_cast<float>(i)), k.h,
                       Color{0.2f * static_cast<float>(i), 0.9f, 0.4f, 0.7f});
    }
    canvas.Begin_Item(1);
    canvas.Set_Transform(
        host::Transform2D{c * k.scale_x, s * k.scale_x, -s * k.scale_y, c * k.scale_y, 0, 0, 0});
    host::Draw_Art(canvas, k.name, k.w, k.h, k.tint);
    canvas.Finish();
    host::Raster raster;
    raster.Resize(Side, Side);
    raster.Draw(canvas, atlas);
    return raster.Pixels();
}

class Art_Meshes : public ::testing::TestWithParam<Art_Case> {};

struct Difference {
    int off = 0, worst = 0, painted = 0;
};

Difference Compare(const Art_Case& k, Mode mode) {
    host::Atlas atlas(1024);
    host::Canvas fresh, reused;
    std::vector<std::uint8_t> want = Draw(k, Mode::Fresh, fresh, atlas);
    if (mode == Mode::Baked && k.tint.a < 1) {
        // A baked piece fades as a whole (its layers do not show through each other): the piece drawn
        // opaque, blended over the target at the tint's opacity.
        Art_Case opaque = k;
        opaque.tint.a = 1;
        want = Draw(opaque, Mode::Fresh, fresh, atlas);
        for (std::size_t i = 0; i < want.size(); i += 4)
            for (int ch = 0; ch < 3; ++ch)
                want[i + ch] = static_cast<std::uint8_t>(
                    std::lround(host::Bar_Color[ch] +
                                (want[i + ch] - host::Bar_Color[ch]) * static_cast<double>(k.tint.a)));
    }
    Draw(k, mode, reused, atlas); // the first frame records or bakes
    const std::vector<std::uint8_t> got = Draw(k, mode, reused, atlas);
    int off = 0, worst = 0, painted = 0;
    for (std::size_t i = 0; i < want.size(); i += 4) {
        int d = 0;
        for (int ch = 0; ch < 3; ++ch)
            d = std::max(d, std::abs(int(want[i + ch]) - int(got[i + ch])));
        worst = std::max(worst, d);
        if (d > 32) ++off;
        if (want[i] != host::Bar_Color[0] || want[i + 1] != host::Bar_Color[1]) ++painted;
    }
    return {off, worst, painted};
}

TEST_P(Art_Meshes, ReplayedPiecesMatchPiecesTessellatedAnew) {
    const Difference d = Compare(GetParam(), Mode::Meshes);
    EXPECT_GT(d.painted, 50) << "the piece is on the target";
    // Curves are within a quarter pixel of the true outline either way, which is up to 64 levels on an
    // edge pixel; more than that, or many edge pixels off, is a piece out of place or of the wrong colour.
    EXPECT_LE(d.off, d.painted / 100) << "pixels off by more than 32 levels; worst " << d.worst;
    EXPECT_LE(d.worst, 80);
}

TEST_P(Art_Meshes, BakedPiecesMatchPiecesTessellatedAnew) {
    const Difference d = Compare(GetParam(), Mode::Baked);
    EXPECT_GT(d.painted, 50) << "the piece is on the target";
    // A baked piece is resampled (up to 6 % smaller than its bitmap, between texels): its soft edges move
    // by up to about half a pixel, and a line a pixel thin may lose or gain a pixel, but few pixels differ
    // by much.
    EXPECT_LE(d.off, d.painted / 25) << "pixels off by more than 32 levels; worst " << d.worst;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Art_Meshes,
    ::testing::Values(Art_Case{"Circle", 128, 128, 1, 1, 0, {1, 1, 1, 1}},                   // on a step
                      Art_Case{"Circle", 137, 137, 1, 1, 0, {1, 1, 1, 1}},                   // between steps
                      Art_Case{"Triangle", 90, 90, 1, 1, 33, {1, 1, 1, 1}},                  // turned
                      Art_Case{"Character_Circle", 150, 150, 1.05f, 0.95f, 0, {1, 1, 1, 1}}, // squashed
                      Art_Case{"Character_Square", 120, 120, -1, 1, 0, {1, 1, 1, 1}},        // mirrored
                      Art_Case{"Disturb", 60, 60, 2.5f, 2.5f, 0, {1, 1, 1, 1}},              // scaled up
                      Art_Case{"Round", 50, 80, 1, 1, 0, {0.3f, 0.8f, 1, 0.6f}},             // tinted
                      Art_Case{"Spark", 9, 31, 1, 1, 70, {1, 0.84f, 0.25f, 1}},              // a small streak
                      Art_Case{"Panel", 180, 120, 0.8f, 0.8f, 0, {0.22f, 0.25f, 0.45f, 1}},  // own measures
                      Art_Case{
                          "Button", 170, 60, 1, 1, 0, {0.95f, 0.55f, 0.15f, 0.5f}}), // tint not a product
    [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.index); });

TEST(Art_Mesh_Cache, OneRecordingServesEveryTintOfAPlainPieceAndStaysBounded) {
    host::Atlas atlas(64);
    host::Canvas canvas;
    canvas.bake_art = false;
    canvas.Begin(64, 64, host::Transform2D{}, &atlas);
    for (float t = 0; t < 1; t += 0.1f)
        host::Draw_Art(canvas, "Round", 20, 20, Color{t, 1 - t, 0.5f, 1});
    EXPECT_EQ(canvas.Mesh_Count(), 1u);
    for (float t = 0; t < 1; t += 0.1f)
        host::Draw_Art(canvas, "Button", 100, 40, Color{t, 1 - t, 0.5f, 1});
    EXPECT_EQ(canvas.Mesh_Count(), 11u) << "a button's colours are not a product of its tint";
    // A bar whose colour and width change every frame: the meshes of old frames do not pile up.
    for (int frame = 0; frame < 400; ++frame) {
        canvas.Begin(64, 64, host::Transform2D{}, &atlas);
        for (int i = 0; i < 10; ++i)
            host::Draw_Art(canvas, "Bar_Fill", 100.0f + static_cast<float>(frame % 50), 20,
                           Color{static_cast<float>(frame * 10 + i) / 4000.0f, 0.5f, 0.5f, 1});
    }
    EXPECT_LT(canvas.Mesh_Count(), 3000u);
}

TEST(Art_Bakes, APieceIsBakedOnceForEveryTintAndOpacityAndAnimatedSizesSettle) {
    host::Atlas atlas(1024);
    host::Canvas canvas;
    canvas.Begin(64, 64, host::Transform2D{}, &atlas);
    for (float t = 0; t < 1; t += 0.1f) {
        host::Draw_Art(canvas, "Round", 20, 20, Color{t, 1 - t, 0.5f, t});
        host::Draw_Art(canvas, "Button", 100, 40, Color{0.9f, 0.5f, 0.1f, t + 0.05f});
    }
    canvas.Finish();
    EXPECT_EQ(canvas.Baked_Count(), 2u) << "a tint multiplies the bitmap; an opacity fades the quad";
    EXPECT_EQ(canvas.Triangle_Count(), 40u) << "each piece is one quad";
    // A spark that shrinks and a cell that pops, frame after frame: a few sizes are baked the first time
    // round, and the second time round nothing is baked and the atlas' texels stay as they are.
    auto animate = [&] {
        for (int frame = 0; frame < 60; ++frame) {
            canvas.Begin(64, 64, host::Transform2D{}, &atlas);
            const float f = static_cast<float>(frame) / 60.0f;
            host::Draw_Art(canvas, "Star", 40.0f * (1 - f) + 1, 40.0f * (1 - f) + 1, Color{1, 1, 1, 1});
            host::Draw_Art(canvas, "Circle", 50.0f * (1 + 0.3f * f), 50.0f * (1 + 0.3f * f),
                           Color{1, 1, 1, 1});
            canvas.Finish();
        }
    };
    animate();
    const std::size_t baked = canvas.Baked_Count();
    EXPECT_LT(baked, 2u + 80u);
    const std::uint64_t version = atlas.Version();
    animate();
    EXPECT_EQ(canvas.Baked_Count(), baked);
    EXPECT_EQ(atlas.Version(), version);
}

// A piece larger than any bitmap the atlas takes, even one many screens wide (a dimming that covers
// any screen), is drawn as shapes: never baked, and no bitmap of its size is made.
TEST(Art_Bakes, APieceTooLargeForTheAtlasIsDrawnAsShapes) {
    host::Atlas atlas(1024);
    host::Canvas canvas;
    canvas.Begin(64, 64, host::Transform2D{1.8f, 0, 0, -1.8f, 32, 32, 0}, &atlas);
    for (float side : {400.0f, 20000.0f, 60000.0f})
        host::Draw_Art(canvas, "Rect", side, side, Color{0, 0, 0, 0.7f});
    canvas.Finish();
    EXPECT_EQ(canvas.Baked_Count(), 0u);
    EXPECT_GT(canvas.Triangle_Count(), 0u);
}

TEST(Art_Bakes, AFullAtlasFallsBackToShapesAndIsClearedForTheNextFrame) {
    host::Atlas atlas(64); // room for one small piece
    host::Canvas canvas;
    canvas.Begin(64, 64, host::Transform2D{}, &atlas);
    host::Draw_Art(canvas, "Circle", 30, 30, Color{1, 1, 1, 1});
    canvas.Finish();
    const std::size_t one = canvas.Triangle_Count();
    host::Draw_Art(canvas, "Square", 30, 30, Color{1, 1, 1, 1});
    canvas.Finish();
    EXPECT_EQ(one, 2u);
    EXPECT_GT(canvas.Triangle_Count(), one + 2) << "no room: drawn as shapes";
    EXPECT_TRUE(atlas.Clear_Requested());
    const std::uint64_t generation = atlas.Generation();
    atlas.Clear(); // what the fonts' Begin_Frame does
    canvas.Begin(64, 64, host::Transform2D{}, &atlas);
    host::Draw_Art(canvas, "Square", 30, 30, Color{1, 1, 1, 1});
    canvas.Finish();
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_EQ(canvas.Triangle_Count(), 2u) << "baked again after the clear";
}

} // namespace

namespace {

TEST(Canvas_Batches, RunsOfFlatShapesAreMarkedAsNotSamplingTheAtlas) {
    host::Atlas atlas(1024);
    host::Canvas canvas;
    canvas.Begin(64, 64, host::Transform2D{}, &atlas);
    canvas.Begin_Item(0);
    host::Draw_Art(canvas, "Bar_Back", 64, 64, Color{0.2f, 0.2f, 0.3f, 1}); // a shape
    canvas.Begin_Item(1);
    host::Draw_Art(canvas, "Circle", 20, 20, Color{1, 1, 1, 1}); // baked: a quad
    canvas.Begin_Item(1);
    host::Draw_Art(canvas, "Star", 20, 20, Color{1, 1, 1, 1});
    canvas.Begin_Item(2);
    host::Draw_Art(canvas, "Panel", 40, 30, Color{0.3f, 0.3f, 0.5f, 1});
    canvas.Finish();
    ASSERT_EQ(canvas.Batches().size(), 3u);
    const bool sampled[3] = {false, true, false};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(canvas.Batches()[i].texture, 0) << i;
        EXPECT_EQ(canvas.Batches()[i].sampled, sampled[i]) << i;
    }
    EXPECT_EQ(canvas.Batches()[1].count, 12u) << "two quads";
}

} // namespace
