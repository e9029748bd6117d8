/*
 * Measures text and turns glyphs into atlas regions on demand, for a regular and a bold face read
 * with stb_truetype. Metrics are scaled straight from the font's units, while Get rasterises a
 * glyph on its first use, widens it through Grow when an outline is asked for, stores it in the
 * atlas and remembers it in m_Cache. Cached entries hold only for one atlas generation, so a new
 * generation empties the cache. When the atlas runs out of space, m_Full stops new glyphs until
 * Begin_Frame makes room, so that call belongs at the start of each frame.
 */
#include "platform/text/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "base/Files.h"
#include "platform/render/Atlas.h"

namespace host {

namespace fs = std::filesystem;

// A font file is a few hundred kilobytes; nothing larger is read.
constexpr std::size_t Max_Font_Bytes = 64u << 20;

struct Font_Library::Face {
    // The file's bytes in place (mapped: only the tables and outlines that are read become resident, a
    // few hundred kilobytes of the two faces' 1.5 MB).
    std::shared_ptr<const std::string_view> bytes;
    // Points into the mapping held by bytes; info keeps this pointer too, so the mapping must live
    // as long as the face.
    const unsigned char* data = nullptr;
    stbtt_fontinfo info{};
    // In the font's own units, with descent normally negative; they become pixels only when
    // multiplied by Scale.
    int ascent = 0, descent = 0, line_gap = 0;
    float Scale(float size) const { return stbtt_ScaleForPixelHeight(&info, size); }
};

namespace {
const char* const System_Dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                   "/usr/share/fonts/dejavu"};
}

// The assets' own copy wins over the system's. The error_code overload makes a folder that cannot
// be examined count as a miss instead of throwing, and an empty path means the face was found
// nowhere.
fs::path Font_Library::Find_Face(const fs::path& asset_root, const std::string& file) {
    std::error_code ec;
    fs::path own = asset_root / "fonts" / file;
    if (fs::is_regular_file(own, ec)) return own;
    for (const char* dir : System_Dirs) {
        fs::path p = fs::path(dir) / file;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

Font_Library::Font_Library(Atlas& atlas, const fs::path& asset_root) : m_Atlas(atlas) {
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
        fs::path path = Find_Face(asset_root, files[i]);
        if (path.empty())
            throw std::runtime_error(std::string("font ") + files[i] + " not found in " +
                                     (asset_root / "fonts").string() + " nor in " + System_Dirs[0] +
                                     " (install the package fonts-dejavu-core)");
        auto face = std::make_unique<Face>();
        face->bytes = Map_File(path);
        if (!face->bytes || face->bytes->size() > Max_Font_Bytes) {
            std::string error; // why it cannot be used, in the words of a plain read
            Read_File(path, Max_Font_Bytes, &error);
            throw std::runtime_error("font " + (error.empty() ? path.string() + " cannot be read" : error));
        }
        face->data = reinterpret_cast<const unsigned char*>(face->bytes->data());
        // The empty test has to come first, as the calls after it read the font's header through
        // data.
        if (face->bytes->empty() ||
            !stbtt_InitFont(&face->info, face->data, stbtt_GetFontOffsetForIndex(face->data, 0)))
            throw std::runtime_error("font " + path.string() + " cannot be read");
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->line_gap);
        m_Faces[i] = std::move(face);
    }
    m_Generation = m_Atlas.Generation();
}

Font_Library::~Font_Library() = default;

float Font_Library::Ascent(bool bold, float size) const {
    return static_cast<float>(F(bold).ascent) * F(bold).Scale(size);
}
float Font_Library::Descent(bool bold, float size) const {
    return static_cast<float>(F(bold).descent) * F(bold).Scale(size);
}
// Subtracting the negative descent adds it. Scale divides the size by ascent - descent, so a face
// with no line gap gets exactly `size`, and a gap adds its scaled share.
float Font_Library::Line_Height(bool bold, float size) const {
    const Face& f = F(bold);
    return static_cast<float>(f.ascent - f.descent + f.line_gap) * f.Scale(size);
}

float Font_Library::Advance(bool bold, std::uint32_t cp, float size) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&F(bold).info, static_cast<int>(cp), &adv, &lsb);
    return static_cast<float>(adv) * F(bold).Scale(size);
}

float Font_Library::Kerning(bool bold, std::uint32_t left, std::uint32_t right, float size) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&F(bold).info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           F(bold).Scale(size);
}

// Coarser steps for larger text keep the number of distinct bitmaps down: whole pixels up to 40,
// even sizes up to 80, multiples of 4 above. So 53 becomes 54, 101 becomes 100, and 0.3 is raised
// to 1.
int Font_Library::Quantize(float px) {
    if (px <= 40.0f) return std::max(1, static_cast<int>(std::lround(px)));
    float step = px <= 80.0f ? 2.0f : 4.0f;
    return static_cast<int>(std::lround(px / step) * step);
}

void Font_Library::Begin_Frame() {
    // Clearing m_Full lets Get try the atlas again. Room is made before the generation is
    // compared, so a change it causes empties the cache at once.
    if (m_Full || m_Atlas.Clear_Requested()) {
        m_Atlas.Make_Room();
        m_Full = false;
    }
    if (m_Generation != m_Atlas.Generation()) {
        m_Cache.clear();
        m_Generation = m_Atlas.Generation();
    }
}

namespace {
// The bitmap grown by `half_pixels` / 2 pixels all round: each pixel takes the most coverage found
// within that distance, weighted down over the last pixel so that the outline's own edge is soft.
std::vector<unsigned char> Grow(const std::vector<unsigned char>& src, int w, int h, int half_pixels,
                                int& grow) {
    // With half_pixels = 3 the radius is 1.5 and grow is 2: taps up to 1 pixel away weigh 256,
    // diagonal neighbours (1.41 away) 150, and those 2 away drop out.
    const float radius = static_cast<float>(half_pixels) * 0.5f;
    grow = static_cast<int>(std::ceil(radius + 0.5f));
    const int ow = w + 2 * grow, oh = h + 2 * grow;
    struct Tap {
        int dx, dy, weight; // weight in 1/256
    };
    std::vector<Tap> taps;
    for (int dy = -grow; dy <= grow; ++dy)
        for (int dx = -grow; dx <= grow; ++dx) {
            float wgt =
                std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (wgt > 0) taps.push_back({dx, dy, static_cast<int>(wgt * 256.0f + 0.5f)});
        }
    std::vector<unsigned char> out(static_cast<std::size_t>(ow) * oh, 0);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            int best = 0;
            for (const Tap& t : taps) {
                const int sx = x - grow + t.dx, sy = y - grow + t.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                // The maximum, not a sum, keeps overlapping taps from piling up; it peaks at 255 *
                // 256, which the shift brings back to 255.
                best = std::max(best, src[static_cast<std::size_t>(sy) * w + sx] * t.weight);
            }
            out[static_cast<std::size_t>(y) * ow + x] = static_cast<unsigned char>(std::min(255, best >> 8));
        }
    return out;
}
} // namespace

// Returns null when the atlas has no space, so callers must cope with a missing glyph. The pointer
// leads into m_Cache and must not be kept across a change of generation.
const Font_Library::Glyph* Font_Library::Get(bool bold, std::uint32_t cp, int px, int outline) {
    if (m_Generation != m_Atlas.Generation()) {
        m_Cache.clear();
        m_Generation = m_Atlas.Generation();
    }
    // The clamps keep each value inside its field of the key: outline has 8 bits from bit 52, px
    // 22 bits from bit 30, the code point the low 30, and bold the top bit. Without them two
    // different glyphs could share a key.
    outline = std::clamp(outline, 0, 255);
    px = std::clamp(px, 1, (1 << 22) - 1);
    const std::uint64_t key = (static_cast<std::uint64_t>(bold) << 63) |
                              (static_cast<std::uint64_t>(outline) << 52) |
                              (static_cast<std::uint64_t>(px) << 30) | (cp & 0x3FFFFFFF);
    auto it = m_Cache.find(key);
    if (it != m_Cache.end()) return &it->second;
    // Tested after the lookup, so glyphs already cached are still served while the atlas is full.
    if (m_Full) return nullptr;
    const Face& f = F(bold);
    float scale = f.Scale(static_cast<float>(px));
    Glyph g;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&f.info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    // A glyph without ink, such as a space, skips the atlas but is still cached, so it is not
    // measured again.
    if (x1 > x0 && y1 > y0) {
        int w = x1 - x0, h = y1 - y0;
        std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&f.info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(cp));
        if (outline > 0) {
            int grow = 0;
            bitmap = Grow(bitmap, w, h, outline, grow);
            w += 2 * grow;
            h += 2 * grow;
            // The box widens by the same margin as the bitmap, which keeps the outline centred on
            // the plain glyph.
            x0 -= grow;
            y0 -= grow;
            x1 += grow;
            y1 += grow;
        }
        Atlas::Region r;
        if (!m_Atlas.Allocate(w, h, r)) {
            // Nothing is cached here, so the glyph is tried afresh once Begin_Frame has made room.
            m_Full = true;
            return nullptr;
        }
        m_Atlas.Put(r, bitmap.data(), r.w);
        float inv = 1.0f / static_cast<float>(m_Atlas.Size());
        g = {x0, y0, x1, y1, r.x * inv, r.y * inv, (r.x + r.w) * inv, (r.y + r.h) * inv, false};
    }
    return &m_Cache.emplace(key, g).first->second;
}

// Decodes one UTF-8 sequence at i, which must be below s.size(), and moves i past it. Malformed
// input gives U+FFFD and advances a single byte, so a loop over the string always ends and picks
// up again at the next valid lead byte.
std::uint32_t Next_Codepoint(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For E2 82 AC, extra is 2 and the mask
    // 0x0F, leaving 2; the next bytes make it 130, then 8364, which is U+20AC.
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

} // namespace host
