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
      m_White_UV((White_Block * 0.5f) / static_cast<float>(size)), m_Dirty_X0(0), m_Dirty_Y0(0),
      m_Dirty_X1(0), m_Dirty_Y1(0) {
    m_Dirty.reserve(Max_Dirty_Regions + 1);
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
    m_Shelves.assign(1, Shelf{0, White_Block + Border, White_Block + Border});
    m_Shelves_End = White_Block + Border;
    m_Clear_Requested = false;
    m_Dirty.clear(); // the whole page stands for everything that changed before
    Mark_Dirty(0, 0, m_Size, m_Size);
    ++m_Generation;
    ++m_Version;
}

void Atlas::Mark_Dirty(int x0, int y0, int x1, int y1) {
    m_Dirty.push_back({x0, y0, x1 - x0, y1 - y0});
    if (m_Dirty_X0 >= m_Dirty_X1) {
        m_Dirty_X0 = x0;
        m_Dirty_Y0 = y0;
        m_Dirty_X1 = x1;
        m_Dirty_Y1 = y1;
        return;
    }
    m_Dirty_X0 = std::min(m_Dirty_X0, x0);
    m_Dirty_Y0 = std::min(m_Dirty_Y0, y0);
    m_Dirty_X1 = std::max(m_Dirty_X1, x1);
    m_Dirty_Y1 = std::max(m_Dirty_Y1, y1);
    if (m_Dirty.size() > Max_Dirty_Regions)
        m_Dirty.assign(1, {m_Dirty_X0, m_Dirty_Y0, m_Dirty_X1 - m_Dirty_X0, m_Dirty_Y1 - m_Dirty_Y0});
}

Atlas::Region Atlas::Take_Dirty() {
    Region r;
    if (m_Dirty_X0 < m_Dirty_X1)
        r = {m_Dirty_X0, m_Dirty_Y0, m_Dirty_X1 - m_Dirty_X0, m_Dirty_Y1 - m_Dirty_Y0};
    m_Dirty_X0 = m_Dirty_X1 = 0;
    m_Dirty.clear();
    return r;
}

void Atlas::Take_Dirty(std::vector<Region>& out) {
    out.assign(m_Dirty.begin(), m_Dirty.end());
    Take_Dirty();
}

bool Atlas::Allocate(int w, int h, Region& out) {
    const int need_w = w + 2 * Border, need_h = h + 2 * Border;
    if (w <= 0 || h <= 0 || need_w > m_Size || need_h > m_Size) return false;
    // The lowest shelf that takes the region; `tight`: only shelves it fills to three quarters.
    auto find = [&](bool tight) {
        Shelf* best = nullptr;
        for (Shelf& s : m_Shelves)
            if (s.h >= need_h && (!tight || s.h * 3 <= need_h * 4 + 8) && s.x + need_w <= m_Size &&
                (!best || s.h < best->h))
                best = &s;
        return best;
    };
    Shelf* best = find(true);
    if (!best) {
        // Shelf heights in steps of four rows, so that pieces of nearly one height share a shelf.
        const int shelf_h = std::min((need_h + 3) / 4 * 4, m_Size - m_Shelves_End);
        if (shelf_h >= need_h) {
            m_Shelves.push_back({m_Shelves_End, shelf_h, 0});
            m_Shelves_End += shelf_h;
            best = &m_Shelves.back();
        } else {
            best = find(false); // no room for a new shelf: any with room
        }
    }
    if (!best) return false;
    out = {best->x + Border, best->y + Border, w, h};
    best->x += need_w;
    return true;
}

void Atlas::Put(const Region& r, const std::uint8_t* coverage, int stride) {
    for (int y = 0; y < r.h; ++y) {
        std::uint8_t* row = &m_Pixels[(static_cast<std::size_t>(r.y + y) * m_Size + r.x) * 4];
        for (int x = 0; x < r.w; ++x)
            row[x * 4 + 3] = coverage[y * stride + x];
    }
    Mark_Dirty(r.x, r.y, r.x + r.w, r.y + r.h);
    ++m_Version;
}

void Atlas::Put_Rgba(const Region& r, const std::uint8_t* rgba, int stride) {
    for (int y = 0; y < r.h; ++y)
        std::memcpy(&m_Pixels[(static_cast<std::size_t>(r.y + y) * m_Size + r.x) * 4],
                    rgba + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(r.w) * 4);
    Mark_Dirty(r.x, r.y, r.x + r.w, r.y + r.h);
    ++m_Version;
}

} // namespace host
