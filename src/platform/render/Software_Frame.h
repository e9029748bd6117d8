#pragma once
// Frames drawn without a graphics device: the draw list rasterised by our own code into an RGBA image.
// The screenshots of the command line, the reference screenshots of the tests and the benchmarks use it;
// its pixels depend only on the draw list, never on a driver.
//
// Triangles are filled by the usual rule: a pixel is covered when its centre lies inside, and a centre
// exactly on an edge belongs to the triangle on the edge's top or left side only, so that triangles that
// share an edge never blend a pixel twice (a translucent shape shows no seams). Colours and texture
// coordinates are interpolated linearly; the atlas is sampled between its four nearest texels (bilinear,
// as a graphics device samples it), its colour times the vertex colour; blending is "source over" with
// straight alpha, onto an opaque target. Bake rasterises art into a transparent bitmap instead.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Png.h"
#include "platform/ui/Ui_Camera.h"

namespace host {

class Atlas;
class Engine;
class Node;

// The colour every frame is cleared to, which shows wherever the scene draws nothing.
constexpr std::uint8_t Bar_Color[3] = {10, 11, 22};

class Raster {
public:
    void Resize(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Clears the whole target to the backdrop's colour (Canvas::Clear_To), or the clear colour where the
    // list has no backdrop, and draws the list over it.
    void Draw(const Canvas& canvas, const Atlas& atlas);
    const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; } // RGBA rows from the top
    Image Rgb() const;
    // Rasterises the triangles of `indices` (into `vertices`, flat colour: their texture coordinates
    // are not sampled) into a transparent width × height bitmap, "source over" with straight alpha, and
    // gives every transparent pixel next to a shown one that one's colour, so that a device that filters
    // the bitmap does not darken its soft edges. The result is Pixels().
    void Bake(const Vertex* vertices, const std::uint32_t* indices, std::size_t index_count, int width,
              int height);

private:
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Atlas* atlas);
    void Bleed();
    bool m_Over = false; // Bake: the target is transparent
    int m_Width = 0, m_Height = 0;
    std::vector<std::uint8_t> m_Pixels;
    std::vector<std::uint8_t> m_Bleed_Source; // Bleed's copy of the pixels, kept so a bake allocates nothing
};

class Software_Frame {
public:
    Software_Frame(int width, int height) { m_Raster.Resize(width, height); }
    // Builds the engine's frame and draws it.
    void Render(Engine& engine, Node* overlay = nullptr);
    Image Capture() const { return m_Raster.Rgb(); }
    const Canvas& Last_Canvas() const { return m_Canvas; }
    const Raster& Target() const { return m_Raster; }

private:
    Canvas m_Canvas;
    Raster m_Raster;
};

// The game's icon at size × size pixels: the circle monster on the game's backdrop, drawn from the vector
// art (the desktop window's icon, the page's icons for a phone's home screen).
Raster Render_App_Icon(Engine& engine, int size);

// `frames` frames of 1/60 s, each drawn into a width × height software frame (which also serves the
// engine's screen capture meanwhile), the last one written to `png`. Throws when the file cannot be
// written. `after_frame`, when given, is called with the number of each frame once it is drawn.
void Render_Screenshot(Engine& engine, int frames, const std::filesystem::path& png, int width = 720,
                       int height = 1280, const std::function<void(int)>& after_frame = {});

} // namespace host
