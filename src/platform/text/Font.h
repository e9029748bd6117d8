#pragma once
// The two faces of the game, DejaVu Sans and DejaVu Sans Bold, read with stb_truetype. Layout metrics
// come straight from the font outlines (no hinting), so a layout computed in interface units scales
// exactly to any pixel size; glyph bitmaps are rasterised on first use at the pixel size they are drawn at
// and kept in the shared atlas, which is what keeps text crisp at every window size.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace host {

class Atlas;

class Font_Library {
public:
    // Reads the faces from <asset_root>/fonts/ when they are there, else from the system's DejaVu
    // directory; throws an error that names both places when neither has them.
    Font_Library(Atlas& atlas, const std::filesystem::path& asset_root);
    ~Font_Library();
    Font_Library(const Font_Library&) = delete;
    Font_Library& operator=(const Font_Library&) = delete;

    // Where a face is found; empty when nowhere.
    static std::filesystem::path Find_Face(const std::filesystem::path& asset_root, const std::string& file);

    // Metrics for a font of `size` (the height from the lowest descender to the highest ascender).
    float Ascent(bool bold, float size) const;
    float Descent(bool bold, float size) const; // negative
    float Line_Height(bool bold, float size) const;
    float Advance(bool bold, std::uint32_t codepoint, float size) const;
    float Kerning(bool bold, std::uint32_t left, std::uint32_t right, float size) const;

    struct Glyph {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // bitmap box relative to the pen on the baseline, y down, pixels
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool empty = true; // a space: nothing to draw
    };
    // The glyph rasterised at `pixel_size`; nullptr when the atlas is full this frame (it is cleared at
    // the next Begin_Frame and the glyph comes back then). With an `outline` (in half pixels) the bitmap
    // is the glyph grown by that much all round with a soft edge: what is drawn under the glyph as its
    // outline, in one pass.
    const Glyph* Get(bool bold, std::uint32_t codepoint, int pixel_size, int outline = 0);
    // Start of a frame's drawing: clears the atlas if it filled up during the last one.
    void Begin_Frame();

    // The pixel size at which glyphs for a wanted size are rasterised: exact for small text, in steps of
    // a few percent above, so that a text scaled by a tween does not fill the atlas with near-copies.
    static int Quantize(float pixel_size);

private:
    struct Face;
    const Face& F(bool bold) const { return *m_Faces[bold ? 1 : 0]; }
    Atlas& m_Atlas;
    std::unique_ptr<Face> m_Faces[2];
    std::unordered_map<std::uint64_t, Glyph> m_Cache;
    std::uint64_t m_Generation = 0;
    bool m_Full = false;
};

// Decodes one UTF-8 sequence at text[i], advancing i; U+FFFD for a malformed byte.
std::uint32_t Next_Codepoint(const std::string& text, std::size_t& i);

} // namespace host
