// The program of the page's sound worker (web/sound-worker.js runs it in a worker of its own, away from the
// page's thread; src/platform/backend/web/Web_Sounds.h is the page's side): one clip of a score rendered
// by the game's own synthesiser, at the browser build's sample rate, the same samples the game would
// render itself. The worker reads them out of this module's memory before it asks for the next clip.
#include <cstdint>
#include <emscripten.h>
#include <string>
#include <vector>

#include "platform/audio/Synth.h"

namespace {
std::vector<std::int16_t> g_Pcm; // the last clip rendered: interleaved stereo
std::string g_Error;             // why the last clip could not be rendered
} // namespace

extern "C" {
// The clip `clip` of the score `text` (named `file` in errors): its frame count, or -1 with the error.
EMSCRIPTEN_KEEPALIVE int sound_render(const char* text, const char* file, const char* clip) {
    g_Pcm.clear();
    g_Error.clear();
    try {
        host::Rendered_Clip r = host::Render_Score_Clip(text, file, clip);
        g_Pcm = r.clip->Release_Pcm();
        return static_cast<int>(g_Pcm.size() / 2);
    } catch (const host::Score_Error& e) {
        g_Error = e.what();
        return -1;
    }
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* sound_samples() {
    return g_Pcm.data();
}

EMSCRIPTEN_KEEPALIVE const char* sound_error() {
    return g_Error.c_str();
}
}
