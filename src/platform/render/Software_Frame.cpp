#include "platform/render/Software_Frame.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/render/Atlas.h"
#include "platform/render/Frame.h"

namespace host {

namespace {
constexpr int Sub_Bits = 4; // fixed-point positions: 16 steps a pixel
constexpr std::int64_t Sub = 1 << Sub_Bits;
constexpr std::int64_t Half = Sub / 2;

std::int64_t Floor_Div(std::int64_t a, std::int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t Ceil_Div(std::int64_t a, std::int64_t b) {
    return -Floor_Div(-a, b);
}

struct Fixed {
    std::int64_t x, y;
};

inline void Blend(std::uint8_t* d, int r, int g, int b, int a) {
    if (a >= 255) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        return;
    }
    const int k = 255 - a;
    d[0] = static_cast<std::uint8_t>((r * a + d[0] * k + 127) / 255);
    d[1] = static_cast<std::uint8_t>((g * a + d[1] * k + 127) / 255);
    d[2] = static_cast<std::uint8_t>((b * a + d[2] * k + 127) / 255);
}

inline int Clamp_Byte(float v) {
    int i = static_cast<int>(v + 0.5f);
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}
} // namespace

void Raster::Resize(int width, int height) {
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * m_Height * 4, 255);
}

Image Raster::Rgb() const {
    Image img;
    img.width = m_Width;
    img.height = m_Height;
    img.channels = 3;
    img.pixels.resize(static_cast<std::size_t>(m_Width) * m_Height * 3);
    for (std::size_t i = 0, j = 0; i < m_Pixels.size(); i += 4, j += 3) {
        img.pixels[j] = m_Pixels[i];
        img.pixels[j + 1] = m_Pixels[i + 1];
        img.pixels[j + 2] = m_Pixels[i + 2];
    }
    return img;
}

void Raster::Draw(const Canvas& canvas, const Atlas& atlas, const Screen_View& view) {
    for (std::size_t i = 0; i < m_Pixels.size(); i += 4) {
        m_Pixels[i] = Bar_Color[0];
        m_Pixels[i + 1] = Bar_Color[1];
        m_Pixels[i + 2] = Bar_Color[2];
        m_Pixels[i + 3] = 255;
    }
    m_Clip_X0 = std::clamp(static_cast<int>(std::lround(view.Left())), 0, m_Width);
    m_Clip_Y0 = std::clamp(static_cast<int>(std::lround(view.Top())), 0, m_Height);
    m_Clip_X1 = std::clamp(static_cast<int>(std::lround(view.Left() + Ui_Camera::Design_Width * view.scale)),
                           0, m_Width);
    m_Clip_Y1 = std::clamp(static_cast<int>(std::lround(view.Top() + Ui_Camera::Design_Height * view.scale)),
                           0, m_Height);
    const auto& v = canvas.Vertices();
    const auto& idx = canvas.Indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
        Triangle(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], atlas);
}

void Raster::Triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const Atlas& atlas) {
    const Vertex* vs[3] = {&va, &vb, &vc};
    Fixed p[3];
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(vs[i]->x) || !std::isfinite(vs[i]->y) || std::fabs(vs[i]->x) > 1e6f ||
            std::fabs(vs[i]->y) > 1e6f)
            return;
        p[i] = {std::llround(vs[i]->x * Sub), std::llround(vs[i]->y * Sub)};
    }
    std::int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0) return;
    if (area < 0) { // make the winding the same for every triangle
        std::swap(p[1], p[2]);
        std::swap(vs[1], vs[2]);
        area = -area;
    }
    // Edge i runs from p[i] to p[i+1]; a point is inside when every edge function is >= 0 (> 0 for edges
    // that are neither top nor left).
    struct Edge {
        std::int64_t a, b, c; // E(x, y) = a x + b y + c, in fixed point
        std::int64_t bias;
    } e[3];
    for (int i = 0; i < 3; ++i) {
        const Fixed& s = p[i];
        const Fixed& t = p[(i + 1) % 3];
        e[i].a = -(t.y - s.y);
        e[i].b = t.x - s.x;
        e[i].c = -(e[i].a * s.x + e[i].b * s.y);
    }
    // Inside is where the functions are positive: at the vertex opposite each edge.
    if (e[0].a * p[2].x + e[0].b * p[2].y + e[0].c < 0)
        for (auto& ed : e) {
            ed.a = -ed.a;
            ed.b = -ed.b;
            ed.c = -ed.c;
        }
    for (int i = 0; i < 3; ++i) {
        // A top edge is level with the inside below it (y grows downwards); a left edge has the inside
        // to its right.
        bool top = e[i].a == 0 && e[i].b > 0;
        bool left = e[i].a > 0;
        e[i].bias = (top || left) ? 0 : -1;
    }
    std::int64_t min_y = std::min({p[0].y, p[1].y, p[2].y}), max_y = std::max({p[0].y, p[1].y, p[2].y});
    std::int64_t min_x = std::min({p[0].x, p[1].x, p[2].x}), max_x = std::max({p[0].x, p[1].x, p[2].x});
    int y0 = std::max<std::int64_t>(m_Clip_Y0, Ceil_Div(min_y - Half, Sub));
    int y1 = std::min<std::int64_t>(m_Clip_Y1 - 1, Floor_Div(max_y - Half, Sub));
    int bx0 = std::max<std::int64_t>(m_Clip_X0, Ceil_Div(min_x - Half, Sub));
    int bx1 = std::min<std::int64_t>(m_Clip_X1 - 1, Floor_Div(max_x - Half, Sub));
    if (y0 > y1 || bx0 > bx1) return;

    // Attributes as planes over pixel centres: value = base + dx * x + dy * y.
    const float fx[3] = {vs[0]->x, vs[1]->x, vs[2]->x}, fy[3] = {vs[0]->y, vs[1]->y, vs[2]->y};
    const float det = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fx[2] - fx[0]) * (fy[1] - fy[0]);
    if (std::fabs(det) < 1e-12f) return;
    struct Plane {
        float dx, dy, base;
    };
    auto plane = [&](float a0, float a1, float a2) {
        float dx = ((a1 - a0) * (fy[2] - fy[0]) - (a2 - a0) * (fy[1] - fy[0])) / det;
        float dy = ((a2 - a0) * (fx[1] - fx[0]) - (a1 - a0) * (fx[2] - fx[0])) / det;
        return Plane{dx, dy, a0 - dx * fx[0] - dy * fy[0]};
    };
    const bool flat_color = va.r == vb.r && va.r == vc.r && va.g == vb.g && va.g == vc.g && va.b == vb.b &&
                            va.b == vc.b && va.a == vb.a && va.a == vc.a;
    const bool flat_uv = va.u == vb.u && va.u == vc.u && va.v == vb.v && va.v == vc.v;
    const int size = atlas.Size();
    const std::uint8_t* tex = atlas.Pixels().data();
    auto texel = [&](float u, float v) -> int {
        int iu = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(size))), 0, size - 1);
        int iv = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(size))), 0, size - 1);
        return tex[(static_cast<std::size_t>(iv) * size + iu) * 4 + 3];
    };
    Plane pr{}, pg{}, pb{}, pa{}, pu{}, pv{};
    if (!flat_color) {
        pr = plane(vs[0]->r, vs[1]->r, vs[2]->r);
        pg = plane(vs[0]->g, vs[1]->g, vs[2]->g);
        pb = plane(vs[0]->b, vs[1]->b, vs[2]->b);
        pa = plane(vs[0]->a, vs[1]->a, vs[2]->a);
    }
    if (!flat_uv) {
        pu = plane(vs[0]->u, vs[1]->u, vs[2]->u);
        pv = plane(vs[0]->v, vs[1]->v, vs[2]->v);
    }
    const int flat_cov = flat_uv ? texel(va.u, va.v) : 255;
    if (flat_uv && flat_cov == 0) return;

    for (int y = y0; y <= y1; ++y) {
        const std::int64_t py = static_cast<std::int64_t>(y) * Sub + Half;
        std::int64_t xl = bx0, xr = bx1;
        for (const Edge& ed : e) {
            // a * px + rest >= 0, with px = x * Sub + Half.
            const std::int64_t rest = ed.b * py + ed.c + ed.bias;
            if (ed.a > 0)
                xl = std::max(xl, Ceil_Div(Ceil_Div(-rest, ed.a) - Half, Sub));
            else if (ed.a < 0)
                xr = std::min(xr, Floor_Div(Floor_Div(rest, -ed.a) - Half, Sub));
            else if (rest < 0)
                xr = xl - 1;
        }
        if (xl > xr) continue;
        std::uint8_t* row = &m_Pixels[(static_cast<std::size_t>(y) * m_Width) * 4];
        const float cy = static_cast<float>(y) + 0.5f;
        if (flat_color && flat_uv) {
            const int a = va.a * flat_cov / 255;
            for (std::int64_t x = xl; x <= xr; ++x)
                Blend(row + x * 4, va.r, va.g, va.b, a);
            continue;
        }
        const float cx = static_cast<float>(xl) + 0.5f;
        float r = flat_color ? va.r : pr.base + pr.dx * cx + pr.dy * cy;
        float g = flat_color ? va.g : pg.base + pg.dx * cx + pg.dy * cy;
        float b = flat_color ? va.b : pb.base + pb.dx * cx + pb.dy * cy;
        float a = flat_color ? va.a : pa.base + pa.dx * cx + pa.dy * cy;
        float u = flat_uv ? 0 : pu.base + pu.dx * cx + pu.dy * cy;
        float v = flat_uv ? 0 : pv.base + pv.dx * cx + pv.dy * cy;
        for (std::int64_t x = xl; x <= xr; ++x) {
            int cov = flat_uv ? flat_cov : texel(u, v);
            int alpha = Clamp_Byte(a) * cov / 255;
            if (alpha > 0) Blend(row + x * 4, Clamp_Byte(r), Clamp_Byte(g), Clamp_Byte(b), alpha);
            r += pr.dx;
            g += pg.dx;
            b += pb.dx;
            a += pa.dx;
            u += pu.dx;
            v += pv.dx;
        }
    }
}

void Software_Frame::Render(Engine& engine, Node* overlay) {
    Screen_View view = Build_Frame(engine, m_Canvas, m_Raster.Width(), m_Raster.Height(), overlay);
    m_Raster.Draw(m_Canvas, engine.Texture_Atlas(), view);
}

void Render_Screenshot(Engine& engine, int frames, const std::filesystem::path& png, int width, int height) {
    Software_Frame frame(width, height);
    engine.Input().screen_width = width;
    engine.Input().screen_height = height;
    engine.Set_Draw_Hook([&engine, &frame] { frame.Render(engine); });
    engine.Services().capture_screen = [&frame] { return frame.Capture(); };
    struct Restore {
        Engine& e;
        ~Restore() {
            e.Set_Draw_Hook({});
            e.Services().capture_screen = [] { return Image{}; };
        }
    } restore{engine};
    for (int i = 0; i < frames; ++i)
        engine.Frame(1.0f / 60.0f);
    File_Result r = Write_Png(png, frame.Capture());
    if (!r.ok) throw std::runtime_error(r.error);
}

} // namespace host
