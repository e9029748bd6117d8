#include "platform/render/Atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {
constexpr int White_Block = 4; // texels at the top-left corner
constexpr int Border = 1;
} // namespace

Atlas::Atlas(int size)
    : m_Size(size), m_White_UV((White_Block * 0.5f) / static_cast<float>(size)), m_Dirty_X0(0), m_Dirty_Y0(0),
      m_Dirty_X1(0), m_Dirty_Y1(0) {
    Clear();
}

int Atlas::Side_For(int width, int height) {
    const long long area = static_cast<long long>(std::max(width, 0)) * std::max(height, 0);
    constexpr long long Design_Area = 720LL * 1280;
    if (area * 4 <= Design_Area) return Max_Size / 2;
    if (area <= Design_Area) return Max_Size;
    const double side = Max_Size * std::sqrt(static_cast<double>(area) / static_cast<double>(Design_Area));
    return std::min(Largest_Size, static_cast<int>(std::ceil(side / 256.0)) * 256);
}

void Atlas::Fit(int width, int height) {
    ++m_Frames;
    if (width == m_Fit_Width && height == m_Fit_Height) return;
    m_Fit_Width = width;
    m_Fit_Height = height;
    const int side = Side_For(width, height);
    if (side != m_Size) Resize(side);
}

void Atlas::Make_Room() {
    // A page that ran full long after it was last emptied held pieces of screens gone by: emptied, it
    // serves again. One that runs full again within two seconds is too small for what a frame shows.
    if (m_Size < Max_Size && m_Frames - m_Cleared_At < 120)
        Resize(m_Size * 2);
    else
        Clear();
}

void Atlas::Resize(int size) {
    m_Size = size;
    m_White_UV = (White_Block * 0.5f) / static_cast<float>(size);
    if (!m_Pixels.empty()) std::vector<std::uint8_t>().swap(m_Pixels); // made again at the new size
    if (m_Device) m_Device->New_Page(size);
    Clear();
}

void Atlas::Attach(Device* device) {
    if (device == m_Device) return;
    if (!device) {
        m_Device = nullptr;
        Clear(); // the device's texels are gone with it: a kept page, empty, made when first needed
        return;
    }
    m_Device = device;
    device->New_Page(m_Size);
    if (m_Pixels.empty()) {
        Clear();
        return;
    }
    // What is on the page now goes over: the white block and every region, with their borders.
    device->Write({0, 0, m_Size, m_Used_Rows}, m_Pixels.data(), m_Size * 4);
    std::vector<std::uint8_t>().swap(m_Pixels);
    m_Dirty_X0 = m_Dirty_X1 = 0;
    ++m_Version;
}

void Atlas::Fill_Empty_Page() const {
    m_Pixels.assign(static_cast<std::size_t>(m_Size) * m_Size * 4, 0);
    for (std::size_t i = 0; i < m_Pixels.size(); i += 4)
        m_Pixels[i] = m_Pixels[i + 1] = m_Pixels[i + 2] = 255; // white everywhere, coverage in alpha
    for (int y = 0; y < White_Block; ++y)
        for (int x = 0; x < White_Block; ++x)
            m_Pixels[(static_cast<std::size_t>(y) * m_Size + x) * 4 + 3] = 255;
}

const std::vector<std::uint8_t>& Atlas::Pixels() const {
    // A kept page is made when it is first looked at or written, so that an atlas whose texels go to a
    // device never holds one.
    if (!m_Device && m_Pixels.empty()) Fill_Empty_Page();
    return m_Pixels;
}

template <class F>
void Atlas::Send(const Region& r, F&& texel) {
    const int x0 = r.x - Border, y0 = r.y - Border, w = r.w + 2 * Border, h = r.h + 2 * Border;
    m_Scratch.resize(static_cast<std::size_t>(w) * h * 4);
    std::uint8_t* out = m_Scratch.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, out += 4) {
            const bool inside = x >= Border && y >= Border && x < w - Border && y < h - Border;
            if (inside) {
                texel(x - Border, y - Border, out);
            } else {
                out[0] = out[1] = out[2] = 255;
                out[3] = 0;
            }
        }
    m_Device->Write({x0, y0, w, h}, m_Scratch.data(), w * 4);
    // A large piece's scratch is not kept: the next ones are small.
    if (m_Scratch.capacity() > (64u << 10)) std::vector<std::uint8_t>().swap(m_Scratch);
}

void Atlas::Clear() {
    if (m_Device) {
        // The white block and its border; nothing else of the old page is sampled again.
        const int w = White_Block + Border;
        m_Scratch.assign(static_cast<std::size_t>(w) * w * 4, 255);
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
                m_Scratch[(static_cast<std::size_t>(y) * w + x) * 4 + 3] =
                    x < White_Block && y < White_Block ? 255 : 0;
        m_Device->Write({0, 0, w, w}, m_Scratch.data(), w * 4);
    } else if (!m_Pixels.empty()) {
        Fill_Empty_Page();
    }
    m_Skyline.clear();
    m_Skyline.push_back({0, White_Block + Border, White_Block + Border});
    m_Skyline.push_back({White_Block + Border, 0, m_Size - (White_Block + Border)});
    m_Used_Rows = White_Block + Border;
    m_Clear_Requested = false;
    m_Cleared_At = m_Frames;
    if (m_Device)
        m_Dirty_X0 = m_Dirty_X1 = 0;
    else
        Mark_Dirty(0, 0, m_Size, m_Size);
    ++m_Generation;
    ++m_Version;
}

void Atlas::Mark_Dirty(int x0, int y0, int x1, int y1) {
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
}

Atlas::Region Atlas::Take_Dirty() {
    Region r;
    if (m_Dirty_X0 < m_Dirty_X1)
        r = {m_Dirty_X0, m_Dirty_Y0, m_Dirty_X1 - m_Dirty_X0, m_Dirty_Y1 - m_Dirty_Y0};
    m_Dirty_X0 = m_Dirty_X1 = 0;
    return r;
}

bool Atlas::Allocate(int w, int h, Region& out) {
    const int need_w = w + 2 * Border, need_h = h + 2 * Border;
    if (w <= 0 || h <= 0 || need_w > m_Size || need_h > m_Size) return false;
    // The place whose top comes out lowest (then the leftmost): the region rests on the highest span
    // under it.
    int best_i = -1, best_x = 0, best_y = 0, best_top = m_Size + 1;
    for (std::size_t i = 0; i < m_Skyline.size(); ++i) {
        const int x = m_Skyline[i].x;
        if (x + need_w > m_Size) break;
        int y = 0;
        for (std::size_t j = i; j < m_Skyline.size() && m_Skyline[j].x < x + need_w; ++j)
            y = std::max(y, m_Skyline[j].y);
        if (y + need_h < best_top) {
            best_top = y + need_h;
            best_i = static_cast<int>(i);
            best_x = x;
            best_y = y;
        }
    }
    if (best_i < 0 || best_top > m_Size) return false;
    // The spans under the region give way to one at its top.
    const int end = best_x + need_w;
    auto first = m_Skyline.begin() + best_i, last = first;
    while (last != m_Skyline.end() && last->x + last->w <= end)
        ++last;
    if (last != m_Skyline.end() && last->x < end) { // a span reaching past the region keeps its rest
        last->w -= end - last->x;
        last->x = end;
    }
    first = m_Skyline.erase(first, last);
    first = m_Skyline.insert(first, Span{best_x, best_top, need_w});
    // Neighbours of one height become one span.
    if (first + 1 != m_Skyline.end() && (first + 1)->y == first->y) {
        first->w += (first + 1)->w;
        m_Skyline.erase(first + 1);
    }
    if (first != m_Skyline.begin() && (first - 1)->y == first->y) {
        (first - 1)->w += first->w;
        m_Skyline.erase(first);
    }
    m_Used_Rows = std::max(m_Used_Rows, best_top);
    out = {best_x + Border, best_y + Border, w, h};
    return true;
}

void Atlas::Put(const Region& r, const std::uint8_t* coverage, int stride) {
    if (m_Device) {
        Send(r, [&](int x, int y, std::uint8_t* out) {
            out[0] = out[1] = out[2] = 255;
            out[3] = coverage[y * stride + x];
        });
    } else {
        Pixels();
        for (int y = 0; y < r.h; ++y) {
            std::uint8_t* row = &m_Pixels[(static_cast<std::size_t>(r.y + y) * m_Size + r.x) * 4];
            for (int x = 0; x < r.w; ++x)
                row[x * 4 + 3] = coverage[y * stride + x];
        }
        Mark_Dirty(r.x, r.y, r.x + r.w, r.y + r.h);
    }
    ++m_Version;
}

void Atlas::Put_Rgba(const Region& r, const std::uint8_t* rgba, int stride) {
    if (m_Device) {
        Send(r, [&](int x, int y, std::uint8_t* out) {
            std::memcpy(out, rgba + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4,
                        4);
        });
    } else {
        Pixels();
        for (int y = 0; y < r.h; ++y)
            std::memcpy(&m_Pixels[(static_cast<std::size_t>(r.y + y) * m_Size + r.x) * 4],
                        rgba + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(r.w) * 4);
        Mark_Dirty(r.x, r.y, r.x + r.w, r.y + r.h);
    }
    ++m_Version;
}

} // namespace host
