#pragma once
// What a frame hands to WebGL, worked out in plain code without the browser, so that the desktop tests
// check it: the draw calls a frame's batches become, and the texels of the atlas that changed, packed for
// an upload of just that rectangle.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"

namespace host::web {

struct Draw_Range {
    int texture = 0;
    std::uint32_t first = 0, count = 0; // a range of the canvas' indices
};

// One draw call for every run of neighbouring batches on the same texture page. The canvas splits the
// atlas' batches where flat-coloured art meets sampled art, for a renderer that draws flat colour without a
// texture; the page's shader samples the page in every triangle (flat colour samples the atlas' white
// texel), so the split only costs draw calls here. Batches are laid end to end in the canvas' indices, so
// neighbours join into one range; empty batches add nothing.
inline void Draw_Ranges(const std::vector<Batch>& batches, std::vector<Draw_Range>& out) {
    out.clear();
    for (const Batch& b : batches) {
        if (b.count == 0) continue;
        if (!out.empty() && out.back().texture == b.texture && out.back().first + out.back().count == b.first)
            out.back().count += b.count;
        else
            out.push_back({b.texture, b.first, b.count});
    }
}

// The atlas' side for a screen of `pixels` device pixels. The art is baked at the screen's density, so
// the page grows with the screen's side over the design's 720 x 1280, for which 1024 texels hold a play
// scene's art at its sizes; a phone at three device pixels a point (1170 x 2532) takes 2048. In steps of
// 256 texels (WebGL 1 takes a page of any size that is neither repeated nor mipmapped), never smaller than
// 1024 nor larger than 2048, a side every phone's WebGL takes.
inline int Atlas_Size_For(double pixels) {
    constexpr double Design_Pixels = 720.0 * 1280.0;
    if (!(pixels > Design_Pixels)) return 1024;
    const double side = 1024.0 * std::sqrt(pixels / Design_Pixels);
    const int steps = static_cast<int>(std::ceil(side / 256.0));
    return std::min(2048, std::max(1024, steps * 256));
}

// `r` cut into bands of whole rows of at most `bytes` of texels each (at least a row a band), in `out`;
// none when `r` is empty.
inline void Bands(const Atlas::Region& r, std::size_t bytes, std::vector<Atlas::Region>& out) {
    out.clear();
    if (r.w <= 0 || r.h <= 0) return;
    const int rows = std::max(1, static_cast<int>(bytes / (static_cast<std::size_t>(r.w) * 4)));
    for (int y = 0; y < r.h; y += rows)
        out.push_back({r.x, r.y + y, r.w, std::min(rows, r.h - y)});
}

// The texels of `r` row after row, in `out` (RGBA). The atlas' rows are the whole page wide and WebGL 1
// takes a rectangle only from rows of its own width, so what changed is copied out before it goes up.
inline void Pack_Region(const Atlas& atlas, const Atlas::Region& r, std::vector<std::uint8_t>& out) {
    const std::size_t row = static_cast<std::size_t>(r.w) * 4;
    out.resize(row * static_cast<std::size_t>(r.h));
    const std::uint8_t* src = atlas.Pixels().data();
    for (int y = 0; y < r.h; ++y)
        std::memcpy(out.data() + row * static_cast<std::size_t>(y),
                    src + (static_cast<std::size_t>(r.y + y) * static_cast<std::size_t>(atlas.Size()) + r.x) *
                              4,
                    row);
}

} // namespace host::web
