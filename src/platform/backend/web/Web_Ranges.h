#pragma once
// The draw calls a frame's batches become in WebGL, worked out in plain code without the browser, so that
// the desktop tests check it.
#include <cstdint>
#include <vector>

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

} // namespace host::web
