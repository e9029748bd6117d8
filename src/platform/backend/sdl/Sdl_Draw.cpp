#include "platform/backend/sdl/Sdl_Draw.h"

#include <SDL.h>
#include <stdexcept>
#include <string>

#include "platform/render/Atlas.h"

namespace host {

// Submit casts the canvas' vertices instead of converting them, so a layout that drifts from SDL's
// has to stop the build.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "a Vertex is submitted as an SDL_Vertex");
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord),
              "a Vertex is submitted as an SDL_Vertex");

Sdl_Submitter::~Sdl_Submitter() {
    if (m_Atlas) m_Atlas->Attach(nullptr);
    if (m_Texture) SDL_DestroyTexture(m_Texture);
}

void Sdl_Submitter::Attach(Atlas& atlas) {
    if (m_Atlas == &atlas) return;
    if (m_Atlas) m_Atlas->Attach(nullptr);
    m_Atlas = &atlas;
    atlas.Attach(this);
}

void Sdl_Submitter::New_Page(int size) {
    if (m_Texture) SDL_DestroyTexture(m_Texture);
    m_Texture = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size);
    if (!m_Texture) throw std::runtime_error(std::string("cannot make the atlas texture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(m_Texture, SDL_BLENDMODE_BLEND);
    // Baked art is drawn turned and scaled: sampled between texels, as the software frames do.
    SDL_SetTextureScaleMode(m_Texture, SDL_ScaleModeLinear);
}

void Sdl_Submitter::Write(const Atlas::Region& r, const std::uint8_t* rgba, int stride) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    if (m_Texture) SDL_UpdateTexture(m_Texture, &rect, rgba, stride);
}

void Sdl_Submitter::Submit(const Canvas& canvas, Atlas& atlas) {
    // The page lives in the texture from the first frame that samples it on: a frame of flat colour alone
    // (the first, the backdrop before the lobby fades in) makes no texture, and waits for none.
    if (m_Atlas != &atlas)
        for (const Batch& b : canvas.Batches())
            if (b.texture == 0 && b.sampled) {
                Attach(atlas);
                break;
            }
    // The backdrop (Canvas::Clear_To) is a clear of the whole window, else the clear colour is.
    std::uint8_t backdrop[3] = {Bar_Color[0], Bar_Color[1], Bar_Color[2]};
    if (canvas.Has_Clear()) canvas.Clear_Rgb(backdrop);
    SDL_SetRenderDrawColor(m_Renderer, backdrop[0], backdrop[1], backdrop[2], 255);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_RenderClear(m_Renderer);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    m_Batches = 0;
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(canvas.Vertices().data());
    const auto* indices = reinterpret_cast<const int*>(canvas.Indices().data());
    for (const Batch& b : canvas.Batches()) {
        SDL_RenderGeometry(m_Renderer, b.texture == 0 && b.sampled ? m_Texture : nullptr, vertices,
                           static_cast<int>(canvas.Vertices().size()), indices + b.first,
                           static_cast<int>(b.count));
        ++m_Batches;
    }
}

// Call it before the frame is presented, as SDL leaves the back buffer undefined afterwards. Any
// failure gives an empty Image.
Image Read_Pixels(SDL_Renderer* renderer) {
    Image img;
    if (SDL_GetRendererOutputSize(renderer, &img.width, &img.height) != 0 || img.width <= 0 ||
        img.height <= 0)
        return {};
    img.channels = 3;
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, img.pixels.data(), img.width * 3) != 0)
        return {};
    return img;
}

} // namespace host
