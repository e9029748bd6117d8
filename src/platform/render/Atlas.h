#pragma once
// The one texture page that all drawing samples: a block of white texels for the flat-coloured vector art
// and the glyphs of the fonts, packed on shelves as they are first needed. Keeping everything on one page
// lets the backend submit a whole frame in a single batch.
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
    int m_Shelf_X = 0, m_Shelf_Y = 0, m_Shelf_H = 0;
};

} // namespace host
