#include "platform/render/Atlas.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {
constexpr int White_Block = 4; // texels at the top-left corner
constexpr int Border = 1;
} // namespace

Atlas::Atlas(int size)
    : m_Size(size), m_Pixels(static_cast<std::size_t>(size) * size * 4, 0),
      m_White_UV((White_Block * 0.5f) / static_cast<float>(size)) {
    Clear();
}

void Atlas::Clear() {
    std::fill(m_Pixels.begin(), m_Pixels.end(), 0);
    for (std::size_t i = 0; i < m_Pixels.size(); i += 4) {
        m_Pixels[i] = m_Pixels[i + 1] = m_Pixels[i + 2] = 255; // white everywhere, coverage in alpha
    }
    for (int y = 0; y < White_Block; ++y)
        for (int x = 0; x < White_Block; ++x)
            m_Pixels[(static_cast<std::size_t>(y) * m_Size + x) * 4 + 3] = 255;
    m_Shelf_X = White_Block + Border;
    m_Shelf_Y = 0;
    m_Shelf_H = White_Block;
    ++m_Generation;
    ++m_Version;
}

bool Atlas::Allocate(int w, int h, Region& out) {
    int need_w = w + 2 * Border, need_h = h + 2 * Border;
    if (need_w > m_Size || need_h > m_Size) return false;
    if (m_Shelf_X + need_w > m_Size) { // next shelf
        m_Shelf_Y += m_Shelf_H + Border;
        m_Shelf_X = 0;
        m_Shelf_H = 0;
    }
    if (m_Shelf_Y + need_h > m_Size) return false;
    out = {m_Shelf_X + Border, m_Shelf_Y + Border, w, h};
    m_Shelf_X += need_w;
    m_Shelf_H = std::max(m_Shelf_H, need_h);
    return true;
}

void Atlas::Put(const Region& r, const std::uint8_t* coverage, int stride) {
    for (int y = 0; y < r.h; ++y) {
        std::uint8_t* row = &m_Pixels[(static_cast<std::size_t>(r.y + y) * m_Size + r.x) * 4];
        for (int x = 0; x < r.w; ++x)
            row[x * 4 + 3] = coverage[y * stride + x];
    }
    ++m_Version;
}

} // namespace host
