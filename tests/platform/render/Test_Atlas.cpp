// The atlas' page, kept by the atlas or held by a device: what a device is handed must be what a kept page
// holds at every texel that is sampled (the white block, every region and its border), through writes,
// clears and changes of size; regions never overlap; a page that keeps running full grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Random.h"
#include "platform/render/Atlas.h"

namespace {

// A device that keeps what it is handed, as a texture would.
struct Mirror : host::Atlas::Device {
    int size = 0, pages = 0;
    std::vector<std::uint8_t> texels;
    void New_Page(int s) override {
        size = s;
        ++pages;
        texels.assign(static_cast<std::size_t>(s) * s * 4, 0x5A); // whatever a new texture holds
    }
    void Write(const host::Atlas::Region& r, const std::uint8_t* rgba, int stride) override {
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.w, size);
        ASSERT_LE(r.y + r.h, size);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w * 4; ++x)
                texels[(static_cast<std::size_t>(r.y + y) * size + r.x) * 4 + x] = rgba[y * stride + x];
    }
};

// The same writes into two atlases, one kept, one on a device; every sampled texel compared.
struct Pair {
    host::Atlas kept, held;
    Mirror device;
    std::vector<host::Atlas::Region> regions;
    host::Random rng{3};
    explicit Pair(int size) : kept(size), held(size) { held.Attach(&device); }

    bool Add(int w, int h) {
        host::Atlas::Region a, b;
        const bool ok = kept.Allocate(w, h, a);
        EXPECT_EQ(ok, held.Allocate(w, h, b));
        if (!ok) return false;
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (std::uint8_t& p : px)
            p = static_cast<std::uint8_t>(rng.Range(0, 256));
        if (rng.Range(0, 2) == 0) {
            kept.Put(a, px.data(), w); // coverage: the first w × h bytes, stride w
            held.Put(b, px.data(), w);
        } else {
            kept.Put_Rgba(a, px.data(), w * 4);
            held.Put_Rgba(b, px.data(), w * 4);
        }
        regions.push_back(a);
        return true;
    }
    void Expect_Same() {
        ASSERT_EQ(kept.Size(), held.Size());
        ASSERT_EQ(device.size, held.Size());
        EXPECT_TRUE(held.Pixels().empty()) << "a page on a device is not kept twice";
        const std::vector<std::uint8_t>& k = kept.Pixels();
        const int n = kept.Size();
        auto same = [&](int x0, int y0, int x1, int y1) {
            for (int y = std::max(y0, 0); y < std::min(y1, n); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, n); ++x)
                    for (int c = 0; c < 4; ++c) {
                        const std::size_t i = (static_cast<std::size_t>(y) * n + x) * 4 + c;
                        if (k[i] != device.texels[i]) {
                            ADD_FAILURE() << "texel " << x << ", " << y << " channel " << c << ": kept "
                                          << int(k[i]) << ", device " << int(device.texels[i]);
                            return;
                        }
                    }
        };
        same(0, 0, 5, 5); // the white block and its border
        for (const host::Atlas::Region& r : regions)
            same(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1);
    }
};

TEST(Atlas_Device, HoldsWhatAKeptPageHoldsThroughWritesClearsAndChangesOfSize) {
    Pair p(256);
    EXPECT_EQ(p.device.pages, 1);
    for (int i = 0; i < 60; ++i)
        p.Add(p.rng.Range(1, 30), p.rng.Range(1, 30));
    p.Expect_Same();

    // Cleared: new regions land where old ones were, and their borders must not show the old texels.
    p.kept.Clear();
    p.held.Clear();
    p.regions.clear();
    for (int i = 0; i < 40; ++i)
        p.Add(p.rng.Range(1, 40), p.rng.Range(1, 40));
    p.Expect_Same();

    // A target four times the area: a larger page, made anew on the device.
    p.kept.Fit(720, 1280);
    p.held.Fit(720, 1280);
    EXPECT_EQ(p.held.Size(), host::Atlas::Max_Size);
    EXPECT_EQ(p.device.pages, 2);
    p.regions.clear();
    for (int i = 0; i < 80; ++i)
        p.Add(p.rng.Range(1, 60), p.rng.Range(1, 60));
    p.Expect_Same();
}

TEST(Atlas_Device, AttachingHandsOverWhatThePageHoldsAndDetachingKeepsAPageAgain) {
    host::Atlas atlas(128);
    host::Atlas::Region r;
    ASSERT_TRUE(atlas.Allocate(3, 2, r));
    const std::uint8_t coverage[6] = {10, 20, 30, 40, 50, 60};
    atlas.Put(r, coverage, 3);
    const std::vector<std::uint8_t> before = atlas.Pixels();
    Mirror device;
    atlas.Attach(&device);
    EXPECT_TRUE(atlas.Pixels().empty());
    for (int y = 0; y < r.y + r.h + 1; ++y)
        for (int x = 0; x < 128 * 4; ++x)
            ASSERT_EQ(device.texels[static_cast<std::size_t>(y) * 128 * 4 + x],
                      before[static_cast<std::size_t>(y) * 128 * 4 + x]);
    const std::uint64_t generation = atlas.Generation();
    atlas.Attach(nullptr);
    EXPECT_GT(atlas.Generation(), generation) << "what the device held is gone: regions go stale";
    ASSERT_EQ(atlas.Pixels().size(), 128u * 128 * 4);
    EXPECT_EQ(atlas.Pixels()[3], 255) << "the white block";
}

TEST(Atlas_Packing, RegionsStayApartInsideThePageAndFillItDensely) {
    host::Atlas atlas(512);
    host::Random rng(11);
    std::vector<host::Atlas::Region> placed;
    long long area = 0;
    for (;;) {
        const int w = rng.Range(4, 48), h = rng.Range(4, 48);
        host::Atlas::Region r;
        if (!atlas.Allocate(w, h, r)) break;
        area += static_cast<long long>(w + 2) * (h + 2);
        placed.push_back(r);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const host::Atlas::Region& a = placed[i];
        ASSERT_GE(a.x, 1);
        ASSERT_GE(a.y, 1);
        ASSERT_LE(a.x + a.w + 1, 512);
        ASSERT_LE(a.y + a.h + 1, 512);
        EXPECT_FALSE(a.x < 5 && a.y < 5) << "the white block is taken";
        for (std::size_t j = 0; j < i; ++j) {
            const host::Atlas::Region& b = placed[j];
            const bool apart = a.x + a.w + 1 <= b.x - 1 || b.x + b.w + 1 <= a.x - 1 ||
                               a.y + a.h + 1 <= b.y - 1 || b.y + b.h + 1 <= a.y - 1;
            ASSERT_TRUE(apart) << "regions " << j << " and " << i << " (or their borders) overlap";
        }
    }
    EXPECT_GT(area, 512LL * 512 * 3 / 4) << "pieces of many sizes fill three quarters of the page";
}

TEST(Atlas_Size, FollowsTheTargetAndGrowsOnlyWhenItRunsFullAgainSoon) {
    EXPECT_EQ(host::Atlas::Side_For(360, 640), host::Atlas::Max_Size / 2);
    EXPECT_EQ(host::Atlas::Side_For(720, 1280), host::Atlas::Max_Size);
    // Targets of more pixels than the design's: the side in proportion to theirs, in steps of 256.
    EXPECT_EQ(host::Atlas::Side_For(1080, 1920), 1536) << "one and a half times the design's side";
    EXPECT_EQ(host::Atlas::Side_For(828, 1792), 1536) << "up to the next step";
    EXPECT_EQ(host::Atlas::Side_For(1170, 2532), 2048) << "a phone at three device pixels a point";
    EXPECT_EQ(host::Atlas::Side_For(3840, 2160), host::Atlas::Largest_Size) << "never beyond the largest";
    host::Atlas atlas;
    atlas.Fit(243, 432);
    EXPECT_EQ(atlas.Size(), 512);
    for (int f = 0; f < 600; ++f)
        atlas.Fit(243, 432);
    atlas.Make_Room(); // full long after the last clear: emptied, the same size
    EXPECT_EQ(atlas.Size(), 512);
    atlas.Fit(243, 432);
    atlas.Make_Room(); // full again at once: too small for a frame
    EXPECT_EQ(atlas.Size(), 1024);
    atlas.Make_Room();
    EXPECT_EQ(atlas.Size(), 1024) << "never beyond the largest page";
}

} // namespace
