/*
 * Turns marked-up text into positioned glyphs and paints them. Wrapping puts line feeds into the
 * text, layout walks the result once to place the glyphs and measure the lines, then shifts each
 * line for pivot and alignment. A label caches the layout with the inputs it came from and lays
 * out again when one of them differs. Drawing refreshes that cache first, because the passes after
 * it read the stored glyphs and fitted size without checking them.
 */
#include "platform/text/Label.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Canvas.h"
#include "platform/text/Font.h"

namespace host {

namespace {
bool Starts(const std::string& s, std::size_t i, const char* tag) {
    return s.compare(i, std::strlen(tag), tag) == 0;
}
} // namespace

Text_Layout Layout_Text(const Font_Library& fonts, const std::string& text, float size, bool base_bold,
                        Text_Align alignment, Text_Align pivot, float line_spacing) {
    Text_Layout out;
    bool bold = base_bold;
    float pen = 0;
    int line = 0;
    std::uint32_t prev = 0;
    // Starts with one line, so an empty text still has the height of a line and max_element below
    // has an entry to read.
    std::vector<float> widths{0};
    for (std::size_t i = 0; i < text.size();) {
        if (Starts(text, i, "[b]")) {
            bold = true;
            i += 3;
            continue;
        }
        if (Starts(text, i, "[/b]")) {
            // Back to the base face, not to regular: in a text laid out bold throughout, the
            // closing tag changes nothing.
            bold = base_bold;
            i += 4;
            continue;
        }
        bool newline = text[i] == '\n' || Starts(text, i, "\\n");
        if (newline) {
            i += text[i] == '\n' ? 1 : 2;
            ++line;
            pen = 0;
            prev = 0;
            widths.push_back(0);
            continue;
        }
        if (text[i] == '\r') {
            ++i;
            continue;
        }
        std::uint32_t cp = Next_Codepoint(text, i);
        // Kerning moves the pen before the glyph is recorded. Tags leave `prev` alone, so a pair
        // split by a tag is kerned with the right-hand glyph's face; a line break clears it.
        if (prev) pen += fonts.Kerning(bold, prev, cp, size);
        out.glyphs.push_back({cp, bold, pen, 0, line});
        pen += fonts.Advance(bold, cp, size);
        widths[static_cast<std::size_t>(line)] = pen;
        prev = cp;
    }
    const float line_height = fonts.Line_Height(base_bold, size);
    const float ascent = fonts.Ascent(base_bold, size);
    const int lines = static_cast<int>(widths.size());
    out.width = *std::max_element(widths.begin(), widths.end());
    out.height = static_cast<float>(lines) * line_height + static_cast<float>(lines - 1) * line_spacing;
    if (alignment == Text_Align::Automatic)
        alignment = pivot == Text_Align::Automatic ? Text_Align::Center : pivot;
    float block_left = pivot == Text_Align::Left    ? 0.0f
                       : pivot == Text_Align::Right ? -out.width
                                                    : -out.width * 0.5f;
    const float top = out.height * 0.5f;
    for (int l = 0; l < lines; ++l) {
        float w = widths[static_cast<std::size_t>(l)];
        float left = block_left;
        if (alignment == Text_Align::Center) left += (out.width - w) * 0.5f;
        if (alignment == Text_Align::Right) left += out.width - w;
        out.line_left.push_back(left);
        out.line_width.push_back(w);
    }
    for (Text_Glyph& g : out.glyphs) {
        g.x += out.line_left[static_cast<std::size_t>(g.line)];
        // The first baseline is one ascent below the top. Two lines of height 40 with ascent 30
        // and no spacing make a block 80 high: top is 40, the baselines 10 and -30.
        g.baseline = top - ascent - static_cast<float>(g.line) * (line_height + line_spacing);
    }
    return out;
}

// Fills each line greedily, measuring it with the next word added by a real layout, so kerning and
// tags count. Both forms of line break come out as a line feed.
std::string Wrap_Text(const Font_Library& fonts, const std::string& text, float size, bool bold,
                      float width) {
    std::string out, line;
    bool open = bold; // inside [b] at the start of `line`
    auto measure = [&](const std::string& s) {
        return Layout_Text(fonts, (open ? "[b]" : "") + s, size, false, Text_Align::Left, Text_Align::Left)
            .width;
    };
    auto close_line = [&](bool newline) {
        out += line;
        if (newline) out += '\n';
        // Replays the finished line's tags in order, so that `open` holds the state in which the
        // next line starts.
        for (std::size_t at = 0; (at = line.find('[', at)) != std::string::npos; ++at) {
            if (Starts(line, at, "[b]")) open = true;
            if (Starts(line, at, "[/b]")) open = bold;
        }
        line.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        // The next break: a line feed, the two characters backslash and n, or a space.
        const bool feed = text[i] == '\n' || Starts(text, i, "\\n");
        if (feed) {
            close_line(true);
            i += text[i] == '\n' ? 1 : 2;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && !Starts(text, end, "\\n"))
            ++end;
        const std::string word = text.substr(i, end - i);
        // The first word of a line is taken unmeasured, which is what leaves an overlong word
        // whole.
        if (!line.empty() && measure(line + " " + word) > width)
            close_line(true);
        else if (!line.empty())
            line += ' ';
        line += word;
        i = end < text.size() && text[end] == ' ' ? end + 1 : end;
    }
    close_line(false);
    return out;
}

float Label::Drawn_Size(const Text_Context& context) const {
    return static_cast<float>(font_size) * context.scale;
}

const Text_Layout& Label::Layout(const Text_Context& context) {
    const float drawn = Drawn_Size(context);
    if (m_Laid_Size != drawn || m_Laid_Fonts != context.fonts || m_Laid_Text != text || m_Laid_Bold != bold ||
        m_Laid_Align != alignment || m_Laid_Pivot != pivot || m_Laid_Spacing != line_spacing ||
        m_Laid_Max_Width != max_width || m_Laid_Wrap_Width != wrap_width) {
        const Font_Library& fonts = *context.fonts;
        float size = drawn;
        // Wrapped at the full drawn size; the shrinking below keeps these breaks and does not wrap
        // again.
        const std::string laid = wrap_width > 0 ? Wrap_Text(fonts, text, size, bold, wrap_width) : text;
        m_Layout = Layout_Text(fonts, laid, size, bold, alignment, pivot, line_spacing);
        // Too wide for its control: smaller, in proportion (glyph widths follow the size but for
        // rounding, so a second try at most closes the gap).
        for (int i = 0; i < 3 && max_width > 0 && m_Layout.width > max_width; ++i) {
            // The 0.995 aims just under the limit: size 40 with a width of 400 and a limit of 200
            // is tried next at 19.9.
            size *= 0.995f * max_width / m_Layout.width;
            m_Layout = Layout_Text(fonts, laid, size, bold, alignment, pivot, line_spacing);
        }
        m_Fitted_Size = size;
        m_Laid_Max_Width = max_width;
        m_Laid_Wrap_Width = wrap_width;
        m_Laid_Text = text;
        m_Laid_Size = drawn;
        m_Laid_Fonts = context.fonts;
        m_Laid_Bold = bold;
        m_Laid_Align = alignment;
        m_Laid_Pivot = pivot;
        m_Laid_Spacing = line_spacing;
    }
    return m_Layout;
}

float Label::Fitted_Size(const Text_Context& context) {
    Layout(context);
    return m_Fitted_Size;
}

void Label::Draw(Canvas& canvas, const Draw_State& state) {
    if (text.empty() || font_size <= 0 || !state.text.fonts) return;
    Font_Library& fonts = *state.text.fonts;
    Layout(state.text);
    // The text itself goes last, over its outline and shadow. The shadow offset is negated because
    // local y points up.
    if (outline.a > 0 && outline_width > 0) Draw_Pass(canvas, fonts, 0, 0, outline, outline_width);
    if (shadow.a > 0) Draw_Pass(canvas, fonts, 0, -shadow_offset, shadow);
    Draw_Pass(canvas, fonts, 0, 0, color);
}

// An outline is converted from units to half pixels of the bitmap: 2 units on text of size 32
// rasterised at 64 give 2 * 2 * 64 / 32 = 8.
void Label::Draw_Pass(Canvas& canvas, Font_Library& fonts, float dx, float dy, Color c, float outline) {
    const Transform2D& m = canvas.Pixel_Transform();
    const float ppu = canvas.Pixel_Scale();
    const float size = m_Fitted_Size; // Draw has laid the text out
    const float px = size * ppu;
    if (px < 1.0f) return;
    const int q = Font_Library::Quantize(px);
    const float k = px / static_cast<float>(q); // bitmap pixels -> target pixels
    // The outline in half pixels of the bitmap (at least one, so that a thin outline still shows).
    const int grow =
        outline > 0
            ? std::max(1, static_cast<int>(std::lround(2.0f * outline * static_cast<float>(q) / size)))
            : 0;
    // Drawing 1:1 needs no rotation or skew, equal scales on both axes, a target with y down, and
    // a bitmap of the wanted size. Were 50 pixels rasterised at 48, k would be about 1.04 and the
    // scaled path below would be taken.
    const bool upright = std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && m.a > 0 && m.d < 0 &&
                         std::fabs(m.a + m.d) < 1e-3f * m.a && std::fabs(k - 1.0f) < 1e-3f;
    if (upright) {
        // Whole pixels: the text origin and every pen position are snapped, glyph bitmaps drawn 1:1.
        const float ox = std::round(m.tx + dx * m.a), oy = std::round(m.ty + dy * m.d);
        for (const Text_Glyph& g : m_Layout.glyphs) {
            const Font_Library::Glyph* gl = fonts.Get(g.bold, g.codepoint, q, grow);
            if (!gl || gl->empty) continue;
            // The box offsets are whole pixels, so adding them after the rounding keeps the quad
            // on the pixel grid.
            float x = std::round(ox + g.x * m.a) + static_cast<float>(gl->x0);
            float y = std::round(oy + g.baseline * m.d) + static_cast<float>(gl->y0);
            canvas.Pixel_Quad(x, y, x + static_cast<float>(gl->x1 - gl->x0),
                              y + static_cast<float>(gl->y1 - gl->y0), gl->u0, gl->v0, gl->u1, gl->v1, c);
        }
        return;
    }
    const float unit = size / static_cast<float>(q); // local units per bitmap pixel
    for (const Text_Glyph& g : m_Layout.glyphs) {
        const Font_Library::Glyph* gl = fonts.Get(g.bold, g.codepoint, q, grow);
        if (!gl || gl->empty) continue;
        float x0 = dx + g.x + static_cast<float>(gl->x0) * unit,
              x1 = dx + g.x + static_cast<float>(gl->x1) * unit;
        // The bitmap box counts y downwards, hence the minus: at size 32 rasterised at 64, a box
        // top of -40 lies 20 units above the baseline.
        float y0 = dy + g.baseline - static_cast<float>(gl->y0) * unit;
        float y1 = dy + g.baseline - static_cast<float>(gl->y1) * unit;
        canvas.Textured_Quad(x0, y0, x1, y1, gl->u0, gl->v0, gl->u1, gl->v1, c);
    }
}

} // namespace host
