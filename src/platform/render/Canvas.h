#pragma once
// The Canvas collects a frame's drawing as triangles with colours and texture coordinates. Drawing
// components add items through it; each item has a drawing order, and items of equal order keep the
// order in which the scene produced them. Finish() sorts the items and cuts the result into batches,
// one per run of items that sample the same texture (runs of flat-coloured shapes apart, marked as not
// sampling it), which is what a backend submits.
//
// Shapes are given in the current local space (Set_Transform) and turned into pixels at once, so that
// their edges can be softened by exactly one pixel: every filled shape gets a thin outer ring that fades
// to transparent, which keeps vector art smooth at any window size without multisampling.
//
// Shapes that are drawn again and again (a board of cells, a shower of sparks) are recorded once as a
// mesh and replayed under any transform: Record_Mesh keeps what a drawing adds, in a unit box, under a key
// that names the drawing and the pixel size it was tessellated for; Draw_Mesh stretches it to the size
// wanted and multiplies its colours. Meshes not used in the last frame are dropped when they grow many.
//
// Art shown at a stable size is baked instead: Bake_Art rasterises what a drawing adds, once, into a
// region of the atlas at the pixel size it is shown (a little larger, never smaller), and Draw_Baked
// shows that region as one textured quad under any transform, so that a moving, turning or fading
// piece costs two triangles.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/Math.h"

namespace host {

class Atlas;

struct Point {
    float x = 0, y = 0;
};

// Laid out as SDL_Vertex: position, colour, texture coordinate.
struct Vertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};

struct Batch {
    int texture = 0; // 0 is the shared atlas
    // Whether any triangle samples the texture: a batch of flat-coloured shapes (every vertex on the
    // atlas' white texel) draws the same with the atlas bound or with no texture, and without one a
    // device does less work.
    bool sampled = true;
    std::uint32_t first = 0, count = 0; // a range of Canvas::Indices()
};

// A recorded drawing: positions in a unit box (the drawing's box is [-0.5, 0.5] on both axes), colours
// as drawn, indices from 0.
struct Mesh {
    struct Corner {
        float x, y;
        std::uint8_t r, g, b, a;
    };
    std::vector<Corner> vertices;
    std::vector<std::uint32_t> indices;
    mutable std::uint64_t used = 0; // the frame that last drew it
};

// What a mesh was recorded from: a drawing, the pixel size of its box and the pixels per unit along x and
// y (in steps of the drawing's choosing), and a packed colour where the colours of the drawing depend on
// it in other ways than by a product.
// A piece of art baked into the atlas: its texture rectangle, and the part of the drawing's box it covers
// (the box is [-0.5, 0.5] on both axes, y up; the bitmap is trimmed to what the drawing painted, so
// it may reach beyond the box where a shadow does, and fall short of it where the corners are empty).
struct Baked {
    float u0, v0, u1, v1;
    float left, right, bottom, top;
    std::uint64_t generation; // the atlas' generation it was baked in
};

struct Mesh_Key {
    const void* drawing;
    std::int32_t w, h, scale_x, scale_y;
    std::uint32_t color;
    bool operator==(const Mesh_Key&) const = default;
};

class Canvas {
public:
    // A new frame for a target of width × height pixels; world_to_pixels maps world units to pixels
    // (y down, origin at the top-left, as the backend's target has it).
    void Begin(int width, int height, const Transform2D& world_to_pixels, Atlas* atlas);
    // Sorts the items and builds the batches.
    void Finish();

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Items: every drawing component starts one; it ends when the next starts.
    void Begin_Item(int order, int texture = 0);
    // Local space of the shapes that follow, and an opacity that multiplies their colours.
    void Set_Transform(const Transform2D& local_to_world);
    void Set_Alpha(float alpha) { m_Alpha = alpha; }
    float Alpha() const { return m_Alpha; }
    // Pixels per local unit along x and y of the current transform.
    float Pixel_Scale() const { return m_Pixel_Scale; }
    const Transform2D& Pixel_Transform() const { return m_M; }

    // Filled shapes. `top` and `bottom` colour a vertical gradient over the shape's local height.
    void Fill_Polygon(const Point* pts, int n, Color top, Color bottom);
    void Fill_Polygon(const Point* pts, int n, Color c) { Fill_Polygon(pts, n, c, c); }
    void Fill_Ellipse(float cx, float cy, float rx, float ry, Color top, Color bottom);
    void Fill_Ellipse(float cx, float cy, float rx, float ry, Color c) { Fill_Ellipse(cx, cy, rx, ry, c, c); }
    void Fill_Rounded_Rect(float cx, float cy, float w, float h, float radius, Color top, Color bottom);
    void Fill_Rounded_Rect(float cx, float cy, float w, float h, float radius, Color c) {
        Fill_Rounded_Rect(cx, cy, w, h, radius, c, c);
    }
    // A rounded rectangle less the rounded rectangle `inner` (cx, cy, w, h, radius) that lies inside it: the
    // rim of a shadow where the shape that casts it does not cover it. The outer edge is soft as every
    // filled shape's; the inner one is sharp and a pixel inside `inner`, under that shape's soft edge.
    struct Rounded_Box {
        float cx, cy, w, h, radius;
    };
    void Fill_Rounded_Rim(const Rounded_Box& outer, const Rounded_Box& inner, Color c);
    // A polygon whose corners are rounded with `radius` (a rounded triangle, a rounded diamond).
    void Fill_Rounded_Polygon(const Point* pts, int n, float radius, Color top, Color bottom);
    // A star of `points` tips between radius `outer` and `inner`.
    void Fill_Star(float cx, float cy, float outer, float inner, int points, float rotation_deg, Color c);

    // A soft ellipse in one layer: `rings` rings from the rim inwards, ring k at the fraction `radii[k]`
    // of the radii with the colour `colors[k]` (colours blend linearly between rings; radii decrease,
    // the last may be 0 for the centre). No soft edge is added: the outer ring is usually transparent.
    void Fill_Radial(float cx, float cy, float rx, float ry, const float* radii, const Color* colors,
                     int rings);

    // The backdrop: the area the backend draws in, cleared to `c` at the start of the frame rather than
    // filled with triangles. Only an opaque backdrop can be a clear (its colour times the canvas'
    // opacity): it hides whatever is drawn before it, and the items sorted before its own are left out of
    // the result. False, and nothing done, for a translucent one (a screen that fades), which the caller
    // draws as a shape.
    bool Clear_To(Color c);
    // The colour of the last opaque backdrop of the result, and whether it has one (else the backend's
    // bars fill the whole target).
    bool Has_Clear() const { return m_Has_Clear; }
    // Its red, green and blue as bytes, rounded as a vertex's colours are.
    void Clear_Rgb(std::uint8_t rgb[3]) const;

    // Lines `width` local units wide.
    void Stroke(const Point* pts, int n, float width, Color c, bool closed);
    void Stroke_Arc(float cx, float cy, float r, float from_deg, float to_deg, float width, Color c);
    void Ring(float cx, float cy, float r, float width, Color c) { Stroke_Arc(cx, cy, r, 0, 360, width, c); }

    // A textured rectangle from (x0, y0) to (x1, y1) in local units, sampling (u0, v0)-(u1, v1).
    void Textured_Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                       Color c);
    // The same in pixels of the target, untransformed (glyphs placed on whole pixels).
    void Pixel_Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c);

    // Whether drawings may be recorded and replayed (off: every drawing is tessellated anew, which the
    // tests compare with).
    bool reuse_meshes = true;
    // Whether art shown at a stable size is baked into the atlas (with reuse_meshes).
    bool bake_art = true;
    // The mesh recorded under `key`, or null.
    const Mesh* Find_Mesh(const Mesh_Key& key);
    // Runs `draw` in an upright space of kx × ky pixels per unit, and keeps what it adds as the mesh of a
    // box of w_px × h_px pixels under `key`; nothing of it stays in the frame.
    template <class F>
    const Mesh& Record_Mesh(const Mesh_Key& key, float w_px, float h_px, float kx, float ky, F&& draw) {
        Begin_Recording(kx, ky);
        draw();
        return End_Recording(key, w_px, h_px);
    }
    // Adds a mesh stretched to a w × h box of the current local space, its colours multiplied by `tint`
    // and by the canvas' opacity.
    void Draw_Mesh(const Mesh& mesh, float w, float h, Color tint);
    std::size_t Mesh_Count() const { return m_Meshes.size(); }

    // The art baked under `key` (still in the atlas), or null.
    const Baked* Find_Baked(const Mesh_Key& key);
    // Runs `draw` in an upright space of pixels (y up, the origin at the centre of a w_px × h_px box) and
    // keeps what it adds as a bitmap of the box and `margin_px` pixels all round, in the atlas, under
    // `key`; nothing of it stays in the frame. Null when the canvas has no atlas or the atlas is full (it
    // is then cleared at the next frame, and the caller draws the art as shapes meanwhile).
    template <class F>
    const Baked* Bake_Art(const Mesh_Key& key, int w_px, int h_px, int margin_px, F&& draw) {
        if (!m_Atlas) return nullptr;
        Begin_Bake(w_px, h_px, margin_px);
        draw();
        return End_Bake(key, w_px, h_px, margin_px);
    }
    // Adds baked art stretched to a w × h box of the current local space, its colours multiplied by
    // `tint` and by the canvas' opacity.
    void Draw_Baked(const Baked& art, float w, float h, Color tint);
    std::size_t Baked_Count() const { return m_Baked.size(); }
    std::size_t Baked_Area() const; // texels of the baked art

    // The result of Finish().
    const std::vector<Vertex>& Vertices() const { return m_Vertices; }
    const std::vector<std::uint32_t>& Indices() const { return m_Sorted; }
    const std::vector<Batch>& Batches() const { return m_Batches; }
    std::size_t Item_Count() const { return m_Items.size(); }
    std::size_t Triangle_Count() const { return m_Sorted.size() / 3; }
    // A hash of the result (vertices, triangles, batches, the clear): frames with equal digests show the
    // same pixels, given the same atlas.
    std::uint64_t Digest() const;
    // A hash of the part of the result drawn at `order` and above (the vertices its triangles use, not
    // where they lie in the list): equal while only what is drawn under that order changes.
    std::uint64_t Digest_From(int order) const;
    // The pixels the triangles of the result ask a device to fill, each clipped to the target: the
    // frame's overdraw is this over Width() × Height() (a clear of the target is not counted).
    double Fill_Pixels() const;

    // Shared scratch for building outlines (kept to avoid allocations per shape).
    std::vector<Point>& Scratch() { return m_Path; }

private:
    struct Item {
        int order;
        std::uint32_t seq;
        int texture;
        std::uint32_t first, end; // range of m_Indices
        bool textured;            // a quad sampled the texture (else only the atlas' white texel)
        bool clears = false;      // an opaque backdrop (Clear_To): what is sorted before it is hidden
        Color clear{};
    };
    std::uint32_t Add_Vertex(Point p, Color c, float u, float v);
    std::uint32_t Add_Vertex(Point p, Color c) { return Add_Vertex(p, c, m_White_U, m_White_V); }
    void Close_Item();
    void Mark_Textured() {
        if (!m_Open) Begin_Item(0);
        m_Items.back().textured = true;
    }
    void Fill_Path_Pixels(std::vector<Point>& px, std::vector<Color>& colors, Point center,
                          Color center_color);
    void Fill_Convex_Strip(const std::vector<Point>& px, std::uint32_t base);
    static bool Is_Convex(const std::vector<Point>& px);
    void Fill_Local_Path(const std::vector<Point>& local, Color top, Color bottom);
    // The outline of a rounded rectangle with `segs` segments a corner (none: as fine as its radius asks).
    void Rounded_Rect_Path(std::vector<Point>& out, const Rounded_Box& box, int segs = 0) const;
    void Stroke_Pixels(const std::vector<Point>& px, float width_px, Color c, bool closed);
    void Begin_Recording(float kx, float ky);
    const Mesh& End_Recording(const Mesh_Key& key, float w_px, float h_px);
    void Begin_Bake(int w_px, int h_px, int margin_px);
    const Baked* End_Bake(const Mesh_Key& key, int w_px, int h_px, int margin_px);

    struct Mesh_Hash {
        std::size_t operator()(const Mesh_Key& k) const {
            std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.drawing);
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.w);
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.h);
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.scale_x);
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.scale_y);
            h = h * 0x9E3779B97F4A7C15ULL ^ k.color;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };

    int m_Width = 0, m_Height = 0;
    Transform2D m_World_To_Pixels;
    Transform2D m_M; // local -> pixels
    float m_Pixel_Scale = 1;
    float m_Alpha = 1;
    float m_White_U = 0, m_White_V = 0;
    std::vector<Vertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::vector<std::uint32_t> m_Sorted;
    std::vector<Item> m_Items;
    std::vector<Batch> m_Batches;
    std::vector<Point> m_Path, m_Px, m_Inner, m_Inner_Path;
    std::vector<Color> m_Colors;
    bool m_Open = false;
    bool m_Has_Clear = false;
    Color m_Clear{};

    std::unordered_map<Mesh_Key, Mesh, Mesh_Hash> m_Meshes;
    Atlas* m_Atlas = nullptr;
    std::unordered_map<Mesh_Key, Baked, Mesh_Hash> m_Baked;
    std::uint64_t m_Baked_Generation = 0; // the atlas generation m_Baked belongs to
    std::size_t m_Mesh_Corners = 0;       // vertices held by all meshes
    std::uint64_t m_Frame = 0;            // counts Begin
    // The state put aside while a mesh is recorded.
    Transform2D m_Saved_M;
    float m_Saved_Scale = 1, m_Saved_Alpha = 1;
    std::size_t m_Record_Vertices = 0, m_Record_Indices = 0;
};

} // namespace host
