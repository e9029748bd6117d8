// What the browser's renderer hands to WebGL: a frame's batches as draw calls, the atlas' changed texels
// as packed bands of rows that keep the texture on the graphics card equal to the atlas, and the atlas'
// size for the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/backend/web/Web_Upload.h"

using host::Atlas;
using host::Batch;
using host::web::Draw_Range;

namespace {

struct Ranges_Case {
    const char* name;
    std::vector<Batch> batches;
    std::vector<Draw_Range> want;
};

TEST(Web_Upload, Batches_On_One_Page_Are_One_Draw_Call) {
    const Ranges_Case cases[] = {
        {"nothing drawn", {}, {}},
        // The canvas splits the atlas' batches where flat colour meets sampled art.
        {"flat, sampled, flat on the atlas",
         {{0, false, 0, 6}, {0, true, 6, 12}, {0, false, 18, 3}},
         {{0, 0, 21}}},
        {"another page between two atlas batches",
         {{0, true, 0, 6}, {2, true, 6, 6}, {0, false, 12, 6}},
         {{0, 0, 6}, {2, 6, 6}, {0, 12, 6}}},
        {"an empty batch adds nothing", {{0, true, 0, 6}, {0, false, 6, 0}, {0, false, 6, 3}}, {{0, 0, 9}}},
        {"ranges that do not meet stay apart", {{0, true, 0, 6}, {0, false, 9, 3}}, {{0, 0, 6}, {0, 9, 3}}},
    };
    std::vector<Draw_Range> got;
    for (const Ranges_Case& c : cases) {
        host::web::Draw_Ranges(c.batches, got);
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].texture, c.want[i].texture) << c.name << ", call " << i;
            EXPECT_EQ(got[i].first, c.want[i].first) << c.name << ", call " << i;
            EXPECT_EQ(got[i].count, c.want[i].count) << c.name << ", call " << i;
        }
    }
}

// The card's copy of the page, kept as the renderer keeps it: the whole page once, then in every frame
// each rectangle that changed, in packed bands of rows (small ones here, so that a piece takes several),
// put at its place.
struct Card_Copy {
    int size;
    std::vector<std::uint8_t> texels;
    std::vector<std::uint8_t> packed;
    std::vector<Atlas::Region> dirty, bands;
    std::size_t uploaded = 0; // bytes after the first upload

    explicit Card_Copy(Atlas& atlas) : size(atlas.Size()), texels(atlas.Pixels()) { atlas.Take_Dirty(); }

    void Frame(Atlas& atlas) {
        atlas.Take_Dirty(dirty);
        for (const Atlas::Region& r : dirty) {
            host::web::Bands(r, Band_Bytes, bands);
            int rows = 0;
            for (const Atlas::Region& band : bands) {
                ASSERT_EQ(band.x, r.x);
                ASSERT_EQ(band.w, r.w);
                ASSERT_EQ(band.y, r.y + rows) << "bands follow one another";
                ASSERT_LE(static_cast<std::size_t>(band.w) * band.h * 4,
                          std::max<std::size_t>(Band_Bytes, static_cast<std::size_t>(band.w) * 4));
                rows += band.h;
                host::web::Pack_Region(atlas, band, packed);
                ASSERT_EQ(packed.size(), static_cast<std::size_t>(band.w) * band.h * 4);
                uploaded += packed.size();
                for (int y = 0; y < band.h; ++y)
                    std::memcpy(&texels[(static_cast<std::size_t>(band.y + y) * size + band.x) * 4],
                                &packed[static_cast<std::size_t>(y) * band.w * 4],
                                static_cast<std::size_t>(band.w) * 4);
            }
            ASSERT_EQ(rows, r.h) << "the bands cover the rectangle";
        }
    }
    static constexpr std::size_t Band_Bytes = 30 * 4 * 3;
};

std::vector<std::uint8_t> Pattern(int w, int h, std::uint8_t seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<std::uint8_t>(seed + i * 7);
    return px;
}

TEST(Web_Upload, Changed_Texels_Keep_The_Card_Equal_To_The_Atlas) {
    Atlas atlas(64);
    Card_Copy card(atlas);
    // Two pieces of art in one frame, then nothing, then art on a new shelf: only their rectangles go up.
    Atlas::Region a, b, c;
    ASSERT_TRUE(atlas.Allocate(10, 6, a));
    atlas.Put_Rgba(a, Pattern(10, 6, 1).data(), 10 * 4);
    ASSERT_TRUE(atlas.Allocate(7, 9, b));
    atlas.Put_Rgba(b, Pattern(7, 9, 50).data(), 7 * 4);
    card.Frame(atlas);
    EXPECT_EQ(card.texels, atlas.Pixels());
    EXPECT_EQ(card.uploaded, (10 * 6 + 7 * 9) * 4u)
        << "two pieces send their own texels, not the rows between";
    const std::size_t after_two = card.uploaded;
    card.Frame(atlas);
    EXPECT_EQ(card.uploaded, after_two) << "nothing changed, nothing sent";
    // A glyph (coverage only) on a shelf of its own.
    ASSERT_TRUE(atlas.Allocate(40, 30, c));
    const std::vector<std::uint8_t> glyph(40 * 30, 200);
    atlas.Put(c, glyph.data(), 40);
    card.Frame(atlas);
    EXPECT_EQ(card.texels, atlas.Pixels());
    // More pieces in a frame than the atlas keeps apart: their bounding rectangle goes up.
    for (int i = 0; i < static_cast<int>(Atlas::Max_Dirty_Regions) + 3; ++i) {
        Atlas::Region r;
        ASSERT_TRUE(atlas.Allocate(2, 2, r));
        atlas.Put_Rgba(r, Pattern(2, 2, static_cast<std::uint8_t>(i)).data(), 2 * 4);
    }
    card.Frame(atlas);
    EXPECT_EQ(card.texels, atlas.Pixels());
    // A cleared page goes up whole, once.
    const std::size_t before_clear = card.uploaded;
    atlas.Clear();
    card.Frame(atlas);
    EXPECT_EQ(card.texels, atlas.Pixels());
    EXPECT_EQ(card.uploaded - before_clear, atlas.Pixels().size());
}

TEST(Web_Upload, The_Atlas_Grows_With_The_Screens_Side) {
    const struct {
        const char* screen;
        double pixels;
        int side;
    } cases[] = {
        {"no screen measured", 0, 1024},
        {"the design's 720 x 1280", 720.0 * 1280, 1024},
        {"a small phone, below the design", 360.0 * 640, 1024},
        {"1080 x 1920: one and a half times the side", 1080.0 * 1920, 1536},
        {"414 x 896 at 2: up to the next step", 828.0 * 1792, 1536},
        {"390 x 844 at 3", 1170.0 * 2532, 2048},
        {"a 4K screen: no larger than 2048", 3840.0 * 2160, 2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::web::Atlas_Size_For(c.pixels), c.side) << c.screen;
}

} // namespace
