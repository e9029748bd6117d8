#pragma once
// Drawing a frame's draw list with SDL_Renderer: the shared atlas as one texture (the texels that changed
// uploaded again), and SDL_RenderGeometry once per batch. (Frames without a window are drawn by
// platform/render/Software_Frame.h instead: SDL's software renderer fills about 40 pixels a microsecond,
// a fifth of the pace a frame needs.)
#include <cstdint>

#include "platform/Engine.h"
#include "platform/render/Canvas.h"
#include "platform/render/Png.h"
#include "platform/render/Software_Frame.h"
#include "platform/ui/Ui_Camera.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class Atlas;

class Sdl_Submitter {
public:
    explicit Sdl_Submitter(SDL_Renderer* renderer) : m_Renderer(renderer) {}
    ~Sdl_Submitter();
    Sdl_Submitter(const Sdl_Submitter&) = delete;
    Sdl_Submitter& operator=(const Sdl_Submitter&) = delete;

    // Clears the target to the bar colour and draws the list clipped to the view's design area.
    // Throws when SDL cannot make the atlas texture.
    void Submit(const Canvas& canvas, Atlas& atlas, const Screen_View& view);
    // SDL_RenderGeometry calls of the last Submit.
    int Last_Batches() const { return m_Batches; }

private:
    SDL_Renderer* m_Renderer;
    SDL_Texture* m_Texture = nullptr;
    std::uint64_t m_Version = 0;
    int m_Batches = 0;
};

// The target's pixels as RGB rows from the top.
Image Read_Pixels(SDL_Renderer* renderer);

} // namespace host
