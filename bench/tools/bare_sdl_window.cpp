// The yardstick of the start-up benchmark: a bare SDL2 program that opens a window as the game does
// (the same size, or WxH as the game's --window, resizable, hi-DPI, the accelerated renderer with vsync,
// the software one as a fallback), clears it, presents once and ends. With --draw it also draws one triangle
// sampling a texture of the atlas' largest size, as the game's frames do: what drawing anything at all costs
// in the graphics driver (under software OpenGL: the shaders its compiler builds, the texture's memory), for
// the memory figure. It reports its steps and its first present as the game does (SHAPEFALL_TRACE_START,
// SHAPEFALL_PRESENT_FD: platform/Start_Trace.h), so both are timed alike.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/Start_Trace.h"

using host::Start_Trace;

int main(int argc, char** argv) {
    bool draw = false;
    int w = 0, h = 0; // WxH: the window's size (else the game's own choice)
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--draw") == 0)
            draw = true;
        else if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2)
            return 2;
    }
    Start_Trace("main entered");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    Start_Trace("SDL video initialised");
    SDL_Rect usable{0, 0, 720, 1280};
    SDL_GetDisplayUsableBounds(0, &usable);
    if (w <= 0 || h <= 0) {
        h = usable.h * 9 / 10 < 1280 ? usable.h * 9 / 10 : 1280;
        w = h * 720 / 1280;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    Start_Trace("window created");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    Start_Trace("renderer created");
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    SDL_SetRenderDrawColor(renderer, 10, 11, 22, 255);
    SDL_RenderClear(renderer);
    if (draw) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1024, 1024);
        if (!texture) return 1;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        const SDL_Vertex v[3] = {{{10, 10}, {255, 255, 255, 255}, {0, 0}},
                                 {{100, 10}, {255, 255, 255, 255}, {0.1f, 0}},
                                 {{10, 100}, {255, 255, 255, 255}, {0, 0.1f}}};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, texture, v, 3, nullptr, 0);
    }
    SDL_RenderPresent(renderer);
    host::Presented_Frame(1);
    Start_Trace("frame 1: presented");
    SDL_DestroyRenderer(renderer);
    Start_Trace("renderer destroyed");
    SDL_DestroyWindow(window);
    Start_Trace("window destroyed");
    SDL_Quit();
    Start_Trace("SDL quit");
    return 0;
}
