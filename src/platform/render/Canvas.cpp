/*
 * Turns vector shapes into vertices in target pixels and triangles over them, collected for one
 * frame. After Begin, the drawing calls put their points through the current transform and append
 * to one shared vertex and one shared index array, while the open item remembers its range of
 * indices. Finish then sorts the items by order and copies their ranges into batches for a
 * backend; the digests and the fill estimate read that result. Recording and baking borrow the
 * same arrays: shapes are drawn at their end, copied into a mesh or rasterised into the atlas, and
 * cut off again.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Atlas.h"
#include "platform/render/Software_Frame.h"

namespace host {

namespace {
constexpr float Pi = 3.14159265358979323846f;
constexpr float Feather = 0.5f; // half of the soft edge, in pixels
// Above this many vertices in all meshes (about a megabyte with their triangles), those not drawn in the
// last frame are dropped: a frame of play draws from a few tens of thousands, and the rest, kept up to a
// larger budget, was heap that crept up over a session.
constexpr std::size_t Mesh_Budget = 1 << 16;

// Rounds to the nearest step after clamping, so 0.5 gives 127.5 + 0.5 = 128 and colours outside 0
// to 1 cannot wrap round.
std::uint8_t To_Byte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// The factor is not clamped: the caller keeps it within 0 to 1, as Fill_Local_Path does by
// measuring from the lowest corner over the full height.
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Segments for a curve of radius r pixels: enough that the chord error stays under a quarter pixel.
int Segments_For(float radius_px, float sweep_rad) {
    // A chord over the angle s lies r * (1 - cos(s / 2)) off its arc; setting that to 0.25 and
    // solving for s gives the step. A full circle of radius 10 has a step of 0.448 and takes 6.283
    // / 0.448, rounded up to 15 segments. The floor on the radius keeps the division defined for a
    // radius of 0.
    float r = std::max(radius_px, 0.5f);
    float step = 2.0f * std::acos(std::max(0.0f, 1.0f - 0.25f / r));
    // The step is held at 0.05 radians or more, so a full circle takes at most 126 segments
    // however large it is. The lower bound of 3 keeps even a tiny circle a polygon with an area.
    int n = static_cast<int>(std::ceil(sweep_rad / std::max(step, 0.05f)));
    return std::clamp(n, 3, 256);
}
} // namespace

// Starts a frame: what the last one collected is dropped, while the recorded meshes and baked
// regions live on. Until Set_Transform is called, shapes are taken in world coordinates. The atlas
// may be null; the white texel is then put at 0, 0 and Find_Baked finds nothing.
void Canvas::Begin(int width, int height, const Transform2D& world_to_pixels, Atlas* atlas) {
    m_Atlas = atlas;
    m_Width = width;
    m_Height = height;
    m_World_To_Pixels = world_to_pixels;
    m_M = world_to_pixels;
    // The root of the determinant is the geometric mean of the two scales: 2 across and 8 down
    // give 4. The absolute value is needed because a transform that flips y has a negative
    // determinant.
    m_Pixel_Scale = std::sqrt(std::fabs(m_M.a * m_M.d - m_M.b * m_M.c));
    m_Alpha = 1;
    m_White_U = atlas ? atlas->White_U() : 0;
    m_White_V = atlas ? atlas->White_V() : 0;
    m_Vertices.clear();
    m_Indices.clear();
    m_Sorted.clear();
    m_Items.clear();
    m_Batches.clear();
    m_Has_Clear = false;
    // Room for the batches of any frame from the start: a frame with one more batch than any before it
    // would otherwise allocate.
    if (m_Batches.capacity() < 64) m_Batches.reserve(64);
    m_Open = false;
    // Counted before the meshes are looked through, since the test below compares with the number
    // of the new frame.
    ++m_Frame;
    if (m_Mesh_Corners > Mesh_Budget) {
        for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
            // With frame 10 starting, a mesh last drawn in frame 9 gives 10 < 10 and stays, while
            // one last drawn in frame 8 gives 9 < 10 and goes.
            if (it->second.used + 1 < m_Frame) {
                // The running count has to lose these vertices before the erase, after which the
                // mesh can no longer be asked for its size.
                m_Mesh_Corners -= it->second.vertices.size();
                it = m_Meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// An item is a range of the index array under one order and one texture. Its start is known here;
// its end stays 0 until Close_Item, so triangles appended in between belong to it. The sequence
// number is its place in the list, which Finish uses to settle equal orders.
void Canvas::Begin_Item(int order, int texture) {
    Close_Item();
    m_Items.push_back({order, static_cast<std::uint32_t>(m_Items.size()), texture,
                       static_cast<std::uint32_t>(m_Indices.size()), 0, false});
    m_Open = true;
}

// May be called with no item open, as at the first Begin_Item of a frame, and then changes
// nothing.
void Canvas::Close_Item() {
    if (m_Open) m_Items.back().end = static_cast<std::uint32_t>(m_Indices.size());
    m_Open = false;
}

// Has to come after the last drawing call and before the digests, Fill_Pixels or the batches are
// read. It sorts the items in place, but leaves the vertices and the original indices where they
// are: just the sorted copy of the indices follows the drawing order.
void Canvas::Finish() {
    Close_Item();
    // Items of equal order keep the scene's order by their sequence number: a plain sort, which (unlike a
    // stable one) needs no buffer of its own, so a steady frame allocates nothing.
    std::sort(m_Items.begin(), m_Items.end(), [](const Item& a, const Item& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    m_Sorted.clear();
    // Grown by doubling, not to the exact count: a frame with a few more triangles than any before it
    // (particles vary) then seldom allocates, and a steady run of frames never does.
    if (m_Sorted.capacity() < m_Indices.size())
        m_Sorted.reserve(std::max(m_Indices.size(), 2 * m_Sorted.capacity()));
    m_Batches.clear();
    // The last opaque backdrop hides everything before it: the result starts there.
    auto from = m_Items.begin();
    m_Has_Clear = false;
    // Runs in sorted order, so the backdrop that is drawn last wins, not the one that was asked
    // for last. The backdrop's own item is kept, since triangles in it are drawn over the clear
    // colour.
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
        if (it->clears) {
            from = it;
            m_Has_Clear = true;
            m_Clear = it->clear;
        }
    for (auto item = from; item != m_Items.end(); ++item) {
        const Item& it = *item;
        // An item without triangles must be passed over before the batch test, or it would split
        // two batches that could be one.
        if (it.end == it.first) continue;
        // An item of texture 0 samples only when marked as textured; one with another texture
        // counts as sampled in either case.
        const bool sampled = it.textured || it.texture != 0;
        // Only neighbours are joined, as anything else would change what covers what. Items of
        // texture and sampling 0/no, 0/no, 0/yes, 3/yes, 0/no give four batches: the first two
        // share one, and the last cannot go back to join them.
        if (m_Batches.empty() || m_Batches.back().texture != it.texture ||
            m_Batches.back().sampled != sampled)
            m_Batches.push_back({it.texture, sampled, static_cast<std::uint32_t>(m_Sorted.size()), 0});
        m_Sorted.insert(m_Sorted.end(), m_Indices.begin() + it.first, m_Indices.begin() + it.end);
        m_Batches.back().count = static_cast<std::uint32_t>(m_Sorted.size()) - m_Batches.back().first;
    }
}

namespace {
// FNV-1a over 8-byte words (a byte at a time would be eight times the work for no better spread).
std::uint64_t Hash_Words(std::uint64_t h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        // The word is copied out because the data need not be aligned for 8-byte reads.
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ULL;
    }
    // What is left after the whole words goes in byte by byte: 20 bytes are two words and four
    // single bytes.
    for (; i < bytes; ++i)
        h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}
} // namespace

// A fingerprint of what Finish left: the vertices, the sorted triangles, the batches, the clear
// colour and the target's size. Two frames with different digests differ in one of these. The
// texels of the atlas or of other textures do not enter it, so a change in them alone goes
// unnoticed.
std::uint64_t Canvas::Digest() const {
    std::uint64_t h = 1469598103934665603ULL;
    h = Hash_Words(h, m_Vertices.data(), m_Vertices.size() * sizeof(Vertex));
    h = Hash_Words(h, m_Sorted.data(), m_Sorted.size() * sizeof(std::uint32_t));
    for (const Batch& b : m_Batches) {
        // The fields are copied out one by one, since hashing the batch itself could take in
        // padding bytes, whose values are not fixed.
        const std::uint32_t words[4] = {static_cast<std::uint32_t>(b.texture), b.sampled ? 1u : 0u, b.first,
                                        b.count};
        h = Hash_Words(h, words, sizeof words);
    }
    const float clear[4] = {m_Has_Clear ? 1.0f : 0.0f, m_Clear.r, m_Clear.g, m_Clear.b};
    h = Hash_Words(h, clear, sizeof clear);
    const int size[2] = {m_Width, m_Height};
    return Hash_Words(h, size, sizeof size);
}

// A fingerprint of the upper layers alone, for items of the given order and above. It relies on
// Finish having sorted the items, as the binary search needs them in order.
std::uint64_t Canvas::Digest_From(int order) const {
    std::uint64_t h = 1469598103934665603ULL;
    // The items are sorted by order (Finish): those from `order` up are the last.
    auto it = std::lower_bound(m_Items.begin(), m_Items.end(), order,
                               [](const Item& item, int o) { return item.order < o; });
    for (; it != m_Items.end(); ++it) {
        const float head[6] = {static_cast<float>(it->order),
                               static_cast<float>(it->texture),
                               it->textured ? 1.0f : 0.0f,
                               it->clears ? it->clear.r : -1.0f,
                               it->clear.g,
                               it->clear.b};
        h = Hash_Words(h, head, sizeof head);
        // The vertices are hashed through the indices, not the index values themselves: when a
        // lower layer gains or loses vertices, the numbers of the upper ones shift while their
        // contents, and so this digest, stay the same. A corner shared by several triangles is
        // hashed once for each use.
        for (std::uint32_t i = it->first; i < it->end; ++i)
            h = Hash_Words(h, &m_Vertices[m_Indices[i]], sizeof(Vertex));
    }
    const int size[2] = {m_Width, m_Height}; // a target resized is drawn whole again
    return Hash_Words(h, size, sizeof size);
}

// Adds up the area of the triangles within the target, as a measure of the pixels a frame fills.
// Overlapping triangles count each time, as do transparent ones. On a 10 x 10 target the triangle
// (0,0), (20,0), (0,20) has an area of 200, of which 100 is left after clipping.
double Canvas::Fill_Pixels() const {
    // Each triangle clipped against the target's four sides in turn (a convex polygon stays convex),
    // then its area by the shoelace formula.
    const float w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    double total = 0;
    // Cutting a convex polygon by one side adds at most one corner, so a triangle has at most 3 +
    // 4 = 7 after four sides and the arrays suffice.
    Point a[9], b[9];
    for (std::size_t i = 0; i + 2 < m_Sorted.size(); i += 3) {
        int n = 3;
        for (int k = 0; k < 3; ++k)
            a[k] = {m_Vertices[m_Sorted[i + k]].x, m_Vertices[m_Sorted[i + k]].y};
        for (int side = 0; side < 4 && n > 0; ++side) {
            // Distance inside the side: x, w - x, y, h - y.
            auto inside = [&](const Point& p) {
                switch (side) {
                case 0:
                    return p.x;
                case 1:
                    return w - p.x;
                case 2:
                    return p.y;
                default:
                    return h - p.y;
                }
            };
            int m = 0;
            for (int k = 0; k < n; ++k) {
                const Point& p = a[k];
                const Point& q = a[(k + 1) % n];
                const float dp = inside(p), dq = inside(q);
                if (dp >= 0) b[m++] = p;
                // The edge crosses the side, so the crossing point is a corner of the clipped
                // polygon. The two distances have different signs here and their difference cannot
                // be 0: with 3 inside and 1 outside, t is 3 / 4.
                if ((dp >= 0) != (dq >= 0)) {
                    const float t = dp / (dp - dq);
                    b[m++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
                }
            }
            n = m;
            std::copy(b, b + n, a);
        }
        double area = 0;
        for (int k = 0; k < n; ++k)
            area += static_cast<double>(a[k].x) * a[(k + 1) % n].y -
                    static_cast<double>(a[(k + 1) % n].x) * a[k].y;
        // The sign of the shoelace sum depends on the winding, which varies between triangles;
        // without the absolute value they would cancel out.
        total += std::fabs(area) * 0.5;
    }
    return total;
}

// Marks the current item as a backdrop instead of adding triangles, which lets Finish skip all
// that sorts before it. That holds only for an opaque colour, so one that is translucent, by
// itself or through the canvas alpha, is refused with false and nothing is recorded.
bool Canvas::Clear_To(Color c) {
    if (c.a * m_Alpha < 1.0f) return false;
    if (!m_Open) Begin_Item(0);
    m_Items.back().clears = true;
    m_Items.back().clear = {c.r, c.g, c.b, 1};
    return true;
}

// The colour is the one Finish last found on a backdrop. Begin resets the flag but not the colour,
// so the result means something only while the frame has a clear.
void Canvas::Clear_Rgb(std::uint8_t rgb[3]) const {
    rgb[0] = To_Byte(m_Clear.r);
    rgb[1] = To_Byte(m_Clear.g);
    rgb[2] = To_Byte(m_Clear.b);
}

// Replaces the transform rather than adding to the one before, as it starts from the world
// transform given to Begin. The pixel scale must change with it, because segment counts and stroke
// widths are taken from it.
void Canvas::Set_Transform(const Transform2D& local_to_world) {
    m_M = m_World_To_Pixels * local_to_world;
    m_Pixel_Scale = std::sqrt(std::fabs(m_M.a * m_M.d - m_M.b * m_M.c));
}

// The one place where the canvas alpha enters a shape's colour, so callers pass colours without
// it. The point must already be in pixels. The number returned counts from the start of the
// frame's vertices, which is what the indices need.
std::uint32_t Canvas::Add_Vertex(Point p, Color c, float u, float v) {
    if (!m_Open) Begin_Item(0);
    m_Vertices.push_back({p.x, p.y, To_Byte(c.r), To_Byte(c.g), To_Byte(c.b), To_Byte(c.a * m_Alpha), u, v});
    return static_cast<std::uint32_t>(m_Vertices.size() - 1);
}

// A star-shaped outline in pixels (every point seen from `center`), filled as a fan, with a soft ring.
void Canvas::Fill_Path_Pixels(std::vector<Point>& px, std::vector<Color>& colors, Point center,
                              Color center_color) {
    // Corners that meet (the ends of a fully rounded bar) would give their edge no direction, and the
    // soft rim a kink that folds the fill over itself: they are merged first.
    std::size_t kept = 0;
    // For the first corner there is none kept yet, so it is compared with the last of the path. A
    // square given as A, B, C, D, A thus loses its first A and keeps B, C, D, A. Should all
    // corners meet, the last condition keeps the final one, and the path is then given up as
    // having fewer than three.
    for (std::size_t i = 0; i < px.size(); ++i) {
        const Point& last = kept ? px[kept - 1] : px.back();
        if (std::fabs(px[i].x - last.x) < 1e-3f && std::fabs(px[i].y - last.y) < 1e-3f &&
            (kept || i + 1 < px.size()))
            continue;
        // Packing in place works because the write position never passes the read position.
        px[kept] = px[i];
        colors[kept] = colors[i];
        ++kept;
    }
    px.resize(kept);
    colors.resize(kept);
    const int n = static_cast<int>(px.size());
    if (n < 3) return;
    // Twice the signed area; its sign tells which way the outline winds and so which side is
    // outside. An outline without area is left before any vertex is added.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const Point& a = px[i];
        const Point& b = px[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-6f) return;
    const float side = area > 0 ? 1.0f : -1.0f; // outward normal of edge (a->b) is side * (dy, -dx)
    m_Inner.resize(n);
    std::uint32_t base = static_cast<std::uint32_t>(m_Vertices.size());
    for (int i = 0; i < n; ++i) {
        const Point& prev = px[(i + n - 1) % n];
        const Point& p = px[i];
        const Point& next = px[(i + 1) % n];
        float e1x = p.x - prev.x, e1y = p.y - prev.y, e2x = next.x - p.x, e2y = next.y - p.y;
        float l1 = std::hypot(e1x, e1y), l2 = std::hypot(e2x, e2y);
        if (l1 < 1e-6f) l1 = 1;
        if (l2 < 1e-6f) l2 = 1;
        float n1x = side * e1y / l1, n1y = -side * e1x / l1;
        float n2x = side * e2y / l2, n2y = -side * e2x / l2;
        float mx = n1x + n2x, my = n1y + n2y;
        float ml = std::hypot(mx, my);
        // At a spike that turns straight back the two normals cancel and leave no direction, so
        // the normal of the edge coming in serves instead.
        if (ml < 1e-6f) {
            mx = n1x;
            my = n1y;
        } else {
            mx /= ml;
            my /= ml;
        }
        // Moving along the averaged normal by half a pixel would make the soft edge too thin at a
        // corner. At a right angle the cosine is 0.707, so the corner moves 0.5 / 0.707 = 0.707
        // pixels and both edges keep their half pixel. The limit stops a sharp tip from shooting
        // out further than 0.5 / 0.35 = 1.43 pixels.
        float cosine = std::max(mx * n1x + my * n1y, 0.35f); // miter limit
        float h = Feather / cosine;
        Color c = colors[i];
        Color outer = c;
        outer.a = 0;
        // Corner i owns vertices base + 2i (full colour, pulled inwards) and base + 2i + 1
        // (transparent, pushed outwards). The ring below, the fan and Fill_Convex_Strip all count
        // on this layout.
        Add_Vertex({p.x - mx * h, p.y - my * h}, c);
        Add_Vertex({p.x + mx * h, p.y + my * h}, outer);
    }
    for (int i = 0; i < n; ++i) {
        std::uint32_t in0 = base + 2 * i, out0 = in0 + 1;
        std::uint32_t in1 = base + 2 * ((i + 1) % n), out1 = in1 + 1;
        m_Indices.insert(m_Indices.end(), {in0, out0, out1, in0, out1, in1});
    }
    // A convex outline needs no centre, so the centre's colour goes unused for it. The fan further
    // down is for the others and is right only if the centre sees every corner; otherwise its
    // triangles would overlap or leave the shape.
    if (Is_Convex(px)) {
        Fill_Convex_Strip(px, base);
        return;
    }
    std::uint32_t ci = Add_Vertex(center, center_color);
    for (int i = 0; i < n; ++i)
        m_Indices.insert(m_Indices.end(), {ci, base + 2 * i, base + 2 * ((i + 1) % n)});
}

// A convex outline is cut into triangles down its height, from the topmost corner to the lowest, rather
// than as a fan from its centre: each triangle then spans only the rows between two corners, so that a
// rasteriser that walks a triangle row by row (the software renderer) visits each row of the shape about
// twice, not once for every triangle of a fan.
void Canvas::Fill_Convex_Strip(const std::vector<Point>& px, std::uint32_t base) {
    // Uses the inner vertices that Fill_Path_Pixels has just placed. Each turn of the loop moves
    // one of the two walkers by one edge, so an outline of n corners gives n triangles. The first
    // and the last have no area, because the walkers share a corner there: a square gets four
    // triangles, two of them flat.
    const int n = static_cast<int>(px.size());
    int top = 0, bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (px[i].y < px[top].y) top = i;
        if (px[i].y > px[bottom].y) bottom = i;
    }
    auto inner = [base](int i) { return base + 2 * static_cast<std::uint32_t>(i); };
    int a = top, b = top; // a walks forward, b backward, both towards `bottom`
    while (a != bottom || b != bottom) {
        int na = (a + 1) % n, nb = (b + n - 1) % n;
        // The side whose next corner is higher goes first, which keeps the two walkers at about
        // the same height and the triangles low. Once one of them has arrived at the bottom, the
        // other takes all the remaining steps.
        bool step_a = b == bottom || (a != bottom && px[na].y <= px[nb].y);
        if (step_a) {
            m_Indices.insert(m_Indices.end(), {inner(a), inner(na), inner(b)});
            a = na;
        } else {
            m_Indices.insert(m_Indices.end(), {inner(b), inner(a), inner(nb)});
            b = nb;
        }
    }
}

// Walks the outline and compares the direction of its turns: one to the left and one to the right
// make it not convex. Turns that are nearly straight are passed over, since rounding alone could
// give them either sign. Only turns are looked at, so the outline must not cross itself.
bool Canvas::Is_Convex(const std::vector<Point>& px) {
    const int n = static_cast<int>(px.size());
    float sign = 0;
    for (int i = 0; i < n; ++i) {
        const Point& p = px[i];
        const Point& q = px[(i + 1) % n];
        const Point& r = px[(i + 2) % n];
        float cross = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
        if (std::fabs(cross) < 1e-4f) continue;
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            return false;
    }
    return true;
}

// Takes an outline in local coordinates and shades it from `bottom` at its lowest y to `top` at
// its highest. The colour comes from the local y before the transform, so the gradient turns with
// the shape. The mean of the corners serves as the centre of the fan, so an outline that is not
// convex must be visible from there.
void Canvas::Fill_Local_Path(const std::vector<Point>& local, Color top, Color bottom) {
    if (local.size() < 3) return;
    float ymin = local[0].y, ymax = local[0].y, sx = 0, sy = 0;
    for (const Point& p : local) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
        sx += p.x;
        sy += p.y;
    }
    // A flat outline has no height to divide by; a span of 1 gives all its corners practically the
    // bottom colour.
    float span = ymax - ymin > 1e-6f ? ymax - ymin : 1.0f;
    auto color_at = [&](float y) { return Lerp(bottom, top, (y - ymin) / span); };
    m_Px.resize(local.size());
    m_Colors.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        Vec3 q = m_M.Apply({local[i].x, local[i].y, 0});
        m_Px[i] = {q.x, q.y};
        m_Colors[i] = color_at(local[i].y);
    }
    Point c{sx / static_cast<float>(local.size()), sy / static_cast<float>(local.size())};
    Vec3 cq = m_M.Apply({c.x, c.y, 0});
    Fill_Path_Pixels(m_Px, m_Colors, {cq.x, cq.y}, color_at(c.y));
}

void Canvas::Fill_Polygon(const Point* pts, int n, Color top, Color bottom) {
    m_Path.assign(pts, pts + n);
    Fill_Local_Path(m_Path, top, bottom);
}

void Canvas::Fill_Ellipse(float cx, float cy, float rx, float ry, Color top, Color bottom) {
    // The longer radius sets the number of segments, so that the flatter parts of a stretched
    // ellipse still get enough. The last point stops one step short of the first, as the path
    // closes by itself.
    int segs = Segments_For(std::max(rx, ry) * m_Pixel_Scale, 2 * Pi);
    m_Path.resize(segs);
    for (int i = 0; i < segs; ++i) {
        float a = 2 * Pi * static_cast<float>(i) / static_cast<float>(segs);
        m_Path[i] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
    }
    Fill_Local_Path(m_Path, top, bottom);
}

// With `segs` 0 the number of segments follows from the radius on the target. Any other value is
// taken as given and yields exactly 4 * (segs + 1) points, even for a radius of 0, where the
// points of a corner fall together. Fill_Rounded_Rim depends on that count.
void Canvas::Rounded_Rect_Path(std::vector<Point>& out, const Rounded_Box& box, int segs) const {
    const float hw = box.w * 0.5f, hh = box.h * 0.5f, cx = box.cx, cy = box.cy;
    const float radius = std::clamp(box.radius, 0.0f, std::min(hw, hh));
    out.clear();
    // Under half a pixel the rounding would not show, so four plain corners do.
    if (segs == 0 && radius * m_Pixel_Scale < 0.5f) {
        out = {{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}};
        return;
    }
    if (segs == 0) segs = std::max(2, Segments_For(radius * m_Pixel_Scale, Pi * 0.5f));
    // The centres of the four corner arcs, from the middle of the box, and the angle each starts
    // at. For a box of 10 x 6 with radius 2, the first centre is (3, 1) and its arc runs from (5,
    // 1) to (3, 3). The straight sides come about by joining the end of one arc to the start of
    // the next.
    const float corners[4][3] = {{hw - radius, hh - radius, 0},
                                 {-hw + radius, hh - radius, 90},
                                 {-hw + radius, -hh + radius, 180},
                                 {hw - radius, -hh + radius, 270}};
    for (const auto& k : corners) {
        for (int i = 0; i <= segs; ++i) {
            float a = (k[2] + 90.0f * static_cast<float>(i) / static_cast<float>(segs)) * Deg_To_Rad;
            out.push_back({cx + k[0] + radius * std::cos(a), cy + k[1] + radius * std::sin(a)});
        }
    }
}

void Canvas::Fill_Rounded_Rect(float cx, float cy, float w, float h, float radius, Color top, Color bottom) {
    Rounded_Rect_Path(m_Path, {cx, cy, w, h, radius});
    Fill_Local_Path(m_Path, top, bottom);
}

// Fills the band between two rounded boxes without touching the middle. Its outer edge is soft;
// the inner one is hard and lies a pixel further in than the inner box.
void Canvas::Fill_Rounded_Rim(const Rounded_Box& outer, const Rounded_Box& inner, Color c) {
    // Both outlines with the same corners, so that corner i of one faces corner i of the other; the inner
    // one a pixel smaller all round.
    const float bigger = std::max(outer.radius, inner.radius) * m_Pixel_Scale;
    const int segs = std::max(2, Segments_For(bigger, Pi * 0.5f));
    // One pixel in local units: at a scale of 2 it is 0.5, so an inner box 20 wide becomes 19. A
    // scale of 0 would divide by zero and takes no inset.
    const float inset = m_Pixel_Scale > 0 ? 1.0f / m_Pixel_Scale : 0;
    Rounded_Rect_Path(m_Path, outer, segs);
    Rounded_Rect_Path(
        m_Inner_Path,
        {inner.cx, inner.cy, inner.w - 2 * inset, inner.h - 2 * inset, std::max(inner.radius - inset, 0.0f)},
        segs);
    const int n = static_cast<int>(m_Path.size());
    m_Px.resize(m_Path.size());
    for (int i = 0; i < n; ++i) {
        const Vec3 q = m_M.Apply({m_Path[i].x, m_Path[i].y, 0});
        m_Px[i] = {q.x, q.y};
    }
    // The soft outer edge as Fill_Path_Pixels makes it: a ring from the colour to nothing across a pixel.
    float area = 0;
    for (int i = 0; i < n; ++i)
        area += m_Px[i].x * m_Px[(i + 1) % n].y - m_Px[(i + 1) % n].x * m_Px[i].y;
    const float side = area > 0 ? 1.0f : -1.0f;
    Color clear = c;
    clear.a = 0;
    const auto base = static_cast<std::uint32_t>(m_Vertices.size());
    for (int i = 0; i < n; ++i) {
        const Point& prev = m_Px[(i + n - 1) % n];
        const Point& p = m_Px[i];
        const Point& next = m_Px[(i + 1) % n];
        float e1x = p.x - prev.x, e1y = p.y - prev.y, e2x = next.x - p.x, e2y = next.y - p.y;
        // Points that fall together cannot be merged here as Fill_Path_Pixels does, since corner i
        // of one outline would no longer face corner i of the other. With the floor on the length,
        // an edge of no length just adds nothing to the normal.
        const float l1 = std::max(std::hypot(e1x, e1y), 1e-6f), l2 = std::max(std::hypot(e2x, e2y), 1e-6f);
        float mx = side * (e1y / l1 + e2y / l2), my = -side * (e1x / l1 + e2x / l2);
        const float ml = std::hypot(mx, my);
        if (ml < 1e-6f) {
            mx = side * e1y / l1;
            my = -side * e1x / l1;
        } else {
            mx /= ml;
            my /= ml;
        }
        const float h = Feather / std::max(mx * side * e1y / l1 - my * side * e1x / l1, 0.35f);
        const Vec3 q = m_M.Apply({m_Inner_Path[i].x, m_Inner_Path[i].y, 0});
        // Three vertices a corner, in the order the indices below rely on: the inside of the soft
        // edge, its transparent outside, and the facing point of the hole.
        Add_Vertex({p.x - mx * h, p.y - my * h}, c);
        Add_Vertex({p.x + mx * h, p.y + my * h}, clear);
        Add_Vertex({q.x, q.y}, c);
    }
    // Four triangles for each step round the outline: two for the soft edge and two for the band
    // between it and the hole.
    for (int i = 0; i < n; ++i) {
        const std::uint32_t in0 = base + 3 * i, out0 = in0 + 1, hole0 = in0 + 2;
        const std::uint32_t in1 = base + 3 * ((i + 1) % n), out1 = in1 + 1, hole1 = in1 + 2;
        m_Indices.insert(m_Indices.end(),
                         {in0, out0, out1, in0, out1, in1, hole0, in0, in1, hole0, in1, hole1});
    }
}

// Replaces each corner by an arc that touches both its sides, then fills the result like any local
// path.
void Canvas::Fill_Rounded_Polygon(const Point* pts, int n, float radius, Color top, Color bottom) {
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(n) * 8);
    for (int i = 0; i < n; ++i) {
        Point prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
        float ax = prev.x - p.x, ay = prev.y - p.y, bx = next.x - p.x, by = next.y - p.y;
        float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la < 1e-6f || lb < 1e-6f) continue;
        ax /= la;
        ay /= la;
        bx /= lb;
        by /= lb;
        float half = std::acos(std::clamp(ax * bx + ay * by, -1.0f, 1.0f)) * 0.5f; // half the corner angle
        // The arc touches the sides at radius / tan(half) from the corner. In a square of side 10
        // a radius of 3 cuts 3 off each side. A radius of 8 would cut 8, is held to half the side,
        // 5, and the radius recomputed from that is 5 too. Without the limit the arcs of
        // neighbouring corners would overlap.
        float cut = radius / std::tan(std::max(half, 0.01f));
        cut = std::min(cut, std::min(la, lb) * 0.5f);
        float r = cut * std::tan(half);
        Point s{p.x + ax * cut, p.y + ay * cut}, e{p.x + bx * cut, p.y + by * cut};
        float mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
        // A corner on a straight line has no bisector to put the centre on, and an arc of less
        // than half a pixel would not show; both keep their plain point.
        if (ml < 1e-6f || r * m_Pixel_Scale < 0.5f) {
            out.push_back(p);
            continue;
        }
        float dist = r / std::sin(std::max(half, 0.01f));
        Point c{p.x + mx / ml * dist, p.y + my / ml * dist};
        float a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
        // The difference is brought to within half a turn so that the arc goes the short way
        // round: from 170 to -100 degrees is -270, which becomes 90.
        float sweep = a1 - a0;
        while (sweep > Pi)
            sweep -= 2 * Pi;
        while (sweep < -Pi)
            sweep += 2 * Pi;
        int segs = std::max(2, Segments_For(r * m_Pixel_Scale, std::fabs(sweep)));
        for (int k = 0; k <= segs; ++k) {
            float a = a0 + sweep * static_cast<float>(k) / static_cast<float>(segs);
            out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
    }
    m_Path = std::move(out);
    Fill_Local_Path(m_Path, top, bottom);
}

// Draws rings of colour, listed from the outside in, with radii as fractions of rx and ry. A last
// radius of 0 or less stands for a single centre point. No soft rim is added. For radii 1, 0.5, 0
// and n segments there are 2n + 1 vertices, 2n triangles between the circles and n round the
// centre.
void Canvas::Fill_Radial(float cx, float cy, float rx, float ry, const float* radii, const Color* colors,
                         int rings) {
    if (rings < 2) return;
    // All circles share the number of segments of the first one, so that their points pair up; the
    // first radius therefore has to be the largest.
    const int segs = Segments_For(std::max(rx, ry) * radii[0] * m_Pixel_Scale, 2 * Pi);
    const auto base = static_cast<std::uint32_t>(m_Vertices.size());
    const bool centre = radii[rings - 1] <= 0;
    const int circles = centre ? rings - 1 : rings;
    // Holds unit directions here, not an outline, so that sine and cosine are worked out once for
    // all circles.
    m_Path.resize(static_cast<std::size_t>(segs));
    for (int i = 0; i < segs; ++i) {
        const float a = 2 * Pi * static_cast<float>(i) / static_cast<float>(segs);
        m_Path[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
    }
    for (int k = 0; k < circles; ++k)
        for (const Point& d : m_Path) {
            Vec3 q = m_M.Apply({cx + rx * radii[k] * d.x, cy + ry * radii[k] * d.y, 0});
            Add_Vertex({q.x, q.y}, colors[k]);
        }
    const auto n = static_cast<std::uint32_t>(segs);
    for (int k = 0; k + 1 < circles; ++k) {
        const std::uint32_t o = base + static_cast<std::uint32_t>(k) * n, in = o + n;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            m_Indices.insert(m_Indices.end(), {o + i, o + j, in + j, o + i, in + j, in + i});
        }
    }
    if (!centre) return;
    Vec3 q = m_M.Apply({cx, cy, 0});
    const std::uint32_t c = Add_Vertex({q.x, q.y}, colors[rings - 1]);
    const std::uint32_t last = base + static_cast<std::uint32_t>(circles - 1) * n;
    for (std::uint32_t i = 0; i < n; ++i)
        m_Indices.insert(m_Indices.end(), {c, last + i, last + (i + 1) % n});
}

void Canvas::Fill_Star(float cx, float cy, float outer, float inner, int points, float rotation_deg,
                       Color c) {
    // Tips and notches alternate, a tip first; the added 90 degrees put that tip at the top when
    // the rotation is 0. With 5 points the corners are 36 degrees apart.
    m_Path.resize(static_cast<std::size_t>(points) * 2);
    for (int i = 0; i < points * 2; ++i) {
        float a =
            (rotation_deg + 90.0f) * Deg_To_Rad + Pi * static_cast<float>(i) / static_cast<float>(points);
        float r = (i % 2 == 0) ? outer : inner;
        m_Path[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    // Fan from the centre, not the centroid of the outline: a star is star-shaped about its centre.
    m_Px.resize(m_Path.size());
    m_Colors.assign(m_Path.size(), c);
    for (std::size_t i = 0; i < m_Path.size(); ++i) {
        Vec3 q = m_M.Apply({m_Path[i].x, m_Path[i].y, 0});
        m_Px[i] = {q.x, q.y};
    }
    Vec3 cq = m_M.Apply({cx, cy, 0});
    Fill_Path_Pixels(m_Px, m_Colors, {cq.x, cq.y}, c);
}

// Lays four vertices across the line at each point: transparent, full, full, transparent. A width
// of 4 is solid to 1.5 pixels on either side of the middle and fades out at 2. The ends of an open
// line are cut square at their points, with no cap.
void Canvas::Stroke_Pixels(const std::vector<Point>& px, float width_px, Color c, bool closed) {
    const int n = static_cast<int>(px.size());
    if (n < 2) return;
    float half = std::max(width_px * 0.5f - Feather, 0.0f);
    Color core = c;
    if (width_px < 2 * Feather) core.a *= width_px / (2 * Feather); // thinner than a pixel: fainter
    Color edge = c;
    edge.a = 0;
    std::uint32_t base = static_cast<std::uint32_t>(m_Vertices.size());
    for (int i = 0; i < n; ++i) {
        bool has_prev = closed || i > 0, has_next = closed || i < n - 1;
        const Point& p = px[i];
        const Point& prev = px[(i + n - 1) % n];
        const Point& next = px[(i + 1) % n];
        float nx = 0, ny = 0;
        // An edge of no length adds nothing, so a repeated point takes its direction from its
        // other neighbour.
        auto add_normal = [&](const Point& a, const Point& b) {
            float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
            if (l > 1e-6f) {
                nx += -dy / l;
                ny += dx / l;
            }
        };
        if (has_prev) add_normal(prev, p);
        if (has_next) add_normal(p, next);
        float l = std::hypot(nx, ny);
        // Neither neighbour gave a direction, or the line turns straight back on itself: any unit
        // normal will do, as long as nothing is divided by 0.
        if (l < 1e-6f) {
            nx = 0;
            ny = 1;
        } else {
            nx /= l;
            ny /= l;
        }
        float scale = 1.0f;
        // At a bend the vertices move out along the averaged normal, by 1 / 0.707 = 1.41 at a
        // right angle, to keep the line's width. The floor of 0.4 limits this to 2.5 times. The
        // ends of an open line have one edge and need no correction.
        if (has_prev && has_next) { // miter length
            float dx = p.x - prev.x, dy = p.y - prev.y, dl = std::hypot(dx, dy);
            if (dl > 1e-6f) scale = 1.0f / std::max(std::fabs((-dy / dl) * nx + (dx / dl) * ny), 0.4f);
        }
        float a = (half + Feather) * scale, b = half * scale;
        Add_Vertex({p.x + nx * a, p.y + ny * a}, edge);
        Add_Vertex({p.x + nx * b, p.y + ny * b}, core);
        Add_Vertex({p.x - nx * b, p.y - ny * b}, core);
        Add_Vertex({p.x - nx * a, p.y - ny * a}, edge);
    }
    // A closed line has one more segment, from the last point back to the first. Each segment is
    // three strips side by side: soft, solid, soft.
    int segs = closed ? n : n - 1;
    for (int i = 0; i < segs; ++i) {
        std::uint32_t s = base + 4 * i, t = base + 4 * ((i + 1) % n);
        for (std::uint32_t k = 0; k < 3; ++k)
            m_Indices.insert(m_Indices.end(), {s + k, s + k + 1, t + k + 1, s + k, t + k + 1, t + k});
    }
}

// The width is in local units like the points and is scaled to pixels by the mean scale, so a
// transform that stretches one way still gives a line of even width.
void Canvas::Stroke(const Point* pts, int n, float width, Color c, bool closed) {
    m_Px.resize(n);
    for (int i = 0; i < n; ++i) {
        Vec3 q = m_M.Apply({pts[i].x, pts[i].y, 0});
        m_Px[i] = {q.x, q.y};
    }
    Stroke_Pixels(m_Px, width * m_Pixel_Scale, c, closed);
}

void Canvas::Stroke_Arc(float cx, float cy, float r, float from_deg, float to_deg, float width, Color c) {
    float sweep = (to_deg - from_deg) * Deg_To_Rad;
    // A full turn would end on its first point again. It is drawn as a closed line with that point
    // left out, which joins the ends by a proper bend instead of two square cuts.
    bool closed = std::fabs(std::fabs(to_deg - from_deg) - 360.0f) < 1e-3f;
    int segs = Segments_For(r * m_Pixel_Scale, std::fabs(sweep));
    int count = closed ? segs : segs + 1;
    m_Px.resize(count);
    for (int i = 0; i < count; ++i) {
        float a = from_deg * Deg_To_Rad + sweep * static_cast<float>(i) / static_cast<float>(segs);
        Vec3 q = m_M.Apply({cx + r * std::cos(a), cy + r * std::sin(a), 0});
        m_Px[i] = {q.x, q.y};
    }
    Stroke_Pixels(m_Px, width * m_Pixel_Scale, c, closed);
}

// Null when the key has not been recorded or its mesh was dropped. The pointer must not be kept
// across Begin, which may erase the mesh.
const Mesh* Canvas::Find_Mesh(const Mesh_Key& key) {
    auto it = m_Meshes.find(key);
    return it == m_Meshes.end() ? nullptr : &it->second;
}

// From here to End_Recording, shapes are still appended to the frame's arrays, but around an
// origin in the middle of the piece and at kx by ky pixels a unit. There is one set of saved
// values, shared with baking, so the two cannot be nested. Set_Transform or Begin_Item must not be
// called in between: the first would put the world transform back, the second would start a range
// that is then cut off.
void Canvas::Begin_Recording(float kx, float ky) {
    if (!m_Open) Begin_Item(0);
    m_Saved_M = m_M;
    m_Saved_Scale = m_Pixel_Scale;
    m_Saved_Alpha = m_Alpha;
    m_M = Transform2D{kx, 0, 0, -ky, 0, 0, 0}; // y down as on the target
    m_Pixel_Scale = std::sqrt(kx * ky);
    // Draw_Mesh multiplies by the canvas alpha when the mesh is drawn; recorded with it, the mesh
    // would get it twice.
    m_Alpha = 1;
    m_Record_Vertices = m_Vertices.size();
    m_Record_Indices = m_Indices.size();
}

// Moves what was recorded into the mesh and takes it out of the frame, so nothing shows until
// Draw_Mesh is called. Recording a key again overwrites its mesh.
const Mesh& Canvas::End_Recording(const Mesh_Key& key, float w_px, float h_px) {
    Mesh& mesh = m_Meshes[key];
    // Takes off the old vertices of a key recorded before, so that the count stays the sum over
    // all meshes that Begin compares with its budget.
    m_Mesh_Corners -= mesh.vertices.size();
    mesh.vertices.clear();
    mesh.indices.clear();
    // Positions are stored as fractions of the box, with y up again: at 2 pixels a unit and a box
    // of 100 pixels, x = 25 was recorded at 50 and becomes 0.5. The sizes must not be 0. Texture
    // coordinates are not kept, so a mesh can hold flat colour only.
    const float kx = 1.0f / w_px, ky = -1.0f / h_px;
    for (std::size_t i = m_Record_Vertices; i < m_Vertices.size(); ++i) {
        const Vertex& v = m_Vertices[i];
        mesh.vertices.push_back({v.x * kx, v.y * ky, v.r, v.g, v.b, v.a});
    }
    const auto first = static_cast<std::uint32_t>(m_Record_Vertices);
    // Made to count from the mesh's own first vertex, so that Draw_Mesh can add whatever base it
    // finds.
    for (std::size_t i = m_Record_Indices; i < m_Indices.size(); ++i)
        mesh.indices.push_back(m_Indices[i] - first);
    m_Mesh_Corners += mesh.vertices.size();
    m_Vertices.resize(m_Record_Vertices);
    m_Indices.resize(m_Record_Indices);
    m_M = m_Saved_M;
    m_Pixel_Scale = m_Saved_Scale;
    m_Alpha = m_Saved_Alpha;
    return mesh;
}

// Copies a recorded mesh into the frame, stretched to w by h. Its soft edges stretch along with
// it, so they are a pixel wide only at about the size it was recorded for.
void Canvas::Draw_Mesh(const Mesh& mesh, float w, float h, Color tint) {
    if (!m_Open) Begin_Item(0);
    // Tells Begin that the mesh is in use, which keeps it through the next clean-up.
    mesh.used = m_Frame;
    // The box scale folded into the transform: one multiply-add pair per coordinate.
    const float a = m_M.a * w, b = m_M.b * w, c = m_M.c * h, d = m_M.d * h, tx = m_M.tx, ty = m_M.ty;
    // Colours times the tint in 1/256 steps (a factor of 256 leaves a byte as it is).
    auto factor = [](float f) {
        // The tint can darken but not brighten. A factor of 1 becomes 256, and 255 * 256 >> 8 is
        // 255 again; 0.5 becomes 128 and turns 200 into 100.
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        return static_cast<std::uint32_t>(f * 256.0f + 0.5f);
    };
    const std::uint32_t fr = factor(tint.r), fg = factor(tint.g), fb = factor(tint.b),
                        fa = factor(tint.a * m_Alpha);
    const float u = m_White_U, v = m_White_V;
    const auto base = static_cast<std::uint32_t>(m_Vertices.size());
    m_Vertices.resize(m_Vertices.size() + mesh.vertices.size());
    // Taken after the resize, which may move the array.
    Vertex* out = m_Vertices.data() + base;
    for (const Mesh::Corner& k : mesh.vertices) {
        *out++ = {a * k.x + c * k.y + tx,
                  b * k.x + d * k.y + ty,
                  static_cast<std::uint8_t>((k.r * fr) >> 8),
                  static_cast<std::uint8_t>((k.g * fg) >> 8),
                  static_cast<std::uint8_t>((k.b * fb) >> 8),
                  static_cast<std::uint8_t>((k.a * fa) >> 8),
                  u,
                  v};
    }
    const std::size_t first = m_Indices.size();
    m_Indices.resize(first + mesh.indices.size());
    std::uint32_t* idx = m_Indices.data() + first;
    for (std::uint32_t i : mesh.indices)
        *idx++ = i + base;
}

// The stale regions are dropped here, at the first look-up after the atlas was cleared. Pointers
// returned before that are invalid afterwards, so they should not be kept from frame to frame.
const Baked* Canvas::Find_Baked(const Mesh_Key& key) {
    if (!m_Atlas) return nullptr;
    if (m_Baked_Generation != m_Atlas->Generation()) { // the atlas was cleared: every region is gone
        m_Baked.clear();
        m_Baked_Generation = m_Atlas->Generation();
    }
    auto it = m_Baked.find(key);
    return it == m_Baked.end() ? nullptr : &it->second;
}

// Like Begin_Recording, but one unit is one pixel and the origin is the middle of a bitmap with a
// margin all round. For a width of 20 and a margin of 2 the bitmap is 24 wide, the middle is at
// 12, and x from -10 to 10 lands on 2 to 22. The margin leaves room for soft edges.
void Canvas::Begin_Bake(int w_px, int h_px, int margin_px) {
    if (!m_Open) Begin_Item(0);
    m_Saved_M = m_M;
    m_Saved_Scale = m_Pixel_Scale;
    m_Saved_Alpha = m_Alpha;
    const float cx = static_cast<float>(w_px) * 0.5f + static_cast<float>(margin_px);
    const float cy = static_cast<float>(h_px) * 0.5f + static_cast<float>(margin_px);
    m_M = Transform2D{1, 0, 0, -1, cx, cy, 0}; // y down as in the bitmap
    m_Pixel_Scale = 1;
    m_Alpha = 1;
    m_Record_Vertices = m_Vertices.size();
    m_Record_Indices = m_Indices.size();
}

namespace {
// One raster for each thread, kept between bakes so that its buffers can serve again.
Raster& Bake_Raster() {
    thread_local Raster raster;
    return raster;
}
void Release_Bake_Buffers() {
    Bake_Raster() = Raster();
}
} // namespace

// Rasterises what was drawn since Begin_Bake, packs it into the atlas and takes the shapes out of
// the frame again. The sizes and margin must be those given to Begin_Bake, and an atlas must be
// set. When the page has no room the result is null and nothing is remembered, so the piece can be
// tried again later.
const Baked* Canvas::End_Bake(const Mesh_Key& key, int w_px, int h_px, int margin_px) {
    const int bw = w_px + 2 * margin_px, bh = h_px + 2 * margin_px;
    const Baked* out = nullptr;
    if (Find_Baked(key) == nullptr) {
        Raster& raster = Bake_Raster();
        // All the vertices are passed, but only the recorded indices: those count from the start
        // of the frame's array, not from the recording.
        raster.Bake(m_Vertices.data(), m_Indices.data() + m_Record_Indices,
                    m_Indices.size() - m_Record_Indices, bw, bh);
        // Trimmed to the painted pixels and one more all round (the colours bled into it, for the
        // filtering of the edge), so that no texel of the quad is drawn for nothing.
        const std::vector<std::uint8_t>& px = raster.Pixels();
        // Starts inside out, so that the first painted pixel sets all four bounds. If a bitmap 24
        // wide has none, the widening below gives 23 and 1, which the test recognises as empty.
        int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (px[(static_cast<std::size_t>(y) * bw + x) * 4 + 3] != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        // Pixels painted from 5 to 9 give a start of 4 and an end of 11, so one bare pixel is kept
        // on either side, unless the bitmap ends there.
        x0 = std::max(x0 - 1, 0);
        y0 = std::max(y0 - 1, 0);
        x1 = std::min(x1 + 2, bw); // end exclusive
        y1 = std::min(y1 + 2, bh);
        Atlas::Region region;
        if (x1 <= x0 || y1 <= y0) {
            // Nothing painted: an empty quad.
            out = &(m_Baked[key] = Baked{0, 0, 0, 0, 0, 0, 0, 0, m_Atlas->Generation()});
        } else if (m_Atlas->Allocate(x1 - x0, y1 - y0, region)) {
            // Starts at the first pixel of the trimmed part but steps by whole rows of the
            // untrimmed bitmap.
            m_Atlas->Put_Rgba(region, px.data() + (static_cast<std::size_t>(y0) * bw + x0) * 4, bw * 4);
            const float inv = 1.0f / static_cast<float>(m_Atlas->Size());
            const float fw = static_cast<float>(w_px), fh = static_cast<float>(h_px),
                        m = static_cast<float>(margin_px);
            // First the region's edges on the page, then the quad's edges as fractions of the box
            // without its margin. With a width of 20, a margin of 2 and pixels from 1 to 23, left
            // is (1 - 2) / 20 - 0.5 = -0.55 and right is 0.55: the quad reaches a little beyond
            // the box, as the soft edge does. Rows run down and the box's y runs up, so the last
            // row gives the bottom.
            Baked b{static_cast<float>(region.x) * inv,
                    static_cast<float>(region.y) * inv,
                    static_cast<float>(region.x + region.w) * inv,
                    static_cast<float>(region.y + region.h) * inv,
                    (static_cast<float>(x0) - m) / fw - 0.5f,
                    (static_cast<float>(x1) - m) / fw - 0.5f,
                    0.5f - (static_cast<float>(y1) - m) / fh,
                    0.5f - (static_cast<float>(y0) - m) / fh,
                    m_Atlas->Generation()};
            out = &(m_Baked[key] = b);
        } else {
            m_Atlas->Request_Clear();
        }
    }
    // The bitmap of a large piece is not kept for the next bake, which is small far more often (a few
    // hundred kilobytes would stay for nothing).
    if (static_cast<std::size_t>(bw) * bh > 128 * 128) Release_Bake_Buffers();
    // Cuts the recorded shapes off whether or not the bake succeeded; left in, they would be drawn
    // with the item at the bitmap's coordinates.
    m_Vertices.resize(m_Record_Vertices);
    m_Indices.resize(m_Record_Indices);
    m_M = m_Saved_M;
    m_Pixel_Scale = m_Saved_Scale;
    m_Alpha = m_Saved_Alpha;
    return out;
}

// The texels taken by baked art, worked back from the texture coordinates. They are rounded
// because a difference times the page's size can come out just below a whole number. Entries from
// before a clear still count until Find_Baked drops them.
std::size_t Canvas::Baked_Area() const {
    if (!m_Atlas) return 0;
    const float size = static_cast<float>(m_Atlas->Size());
    std::size_t area = 0;
    for (const auto& [key, b] : m_Baked)
        area +=
            static_cast<std::size_t>(std::lround((b.u1 - b.u0) * size) * std::lround((b.v1 - b.v0) * size));
    return area;
}

void Canvas::Draw_Baked(const Baked& art, float w, float h, Color tint) {
    // The empty quad that End_Bake stores for a piece with nothing painted has all coordinates 0
    // and ends here.
    if (art.u1 <= art.u0) return;
    Textured_Quad(art.left * w, art.top * h, art.right * w, art.bottom * h, art.u0, art.v0, art.u1, art.v1,
                  tint);
}

// The first corner gets the first texture coordinates and the opposite corner the second.
// Draw_Baked passes the top as y0 along with the upper v, which keeps the art upright although y
// runs up in local coordinates.
void Canvas::Textured_Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                           Color c) {
    Mark_Textured();
    Vec3 p0 = m_M.Apply({x0, y0, 0}), p1 = m_M.Apply({x1, y0, 0}), p2 = m_M.Apply({x1, y1, 0}),
         p3 = m_M.Apply({x0, y1, 0});
    std::uint32_t a = Add_Vertex({p0.x, p0.y}, c, u0, v0);
    Add_Vertex({p1.x, p1.y}, c, u1, v0);
    Add_Vertex({p2.x, p2.y}, c, u1, v1);
    Add_Vertex({p3.x, p3.y}, c, u0, v1);
    m_Indices.insert(m_Indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
}

// As Textured_Quad, but the corners are already in target pixels and skip the current transform.
// The canvas alpha still applies, through Add_Vertex.
void Canvas::Pixel_Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                        Color c) {
    Mark_Textured();
    std::uint32_t a = Add_Vertex({x0, y0}, c, u0, v0);
    Add_Vertex({x1, y0}, c, u1, v0);
    Add_Vertex({x1, y1}, c, u1, v1);
    Add_Vertex({x0, y1}, c, u0, v1);
    m_Indices.insert(m_Indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
}

} // namespace host
