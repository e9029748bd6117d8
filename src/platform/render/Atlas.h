#pragma once
// The one texture page that all drawing samples: a block of white texels for the flat-coloured vector art,
// the glyphs of the fonts (white, their coverage in alpha) and the baked art (vector art rasterised once at
// the size it is shown, in colour with straight alpha), packed on shelves as they are first needed. Keeping
// everything on one page lets the backend submit a whole frame in a single batch. Backends sample it
// multiplied by the vertex colour.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class Atlas {
public:
    explicit Atlas(int size = 1024);

    int Size() const { return m_Size; }
    // RGBA, 8 bits a channel, row by row from the top; colour is white, alpha is the coverage.
    const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
    // Grows whenever the pixels change, so a backend knows when to upload the page again.
    std::uint64_t Version() const { return m_Version; }

    // The texture coordinate of a white texel, for flat colour.
    float White_U() const { return m_White_UV; }
    float White_V() const { return m_White_UV; }

    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // Room for a w × h coverage bitmap (with a free border around it); false when the page is full.
    bool Allocate(int w, int h, Region& out);
    // Copies an 8-bit coverage bitmap into a region.
    void Put(const Region& r, const std::uint8_t* coverage, int stride);
    // Copies RGBA pixels (straight alpha, `stride` bytes a row) into a region.
    void Put_Rgba(const Region& r, const std::uint8_t* rgba, int stride);
    // A page that ran full mid-frame asks to be cleared at the start of the next one (Font_Library's
    // Begin_Frame does it), so that nothing drawn in the frame loses its texels.
    void Request_Clear() { m_Clear_Requested = true; }
    bool Clear_Requested() const { return m_Clear_Requested; }
    // The texels changed since the last Take_Dirty (empty when none), for a backend that uploads only
    // what changed.
    Region Take_Dirty();
    // The same as the rectangles that changed, one for each piece put in (overlapping where pieces did),
    // or their bounding rectangle when there were more than Max_Dirty_Regions; empty when none. For a
    // backend to which the rows between two pieces far apart on the page would cost as much as the pieces.
    static constexpr std::size_t Max_Dirty_Regions = 16;
    void Take_Dirty(std::vector<Region>& out);
    // Forgets every glyph (keeps the white block). Callers that cached regions must drop them.
    void Clear();
    // Bumped by Clear, so caches can tell their regions went stale.
    std::uint64_t Generation() const { return m_Generation; }

private:
    int m_Size;
    std::vector<std::uint8_t> m_Pixels;
    std::uint64_t m_Version = 1;
    std::uint64_t m_Generation = 0;
    float m_White_UV;
    // Shelves of rows, each filled from the left; a region goes on the lowest shelf it fits without
    // wasting more than a quarter of the shelf's height, else on a new shelf below the last, else (the
    // page's height taken) on the lowest shelf with room.
    struct Shelf {
        int y, h, x;
    };
    std::vector<Shelf> m_Shelves;
    int m_Shelves_End = 0; // the first row below every shelf
    bool m_Clear_Requested = false;
    int m_Dirty_X0, m_Dirty_Y0, m_Dirty_X1, m_Dirty_Y1; // end exclusive; empty when x0 >= x1
    std::vector<Region> m_Dirty;                        // within the bounds above; at most Max_Dirty_Regions
    void Mark_Dirty(int x0, int y0, int x1, int y1);
};

} // namespace host
