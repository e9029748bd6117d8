#pragma once
// Text labels: a text with the bold markup "[b]" ... "[/b]" and line breaks ("\n", as a character or
// as the two characters backslash and n), a font size in interface units, a colour and an alignment.
//
// Where the text stands: the pivot puts the text block's left edge, centre or right edge on the node's
// origin (vertically the block is centred on it). Each line is then aligned inside the block: left,
// centre, right, or automatic, which follows the pivot (a left-pivoted label aligns left, and so on).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/text/Text_Context.h"

namespace host {

class Font_Library;

enum class Text_Align { Left, Center, Right, Automatic };

struct Text_Glyph {
    std::uint32_t codepoint;
    bool bold;
    float x;        // pen position on the baseline, local units
    float baseline; // y of the baseline, local units, y up
    int line;
};

struct Text_Layout {
    std::vector<Text_Glyph> glyphs; // drawable glyphs and spaces, markup removed
    std::vector<float> line_left;   // left edge of each line
    std::vector<float> line_width;
    float width = 0, height = 0; // of the whole block
};

Text_Layout Layout_Text(const Font_Library& fonts, const std::string& text, float size, bool bold,
                        Text_Align alignment, Text_Align pivot, float line_spacing = 0);

// `text` with its lines broken at spaces so that none is wider than `width` at `size` (markup kept: a
// line that begins inside "[b]" is measured bold). Line breaks already in it stay.
std::string Wrap_Text(const Font_Library& fonts, const std::string& text, float size, bool bold, float width);

class Label : public Renderer {
public:
    std::string text;
    int font_size = 32;
    Color color{1, 1, 1, 1};
    Text_Align alignment = Text_Align::Automatic;
    Text_Align pivot = Text_Align::Center;
    bool bold = false;         // the whole text bold, as if it were in [b] ... [/b]
    float line_spacing = 0;    // extra units between lines
    Color shadow{0, 0, 0, 0};  // a drop shadow below the text when its alpha is above 0
    float shadow_offset = 3;   // units
    Color outline{0, 0, 0, 0}; // an outline around the glyphs when its alpha is above 0
    float outline_width = 2;   // units
    float max_width = 0;       // units; above 0, a text wider than this at its size is drawn smaller to fit
    // Units; above 0, a line wider than this at its size is broken at spaces onto further lines (before
    // max_width makes anything smaller). A word longer than it stays whole.
    float wrap_width = 0;

    Label() = default;
    explicit Label(std::string t, int size = 32, Color c = {1, 1, 1, 1})
        : text(std::move(t)), font_size(size), color(c) {}

    // The layout of the current text with `text`'s fonts (recomputed when the text, its settings or the
    // scale changed), at the drawn size: the font size times the text scale, made smaller where max_width
    // calls for it. Drawing lays the text out with the Draw_State's text; `text.fonts` must be set.
    const Text_Layout& Layout(const Text_Context& text);
    float Drawn_Size(const Text_Context& text) const; // the font size times the text scale
    float Fitted_Size(const Text_Context& text);      // the size the text is drawn at
    void Draw(Canvas& canvas, const Draw_State& state) override;

private:
    // One drawing of the glyphs, moved by (dx, dy) units; with `outline` units of outline, the grown
    // glyphs instead.
    void Draw_Pass(Canvas& canvas, Font_Library& fonts, float dx, float dy, Color c, float outline = 0);
    Text_Layout m_Layout;
    std::string m_Laid_Text;
    float m_Laid_Size = -1;
    const Font_Library* m_Laid_Fonts = nullptr;
    bool m_Laid_Bold = false;
    Text_Align m_Laid_Align = Text_Align::Automatic, m_Laid_Pivot = Text_Align::Center;
    float m_Laid_Spacing = 0;
    float m_Laid_Max_Width = 0;
    float m_Laid_Wrap_Width = 0;
    float m_Fitted_Size = 0;
};

} // namespace host
