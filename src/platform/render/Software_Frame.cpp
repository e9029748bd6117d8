#include "platform/render/Software_Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Frame.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Sprite.h"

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

// floor(a / b) and the remainder for b > 0 and |a| far below 2^50, from the reciprocal of b in doubles
// (much cheaper than a division in 64-bit integers), corrected to be exact: the estimate is off by at
// most one.
void Floor_Div_Rem(std::int64_t a, std::int64_t b, double inv_b, std::int64_t& q, std::int64_t& r) {
    const double f = static_cast<double>(a) * inv_b;
    q = static_cast<std::int64_t>(f);
    if (static_cast<double>(q) > f) --q;
    r = a - q * b;
    while (r < 0) {
        --q;
        r += b;
    }
    while (r >= b) {
        ++q;
        r -= b;
    }
}

struct Fixed {
    std::int64_t x, y;
};

// x / 255 rounded to the nearest, for 0 <= x <= 255 * 255, without a division.
inline int Div_255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// "Source over" of one colour onto an opaque pixel.
inline void Blend(std::uint8_t* d, int r, int g, int b, int a) {
    if (a >= 255) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        return;
    }
    const int k = 255 - a;
    d[0] = static_cast<std::uint8_t>(Div_255(r * a + d[0] * k));
    d[1] = static_cast<std::uint8_t>(Div_255(g * a + d[1] * k));
    d[2] = static_cast<std::uint8_t>(Div_255(b * a + d[2] * k));
}

// "Source over" onto a pixel that may be transparent, straight alpha in and out.
inline void Over(std::uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    const int da = Div_255(d[3] * (255 - a));
    const int oa = a + da;
    const int ws = a * 255, wd = da * 255, total = oa * 255;
    d[0] = static_cast<std::uint8_t>((r * ws + d[0] * wd + total / 2) / total);
    d[1] = static_cast<std::uint8_t>((g * ws + d[1] * wd + total / 2) / total);
    d[2] = static_cast<std::uint8_t>((b * ws + d[2] * wd + total / 2) / total);
    d[3] = static_cast<std::uint8_t>(oa);
}

inline int Clamp_Byte(float v) {
    int i = static_cast<int>(v + 0.5f);
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

// Channels along a span in 16.16 fixed point: a value at the first pixel and a step per pixel.
constexpr float One = 65536.0f;
inline int Fixed_Byte(std::int32_t v) {
    v = (v + 0x8000) >> 16;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// A run of one colour: the colour's share is the same for every pixel, only the target's varies. The
// target's alpha is 255 and stays so (255 a + 255 (255 - a) is 255 · 255), so all four bytes of a pixel
// take the same steps, which lets the compiler do many at once.
inline void Flat_Span(std::uint8_t* p, std::uint8_t* end, int r, int g, int b, int a) {
    if (a >= 255) {
        const std::uint8_t px[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                    static_cast<std::uint8_t>(b), 255};
        std::uint32_t word;
        std::memcpy(&word, px, 4);
        for (; p < end; p += 4)
            std::memcpy(p, &word, 4);
        return;
    }
    const int k = 255 - a;
    const int share[4] = {r * a, g * a, b * a, 255 * a};
    const std::size_t n = static_cast<std::size_t>(end - p);
    if (n <= 16) { // the soft rims: a pixel or a few, where the wide loop would not pay
        for (; p < end; p += 4) {
            p[0] = static_cast<std::uint8_t>(Div_255(share[0] + p[0] * k));
            p[1] = static_cast<std::uint8_t>(Div_255(share[1] + p[1] * k));
            p[2] = static_cast<std::uint8_t>(Div_255(share[2] + p[2] * k));
        }
        return;
    }
    for (std::size_t i = 0; i < n; i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            p[i + c] = static_cast<std::uint8_t>(Div_255(share[c] + p[i + c] * k));
}

// Rounds to the nearest integer without a call into the maths library.
inline std::int64_t Round(float v) {
    const float h = v + 0.5f;
    auto t = static_cast<std::int64_t>(h);
    return t > h ? t - 1 : t;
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

void Raster::Draw(const Canvas& canvas, const Atlas& atlas) {
    // The backdrop's colour where the list has one (Canvas::Clear_To), else the clear colour.
    std::uint8_t fill[4] = {Bar_Color[0], Bar_Color[1], Bar_Color[2], 255};
    if (canvas.Has_Clear()) canvas.Clear_Rgb(fill);
    std::memcpy(m_Pixels.data(), fill, 4);
    for (std::size_t done = 4; done < m_Pixels.size(); done *= 2) // doubling copies: a fill at memcpy speed
        std::memcpy(m_Pixels.data() + done, m_Pixels.data(), std::min(done, m_Pixels.size() - done));
    m_Over = false;
    const auto& v = canvas.Vertices();
    const auto& idx = canvas.Indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
        Triangle(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], &atlas);
}

void Raster::Bake(const Vertex* vertices, const std::uint32_t* indices, std::size_t index_count, int width,
                  int height) {
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * m_Height * 4, 0);
    m_Over = true;
    for (std::size_t i = 0; i + 2 < index_count; i += 3)
        Triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], nullptr);
    m_Over = false;
    Bleed();
}

void Raster::Bleed() {
    const int w = m_Width, h = m_Height;
    m_Bleed_Source.assign(m_Pixels.begin(), m_Pixels.end());
    const std::vector<std::uint8_t>& src = m_Bleed_Source;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &m_Pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            if (p[3] != 0) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::uint8_t* q = &src[(static_cast<std::size_t>(ny) * w + nx) * 4];
                    if (q[3] == 0) continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += q[c];
                    ++n;
                }
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(n ? sum[c] / n : 0);
        }
}

void Raster::Triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const Atlas* atlas) {
    const Vertex* vs[3] = {&va, &vb, &vc};
    Fixed p[3];
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(vs[i]->x) || !std::isfinite(vs[i]->y) || std::fabs(vs[i]->x) > 1e6f ||
            std::fabs(vs[i]->y) > 1e6f)
            return;
        p[i] = {Round(vs[i]->x * Sub), Round(vs[i]->y * Sub)};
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
    int y0 = std::max<std::int64_t>(0, Ceil_Div(min_y - Half, Sub));
    int y1 = std::min<std::int64_t>(m_Height - 1, Floor_Div(max_y - Half, Sub));
    int bx0 = std::max<std::int64_t>(0, Ceil_Div(min_x - Half, Sub));
    int bx1 = std::min<std::int64_t>(m_Width - 1, Floor_Div(max_x - Half, Sub));
    if (y0 > y1 || bx0 > bx1) return;

    // Attributes as planes over pixel centres: value = base + dx * x + dy * y.
    const float fx[3] = {vs[0]->x, vs[1]->x, vs[2]->x}, fy[3] = {vs[0]->y, vs[1]->y, vs[2]->y};
    const float det = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fx[2] - fx[0]) * (fy[1] - fy[0]);
    if (std::fabs(det) < 1e-12f) return;
    const float inv_det = 1.0f / det;
    struct Plane {
        float dx, dy, base;
    };
    auto plane = [&](float a0, float a1, float a2) {
        float dx = ((a1 - a0) * (fy[2] - fy[0]) - (a2 - a0) * (fy[1] - fy[0])) * inv_det;
        float dy = ((a2 - a0) * (fx[1] - fx[0]) - (a1 - a0) * (fx[2] - fx[0])) * inv_det;
        return Plane{dx, dy, a0 - dx * fx[0] - dy * fy[0]};
    };
    const bool flat_color = va.r == vb.r && va.r == vc.r && va.g == vb.g && va.g == vc.g && va.b == vb.b &&
                            va.b == vc.b && va.a == vb.a && va.a == vc.a;
    const bool flat_uv = va.u == vb.u && va.u == vc.u && va.v == vb.v && va.v == vc.v;
    // Without an atlas (a bake) every texel is white and opaque.
    const int size = atlas ? atlas->Size() : 1;
    static const std::uint8_t White[4] = {255, 255, 255, 255};
    const std::uint8_t* tex = atlas ? atlas->Pixels().data() : White;
    // The texel at (u, v), bilinear over the four nearest texel centres, into t[0..3].
    auto sample = [&](float u, float v, int* t) {
        const float fu = u * static_cast<float>(size) - 0.5f, fv = v * static_cast<float>(size) - 0.5f;
        const float flu = std::floor(fu), flv = std::floor(fv);
        const int wu = static_cast<int>((fu - flu) * 256.0f + 0.5f),
                  wv = static_cast<int>((fv - flv) * 256.0f + 0.5f);
        const int u0 = std::clamp(static_cast<int>(flu), 0, size - 1),
                  v0 = std::clamp(static_cast<int>(flv), 0, size - 1);
        const int u1 = std::min(u0 + 1, size - 1), v1 = std::min(v0 + 1, size - 1);
        const std::uint8_t* a = tex + (static_cast<std::size_t>(v0) * size + u0) * 4;
        const std::uint8_t* b = tex + (static_cast<std::size_t>(v0) * size + u1) * 4;
        const std::uint8_t* c = tex + (static_cast<std::size_t>(v1) * size + u0) * 4;
        const std::uint8_t* d = tex + (static_cast<std::size_t>(v1) * size + u1) * 4;
        for (int k = 0; k < 4; ++k) {
            const int top = a[k] * (256 - wu) + b[k] * wu, bottom = c[k] * (256 - wu) + d[k] * wu;
            t[k] = (top * (256 - wv) + bottom * wv + (1 << 15)) >> 16;
        }
    };
    auto texel = [&](float u, float v) -> int {
        int t[4];
        sample(u, v, t);
        return t[3];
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
    // Texture coordinates that step one texel a pixel across and down, with pixel centres on texel
    // centres (glyphs placed on whole pixels, art drawn upright at the size it was baked): there the
    // bilinear sample is the texel itself.
    bool glyph_like = false;
    if (!flat_uv) {
        const float fs = static_cast<float>(size);
        const float su = (pu.base + pu.dx * 0.5f + pu.dy * 0.5f) * fs,
                    sv = (pv.base + pv.dx * 0.5f + pv.dy * 0.5f) * fs;
        auto centred = [](float t) { return std::fabs(t - std::floor(t) - 0.5f) < 1e-3f; };
        glyph_like = std::fabs(pu.dx * fs - 1) < 1e-4f && std::fabs(pv.dy * fs - 1) < 1e-4f &&
                     std::fabs(pu.dy) * fs < 1e-5f && std::fabs(pv.dx) * fs < 1e-5f && centred(su) &&
                     centred(sv);
    }
    if (flat_uv && flat_cov == 0) return;

    // Spans of one colour, of a shaded colour over flat texture (the vector art), and of one colour over
    // a texture (glyphs) have loops of their own in integers; anything else takes the general one.
    const bool opaque = va.a == 255 && vb.a == 255 && vc.a == 255 && flat_cov == 255;
    // Each edge bounds the span of a row: a pixel x is inside when a * (x * Sub + Half) + rest >= 0, rest
    // = b * py + c + bias. With M = rest + a * Half and D = Sub * |a|, that is x >= -floor(M / D) for an
    // edge with a > 0 (a left end) and x <= floor(M / D) for one with a < 0 (a right end). M grows by
    // b * Sub a row, so floor(M / D) is stepped exactly with a quotient and a remainder, with no division
    // in the loop. An edge level with the rows (a = 0) bounds the rows instead.
    struct Walk {
        std::int64_t f, r, d, step_f, step_r;
        void Step() {
            f += step_f;
            r += step_r;
            const std::int64_t carry = r >= d;
            f += carry;
            r -= carry * d;
        }
    } left[3], right[3];
    int lefts = 0, rights = 0;
    const std::int64_t py0 = static_cast<std::int64_t>(y0) * Sub + Half;
    for (const Edge& ed : e) {
        const std::int64_t rest = ed.b * py0 + ed.c + ed.bias, step_rest = ed.b * Sub;
        if (ed.a == 0) { // rows where rest >= 0
            if (step_rest > 0 && rest < 0) y0 += static_cast<int>(Ceil_Div(-rest, step_rest));
            if (step_rest < 0) y1 = std::min<std::int64_t>(y1, y0 + Floor_Div(rest, -step_rest));
            if (step_rest == 0 && rest < 0) return;
            continue;
        }
        Walk& w = ed.a > 0 ? left[lefts++] : right[rights++];
        w.d = Sub * (ed.a > 0 ? ed.a : -ed.a);
        const double inv_d = 1.0 / static_cast<double>(w.d);
        Floor_Div_Rem(rest + ed.a * Half, w.d, inv_d, w.f, w.r);
        Floor_Div_Rem(step_rest, w.d, inv_d, w.step_f, w.step_r);
    }
    if (y0 > y1) return;
    // The walks start at the first row of the bounding box, which a level edge may have moved down.
    const int first_row = static_cast<int>((py0 - Half) / Sub);
    for (int k = first_row; k < y0; ++k) {
        for (int i = 0; i < lefts; ++i)
            left[i].Step();
        for (int i = 0; i < rights; ++i)
            right[i].Step();
    }
    for (int y = y0; y <= y1; ++y) {
        std::int64_t xl = bx0, xr = bx1;
        for (int i = 0; i < lefts; ++i) {
            xl = std::max(xl, -left[i].f);
            left[i].Step();
        }
        for (int i = 0; i < rights; ++i) {
            xr = std::min(xr, right[i].f);
            right[i].Step();
        }
        if (xl > xr) continue;
        std::uint8_t* row = &m_Pixels[(static_cast<std::size_t>(y) * m_Width) * 4];
        std::uint8_t* p = row + xl * 4;
        std::uint8_t* end = row + (xr + 1) * 4;
        const float cy = static_cast<float>(y) + 0.5f;
        const float cx = static_cast<float>(xl) + 0.5f;
        if (m_Over) { // a bake: flat texture, any colour, onto a transparent target
            float r = flat_color ? va.r : pr.base + pr.dx * cx + pr.dy * cy;
            float g = flat_color ? va.g : pg.base + pg.dx * cx + pg.dy * cy;
            float b = flat_color ? va.b : pb.base + pb.dx * cx + pb.dy * cy;
            float a = flat_color ? va.a : pa.base + pa.dx * cx + pa.dy * cy;
            for (; p < end; p += 4, r += pr.dx, g += pg.dx, b += pb.dx, a += pa.dx)
                Over(p, Clamp_Byte(r), Clamp_Byte(g), Clamp_Byte(b), Clamp_Byte(a));
            continue;
        }
        if (flat_color && flat_uv) {
            Flat_Span(p, end, va.r, va.g, va.b, Div_255(va.a * flat_cov));
            continue;
        }
        if (flat_uv) { // shaded
            std::int32_t r = static_cast<std::int32_t>((pr.base + pr.dx * cx + pr.dy * cy) * One);
            std::int32_t g = static_cast<std::int32_t>((pg.base + pg.dx * cx + pg.dy * cy) * One);
            std::int32_t b = static_cast<std::int32_t>((pb.base + pb.dx * cx + pb.dy * cy) * One);
            const auto dr = static_cast<std::int32_t>(pr.dx * One),
                       dg = static_cast<std::int32_t>(pg.dx * One),
                       db = static_cast<std::int32_t>(pb.dx * One);
            std::int32_t a = static_cast<std::int32_t>((pa.base + pa.dx * cx + pa.dy * cy) * One);
            const auto da = static_cast<std::int32_t>(pa.dx * One);
            if (dr == 0 && dg == 0 && db == 0 && da == 0) { // a gradient upright: one colour a row
                Flat_Span(p, end, Fixed_Byte(r), Fixed_Byte(g), Fixed_Byte(b),
                          Div_255(Fixed_Byte(a) * flat_cov));
                continue;
            }
            if (opaque) {
                for (; p < end; p += 4, r += dr, g += dg, b += db) {
                    p[0] = static_cast<std::uint8_t>(Fixed_Byte(r));
                    p[1] = static_cast<std::uint8_t>(Fixed_Byte(g));
                    p[2] = static_cast<std::uint8_t>(Fixed_Byte(b));
                }
                continue;
            }
            for (; p < end; p += 4, r += dr, g += dg, b += db, a += da) {
                const int alpha = Div_255(Fixed_Byte(a) * flat_cov);
                if (alpha > 0) Blend(p, Fixed_Byte(r), Fixed_Byte(g), Fixed_Byte(b), alpha);
            }
            continue;
        }
        float u = pu.base + pu.dx * cx + pu.dy * cy;
        float v = pv.base + pv.dx * cx + pv.dy * cy;
        if (flat_color && glyph_like) { // texels one to a pixel, on their centres: one row of texels
            const int iv =
                std::clamp(static_cast<int>(std::floor(v * static_cast<float>(size))), 0, size - 1);
            const std::uint8_t* texels = tex + static_cast<std::size_t>(iv) * size * 4;
            int iu = static_cast<int>(std::floor(u * static_cast<float>(size)));
            for (; p < end; p += 4, ++iu) {
                const std::uint8_t* t = texels + static_cast<std::size_t>(std::clamp(iu, 0, size - 1)) * 4;
                const int alpha = Div_255(va.a * t[3]);
                if (alpha > 0)
                    Blend(p, Div_255(va.r * t[0]), Div_255(va.g * t[1]), Div_255(va.b * t[2]), alpha);
            }
            continue;
        }
        float r = flat_color ? va.r : pr.base + pr.dx * cx + pr.dy * cy;
        float g = flat_color ? va.g : pg.base + pg.dx * cx + pg.dy * cy;
        float b = flat_color ? va.b : pb.base + pb.dx * cx + pb.dy * cy;
        float a = flat_color ? va.a : pa.base + pa.dx * cx + pa.dy * cy;
        for (; p < end; p += 4) {
            int t[4];
            sample(u, v, t);
            int alpha = Div_255(Clamp_Byte(a) * t[3]);
            if (alpha > 0)
                Blend(p, Div_255(Clamp_Byte(r) * t[0]), Div_255(Clamp_Byte(g) * t[1]),
                      Div_255(Clamp_Byte(b) * t[2]), alpha);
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
    Build_Frame(engine, m_Canvas, m_Raster.Width(), m_Raster.Height(), overlay);
    m_Raster.Draw(m_Canvas, engine.Texture_Atlas());
}

void Render_Screenshot(Engine& engine, int frames, const std::filesystem::path& png, int width, int height,
                       const std::function<void(int)>& after_frame) {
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
    for (int i = 0; i < frames; ++i) {
        engine.Frame(1.0f / 60.0f);
        if (after_frame) after_frame(i + 1);
    }
    File_Result r = Write_Png(png, frame.Capture());
    if (!r.ok) throw std::runtime_error(r.error);
}

Raster Render_App_Icon(Engine& engine, int size) {
    Node icon("Icon");
    icon.Add<Sprite>("Rect", 2.0f * size, 2.0f * size, Palette::Background);
    icon.Create_Child("Monster").Add<Sprite>("Character_Circle", 0.86f * size, 0.86f * size).order = 1;
    Screen_View view;
    view.width = view.height = size;
    view.scale = 1;
    view.center_x = view.center_y = size * 0.5f;
    // A page of its own, as small as the icon allows (the engine's page may live in a device, and a
    // whole page would be made for one picture).
    int side = 64;
    while (side < std::min(2 * size + 16, Atlas::Max_Size))
        side *= 2;
    Atlas atlas(side);
    (void)engine;
    Canvas canvas;
    canvas.Begin(size, size, Ui_Camera::World_To_Pixels(view), &atlas);
    Draw_Scene(icon, canvas, 0, {}); // sprites only: no fonts needed
    canvas.Finish();
    Raster raster;
    raster.Resize(size, size);
    raster.Draw(canvas, atlas);
    return raster;
}

} // namespace host
