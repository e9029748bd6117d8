#pragma once
// Drawing a frame's draw list with WebGL 1: the same triangles the desktop submits (positions in pixels
// of the target, a colour and a texture coordinate per corner), one draw call per run of batches on the
// same texture page. Page 0 is the shared atlas, which lives in the submitter's texture alone (the
// submitter is its device: each piece goes up as it is written); other pages come from the page source
// and go up whole in each new version.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/backend/web/Web_Ranges.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Png.h"
#include "platform/ui/Ui_Camera.h"

namespace host {
namespace web {

// A texture page other than the atlas: RGBA rows from the top; a new version is uploaded again.
struct Texture_Page {
    int width = 0, height = 0;
    const std::uint8_t* rgba = nullptr;
    std::uint64_t version = 0;
};

class Gl_Submitter : public Atlas::Device {
public:
    // Needs the page's WebGL context current. Throws with a sentence when the shaders do not build.
    Gl_Submitter();
    ~Gl_Submitter() override;
    Gl_Submitter(const Gl_Submitter&) = delete;
    Gl_Submitter& operator=(const Gl_Submitter&) = delete;

    // The pages other than the atlas: false for a page that does not exist (its batch is skipped).
    std::function<bool(int id, Texture_Page& page)> pages;

    // Holds `atlas`' page from now on (done by Submit too; before the first frame, the pieces baked in it
    // go up as they are made).
    void Attach(Atlas& atlas);
    // Clears the whole target of the view to the clear colour and draws the list over it.
    void Submit(const Canvas& canvas, Atlas& atlas, const Screen_View& view);
    int Last_Batches() const { return m_Batches; } // the draw calls of the last frame

    // The target's pixels as RGB rows from the top; read right after Submit, in the same frame.
    Image Read_Pixels(int width, int height) const;

private:
    struct Page {
        unsigned texture = 0;
        std::uint64_t version = 0;
    };
    unsigned Bind_Page(int id);
    // Atlas::Device.
    void New_Page(int size) override;
    void Write(const Atlas::Region& r, const std::uint8_t* rgba, int stride) override;

    unsigned m_Program = 0, m_Vertices = 0, m_Indices = 0;
    int m_Pos = -1, m_Color = -1, m_Uv = -1, m_Target = -1;
    bool m_Wide_Indices = false; // OES_element_index_uint: 32-bit indices
    std::unordered_map<int, Page> m_Pages;
    std::vector<std::uint16_t> m_Narrow; // indices as 16 bits where the extension is missing
    std::vector<Draw_Range> m_Ranges;
    Atlas* m_Atlas = nullptr;
    unsigned m_Atlas_Texture = 0;
    int m_Batches = 0;
};

} // namespace web
} // namespace host
