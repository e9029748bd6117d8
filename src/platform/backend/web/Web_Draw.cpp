/*
 * Turns a frame's canvas into WebGL draw calls through one shader program, one vertex buffer and
 * one index buffer that are refilled each frame. Submit attaches the atlas, clears the target,
 * uploads the geometry, folds the batches into ranges and binds a texture page for each range
 * before drawing it. The atlas calls back through New_Page and Write to fill its texture, while
 * Bind_Page fetches the other pages when a range needs them. The GL calls here act on the current
 * context, so the one the constructor ran with must be current for later calls and for
 * destruction.
 */
#include "platform/backend/web/Web_Draw.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <emscripten/html5.h>
#include <stdexcept>
#include <string>

#include "platform/render/Atlas.h"
#include "platform/render/Software_Frame.h"

namespace host::web {

namespace {

// Positions arrive in pixels of the target (y down); the shader turns them into clip space.
const char* const Vertex_Shader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec2 u_target;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos.x / u_target.x * 2.0 - 1.0, 1.0 - a_pos.y / u_target.y * 2.0, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// The corner colour multiplies the texel, alpha included: on a white opaque texel the corner
// colour comes out unchanged.
const char* const Fragment_Shader = R"(
precision mediump float;
uniform sampler2D u_page;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = v_color * texture2D(u_page, v_uv);
}
)";

GLuint Compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        // The log is copied into the exception's string, so the local buffer may go; a longer log
        // is cut to fit its 512 bytes.
        throw std::runtime_error(std::string("the graphics card refused a shader: ") + log);
    }
    return s;
}

GLuint Make_Texture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Nearest texels, as the desktop's renderer samples: glyphs sit on whole pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // WebGL 1 samples a texture whose sides are not powers of two only with clamped edges and a
    // filter without mipmaps; otherwise it reads as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

} // namespace

Gl_Submitter::Gl_Submitter() {
    GLuint vs = Compile(GL_VERTEX_SHADER, Vertex_Shader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Fragment_Shader);
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vs);
    glAttachShader(m_Program, fs);
    glLinkProgram(m_Program);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("the graphics card refused the game's shaders");
    m_Pos = glGetAttribLocation(m_Program, "a_pos");
    m_Color = glGetAttribLocation(m_Program, "a_color");
    m_Uv = glGetAttribLocation(m_Program, "a_uv");
    m_Target = glGetUniformLocation(m_Program, "u_target");
    glGenBuffers(1, &m_Vertices);
    glGenBuffers(1, &m_Indices);
    m_Wide_Indices = emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                                       "OES_element_index_uint") != 0;
}

Gl_Submitter::~Gl_Submitter() {
    if (m_Atlas) m_Atlas->Attach(nullptr);
    if (m_Atlas_Texture) glDeleteTextures(1, &m_Atlas_Texture);
    // An entry whose page was never supplied still holds texture 0, which GL ignores on deletion.
    for (auto& entry : m_Pages)
        glDeleteTextures(1, &entry.second.texture);
    glDeleteBuffers(1, &m_Vertices);
    glDeleteBuffers(1, &m_Indices);
    glDeleteProgram(m_Program);
}

// Submit calls this every frame, so the same atlas returns at once. A different one takes over
// only after the old one is detached, since both would write into the same texture.
void Gl_Submitter::Attach(Atlas& atlas) {
    if (m_Atlas == &atlas) return;
    if (m_Atlas) m_Atlas->Attach(nullptr);
    m_Atlas = &atlas;
    atlas.Attach(this);
}

// Gives the same texture name new square storage. The former texels are lost and, with no data
// passed, WebGL fills the new ones with zeros.
void Gl_Submitter::New_Page(int size) {
    if (!m_Atlas_Texture) m_Atlas_Texture = Make_Texture();
    glBindTexture(GL_TEXTURE_2D, m_Atlas_Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void Gl_Submitter::Write(const Atlas::Region& r, const std::uint8_t* rgba, int stride) {
    if (!m_Atlas_Texture || r.w <= 0 || r.h <= 0) return;
    glBindTexture(GL_TEXTURE_2D, m_Atlas_Texture);
    // The stride is in bytes: a region 10 texels wide is packed at 40. With a stride of 256, row 3
    // is read from byte 768.
    if (stride == r.w * 4) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return;
    }
    // WebGL 1 takes only packed rows: row by row.
    for (int y = 0; y < r.h; ++y)
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y + y, r.w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
}

// Leaves the page's texture bound and returns its name, or 0 when there is nothing to draw with,
// which makes Submit skip the range.
unsigned Gl_Submitter::Bind_Page(int id) {
    if (id == 0) {
        glBindTexture(GL_TEXTURE_2D, m_Atlas_Texture);
        return m_Atlas_Texture;
    }
    Page& page = m_Pages[id];
    Texture_Page source;
    if (!pages || !pages(id, source)) return 0;
    if (!page.texture) page.texture = Make_Texture();
    glBindTexture(GL_TEXTURE_2D, page.texture);
    // An unchanged page costs only the bind. GL copies the texels during the upload, so the
    // source's pointer is not kept.
    if (page.version != source.version) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, source.width, source.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     source.rgba);
        page.version = source.version;
    }
    return page.texture;
}

void Gl_Submitter::Submit(const Canvas& canvas, Atlas& atlas, const Screen_View& view) {
    Attach(atlas);
    glViewport(0, 0, view.width, view.height);
    // A clear obeys the scissor box, so a leftover one would leave part of the old frame standing.
    glDisable(GL_SCISSOR_TEST);
    // The backdrop (Canvas::Clear_To) is a clear of the whole canvas, else the clear colour is.
    std::uint8_t c[3] = {Bar_Color[0], Bar_Color[1], Bar_Color[2]};
    if (canvas.Has_Clear()) canvas.Clear_Rgb(c);
    glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target stays opaque: a corner at 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_Batches = 0;
    const auto& vertices = canvas.Vertices();
    const auto& indices = canvas.Indices();
    if (vertices.empty() || indices.empty()) return;
    // With 65535 vertices the highest index is 65534, which still fits 16 bits.
    const bool wide = m_Wide_Indices || vertices.size() > 65535;
    if (!m_Wide_Indices && wide) return; // cannot be drawn without 32-bit indices

    glUseProgram(m_Program);
    // With a target 800 wide, x = 200 becomes -0.5 in clip space; y = 0 becomes 1, the top edge.
    glUniform2f(m_Target, static_cast<float>(view.width), static_cast<float>(view.height));
    glBindBuffer(GL_ARRAY_BUFFER, m_Vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(m_Pos);
    glEnableVertexAttribArray(m_Color);
    glEnableVertexAttribArray(m_Uv);
    glVertexAttribPointer(m_Pos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    // GL_TRUE scales the bytes to 0..1, so 51 reaches the shader as 0.2.
    glVertexAttribPointer(m_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(m_Uv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices);
    if (m_Wide_Indices) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STREAM_DRAW);
    } else {
        m_Narrow.assign(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Narrow.size() * 2), m_Narrow.data(),
                     GL_STREAM_DRAW);
    }
    // The sampler u_page is never set and so keeps its initial value 0; pages must be bound on
    // this unit.
    glActiveTexture(GL_TEXTURE0);
    Draw_Ranges(canvas.Batches(), m_Ranges);
    for (const Draw_Range& d : m_Ranges) {
        if (!Bind_Page(d.texture)) continue;
        // A range counts indices but GL wants a byte offset: first = 300 starts at byte 1200 with
        // 32-bit indices, at 600 with 16-bit ones.
        const std::size_t unit = m_Wide_Indices ? 4 : 2;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count),
                       m_Wide_Indices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(d.first) * unit));
        ++m_Batches;
    }
}

Image Gl_Submitter::Read_Pixels(int width, int height) const {
    Image img;
    if (width <= 0 || height <= 0) return img;
    // RGBA rows are multiples of four bytes, so GL's default row alignment adds no padding; the
    // alpha is dropped in the copy below.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    img.width = width;
    img.height = height;
    img.channels = 3;
    img.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) { // GL's rows go up from the bottom
        // For a height of 4, output row 0 takes GL's row 3 and output row 3 takes row 0.
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
        std::uint8_t* dst = img.pixels.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return img;
}

} // namespace host::web
