#pragma once
// Drawing a frame's draw list with SDL_Renderer: the shared atlas as one texture (its texels uploaded as
// they are written), and SDL_RenderGeometry once per batch. (Frames without a window are drawn by
// platform/render/Software_Frame.h instead: SDL's software renderer fills about 40 pixels a microsecond,
// a fifth of the pace a frame needs.)
#include <cstdint>

#include "platform/Engine.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Png.h"
#include "platform/render/Software_Frame.h"
#include "platform/ui/Ui_Camera.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// The shared atlas lives in the submitter's texture (attached as the atlas' device): its texels go up as
// they are written and the atlas keeps no copy of its own.
class Sdl_Submitter : public Atlas::Device {
public:
    explicit Sdl_Submitter(SDL_Renderer* renderer) : m_Renderer(renderer) {}
    ~Sdl_Submitter() override;
    Sdl_Submitter(const Sdl_Submitter&) = delete;
    Sdl_Submitter& operator=(const Sdl_Submitter&) = delete;

    // Holds `atlas`' page from now on (until the submitter goes). Throws when SDL cannot make the texture.
    void Attach(Atlas& atlas);
    // Clears the target to the clear colour and draws the list over it.
    void Submit(const Canvas& canvas, Atlas& atlas);
    // SDL_RenderGeometry calls of the last Submit.
    int Last_Batches() const { return m_Batches; }

    void New_Page(int size) override;
    void Write(const Atlas::Region& r, const std::uint8_t* rgba, int stride) override;

private:
    SDL_Renderer* m_Renderer;
    SDL_Texture* m_Texture = nullptr;
    Atlas* m_Atlas = nullptr;
    int m_Batches = 0;
};

// The target's pixels as RGB rows from the top.
Image Read_Pixels(SDL_Renderer* renderer);

} // namespace host
