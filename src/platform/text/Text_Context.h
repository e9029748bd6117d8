#pragma once
// What laying out and drawing text takes from the engine (Engine::Text()): the fonts, whose glyphs go
// into the engine's texture page, and the text scale the player chose (every label's font size times it).
namespace host {

class Font_Library;

struct Text_Context {
    Font_Library* fonts = nullptr; // none: labels are not drawn
    float scale = 1;
};

} // namespace host
