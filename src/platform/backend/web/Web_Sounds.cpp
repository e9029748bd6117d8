#include "platform/backend/web/Web_Sounds.h"

#include <cstdint>
#include <emscripten.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/Sound_Loader.h"

// JavaScript of the page, which the formatter must leave alone.
// clang-format off
// Posts a score to the worker, made with the first. A clip's samples arrive as an Int16Array: the game
// gives the place for them in its memory, they are copied there, and the clip is filled; the end of a
// score (with its error, if any) follows its clips. A worker that cannot be made or fails loses whatever
// it had.
EM_JS(void, web_sounds_post, (int id, const char* name, const char* text, const char* key, const char* clips), {
    var w = Module.shapefallSoundWorker;
    if (!w) {
        try {
            w = new Worker("sound-worker.js");
        } catch (e) {
            console.warn("shapefall: no sound worker (" + e + ")");
            _web_sounds_lost();
            return;
        }
        Module.shapefallSoundWorker = w;
        w.onmessage = function(e) {
            var m = e.data;
            if (m.pcm) {
                var at = _web_sounds_buffer(m.id, m.clip, m.pcm.length);
                if (!at) return;
                HEAP16.set(m.pcm, at >> 1);
                _web_sounds_filled(m.id, m.clip);
                return;
            }
            var error = m.error ? allocateUTF8(m.error) : 0;
            _web_sounds_finished(m.id, error);
            if (error) _free(error);
        };
        w.onerror = function(e) {
            console.warn("shapefall: the sound worker failed (" + (e && e.message) + ")");
            if (e && e.preventDefault) e.preventDefault();
            _web_sounds_lost();
        };
    }
    w.postMessage({id : id, name : UTF8ToString(name), text : UTF8ToString(text), key : UTF8ToString(key),
                   clips : UTF8ToString(clips).split("\n")});
});

// Every score is in: the worker goes, and the start-up benchmark's mark says when.
EM_JS(void, web_sounds_end, (), {
    if (Module.shapefallSoundWorker) {
        Module.shapefallSoundWorker.terminate();
        delete Module.shapefallSoundWorker;
    }
    if (Module.mark) Module.mark("sounds-ready");
});
// clang-format on

namespace host::web {

namespace {

struct Pending {
    std::shared_ptr<Score_Request> request;
    std::map<std::size_t, std::vector<std::int16_t>> arriving; // clips being copied in, by index
};

struct Worker_State {
    std::map<int, Pending> pending; // by the id the worker answers with
    int next_id = 1;
};

Worker_State& W() {
    static Worker_State w;
    return w;
}

void Finish(int id, const std::string& error) {
    auto it = W().pending.find(id);
    if (it == W().pending.end()) return;
    const std::shared_ptr<Score_Request> request = std::move(it->second.request);
    W().pending.erase(it);
    if (W().pending.empty()) web_sounds_end(); // every score is in: the worker's memory goes back
    request->finished(error);
}

void Post(std::shared_ptr<Score_Request> request) {
    const int id = W().next_id++;
    std::string clips;
    for (const std::string& c : request->clips)
        clips += (clips.empty() ? "" : "\n") + c;
    const std::string name = request->name, text = request->text, key = std::to_string(request->key);
    W().pending[id].request = std::move(request);
    web_sounds_post(id, name.c_str(), text.c_str(), key.c_str(), clips.c_str());
}

} // namespace

void Install_Sound_Worker(App_Services& services) {
    services.render_score = Post;
}

} // namespace host::web

extern "C" {
// Where the `samples` values of a clip go (zero for a clip nobody waits for).
EMSCRIPTEN_KEEPALIVE std::int16_t* web_sounds_buffer(int id, int clip, int samples) {
    auto it = host::web::W().pending.find(id);
    if (it == host::web::W().pending.end() || clip < 0 || samples < 0 ||
        static_cast<std::size_t>(clip) >= it->second.request->clips.size())
        return nullptr;
    std::vector<std::int16_t>& pcm = it->second.arriving[static_cast<std::size_t>(clip)];
    pcm.assign(static_cast<std::size_t>(samples), 0);
    return pcm.data();
}

EMSCRIPTEN_KEEPALIVE void web_sounds_filled(int id, int clip) {
    auto it = host::web::W().pending.find(id);
    if (it == host::web::W().pending.end()) return;
    auto arrived = it->second.arriving.find(static_cast<std::size_t>(clip));
    if (arrived == it->second.arriving.end()) return;
    std::vector<std::int16_t> pcm = std::move(arrived->second);
    it->second.arriving.erase(arrived);
    it->second.request->fill(static_cast<std::size_t>(clip), std::move(pcm));
}

EMSCRIPTEN_KEEPALIVE void web_sounds_finished(int id, const char* error) {
    host::web::Finish(id, error ? error : "");
}

// The worker is gone: every score it had finishes with an error.
EMSCRIPTEN_KEEPALIVE void web_sounds_lost() {
    std::vector<int> ids;
    for (const auto& [id, pending] : host::web::W().pending)
        ids.push_back(id);
    for (int id : ids)
        host::web::Finish(id, "the page's sound worker is not working");
}
}
