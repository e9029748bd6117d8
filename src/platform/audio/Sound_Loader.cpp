#include "platform/audio/Sound_Loader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/Log.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/audio/Synth.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {

namespace {

namespace fs = std::filesystem;

// The cache of a score's clips: "SFSC", the format, the hash of the score's text, the number of clips,
// then for each its name (length and bytes), whether it loops, its frame count, zero bytes up to the next
// multiple of 8 from the start of the file, and its samples as they lie in memory (so that they can be
// used where they lie). A file whose header does not match, or that ends early, is ignored and written
// anew.
constexpr std::uint32_t Cache_Format = 3; // 3: samples aligned
constexpr std::size_t Max_Score_Bytes = 16u << 20;

// The key of a score's cache: its text, the format and the sample rate (the browser's sounds are made at
// another rate than the desktop's).
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    const std::uint64_t rate =
        Mixer::Sample_Rate == 48000 ? 0 : static_cast<std::uint64_t>(Mixer::Sample_Rate);
    return h ^ Cache_Format ^ (rate << 32);
}

template <class T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void Pad(std::string& out) {
    out.append((8 - out.size() % 8) % 8, '\0');
}

// Reads forward through the bytes of a cache file; every read is checked against the end.
struct Cursor {
    const char* at;
    const char* end;
    template <class T>
    bool Take(T& v) {
        if (static_cast<std::size_t>(end - at) < sizeof v) return false;
        std::memcpy(&v, at, sizeof v);
        at += sizeof v;
        return true;
    }
};

// Reading the header brought pages of the file into the process (a file's page cache may hold it in
// pieces as large as 2 MB, and a touch maps the whole piece): they are let go again, so that only what
// is played is resident.
void Let_Pages_Go(const std::string_view& bytes) {
#if !defined(__EMSCRIPTEN__)
    ::madvise(const_cast<char*>(bytes.data()), bytes.size(), MADV_DONTNEED);
#else
    (void)bytes;
#endif
}

} // namespace

struct Sound_Loader::State {
    struct Score {
        fs::path file;
        std::string text;
        std::uint64_t hash = 0;
        std::vector<std::string> names;
        std::vector<std::shared_ptr<Clip>> clips;  // registered, filled as they are loaded
        std::vector<bool> loops;                   // of the rendered clips, for the cache
        std::size_t next = 0;                      // the next clip to render
        std::unique_ptr<Clip_Rendering> rendering; // that clip, part rendered
        bool cache_tried = false;
        bool failed = false;
    };
    std::vector<Score> scores;
    fs::path cache_dir;
    std::mutex lock;    // one Step at a time (the thread and Finish)
    std::size_t at = 0; // the score in hand
    // How long a step may render one clip: short, so that the loader's thread sees a stop soon (a quit
    // while a long clip renders waits for a step, not for the clip).
    static constexpr std::chrono::milliseconds budget{5};
    std::size_t out = 0; // scores handed to a renderer elsewhere and not finished (the game's thread only)
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread thread;

    fs::path Cache_File(const Score& s) const {
        return cache_dir.empty() ? fs::path() : cache_dir / ("sounds-" + s.file.stem().string() + ".cache");
    }
    bool Use_Cache(Score& s);
    void Write_Cache(const Score& s);
    bool Step();
    void Hand_Over(const std::shared_ptr<State>& self,
                   const std::function<void(std::shared_ptr<Score_Request>)>& render);
};

bool Sound_Loader::State::Use_Cache(Score& s) {
    const fs::path file = Cache_File(s);
    if (file.empty()) return false;
    Remove_Stale_Temporaries(file);
    std::shared_ptr<const std::string_view> bytes = Map_File(file);
    if (!bytes) return false;
    Cursor c{bytes->data(), bytes->data() + bytes->size()};
    char magic[4] = {};
    std::uint32_t format = 0, count = 0;
    std::uint64_t stored = 0;
    if (!c.Take(magic) || std::string_view(magic, 4) != "SFSC" || !c.Take(format) || format != Cache_Format ||
        !c.Take(stored) || stored != s.hash || !c.Take(count) || count != s.names.size())
        return false;
    struct Found {
        const std::int16_t* samples;
        std::uint64_t frames;
    };
    std::vector<Found> found;
    for (const std::string& name : s.names) {
        std::uint32_t len = 0;
        std::uint8_t loop = 0;
        std::uint64_t frames = 0;
        if (!c.Take(len) || len != name.size() || static_cast<std::size_t>(c.end - c.at) < len ||
            std::string_view(c.at, len) != name)
            return false;
        c.at += len;
        if (!c.Take(loop) || !c.Take(frames) || frames > 10ull * 60 * Mixer::Sample_Rate) return false;
        const std::size_t offset = static_cast<std::size_t>(c.at - bytes->data());
        c.at += (8 - offset % 8) % 8;
        const std::size_t need = static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t);
        if (c.at > c.end || static_cast<std::size_t>(c.end - c.at) < need) return false;
        found.push_back({reinterpret_cast<const std::int16_t*>(c.at), frames});
        c.at += need;
    }
    if (c.at != c.end) return false;
    Let_Pages_Go(*bytes);
    for (std::size_t i = 0; i < found.size(); ++i)
        s.clips[i]->Fill(bytes, found[i].samples, static_cast<std::size_t>(found[i].frames));
    return true;
}

void Sound_Loader::State::Write_Cache(const Score& s) {
    const fs::path file = Cache_File(s);
    if (file.empty()) return;
    std::string out = "SFSC";
    Put(out, Cache_Format);
    Put(out, s.hash);
    Put(out, static_cast<std::uint32_t>(s.names.size()));
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        const Clip& clip = *s.clips[i];
        Put(out, static_cast<std::uint32_t>(s.names[i].size()));
        out += s.names[i];
        Put(out, static_cast<std::uint8_t>(s.loops[i]));
        Put(out, static_cast<std::uint64_t>(clip.Frames()));
        Pad(out);
        out.append(reinterpret_cast<const char*>(clip.Samples()), clip.Frames() * 2 * sizeof(std::int16_t));
    }
    std::error_code ec;
    fs::create_directories(cache_dir, ec);
    File_Result w = Write_File_Atomic(file, out);
    if (!w.ok) Log::Warning("sound cache not written: " + w.error);
}

bool Sound_Loader::State::Step() {
    std::lock_guard<std::mutex> guard(lock);
    if (at == scores.size()) {
        if (out == 0) done = true;
        return false;
    }
    Score& s = scores[at];
    if (!s.cache_tried) {
        s.cache_tried = true;
        if (Use_Cache(s)) ++at;
        return true;
    }
    if (s.next == s.names.size()) { // a score without clips
        ++at;
        return true;
    }
    try {
        if (!s.rendering)
            s.rendering = std::make_unique<Clip_Rendering>(s.text, s.file.string(), s.names[s.next]);
        if (!s.rendering->Step(budget)) return true;
        Rendered_Clip r = s.rendering->Take();
        s.rendering.reset();
        s.clips[s.next]->Fill(r.clip->Release_Pcm());
        s.loops.push_back(r.loop);
    } catch (const Score_Error& e) {
        Log::Error(std::string("a sound cannot be made: ") + e.what());
        s.failed = true;
    }
    if (s.failed || ++s.next == s.names.size()) {
        if (!s.failed) Write_Cache(s);
        ++at;
    }
    return true;
}

// Every score not yet loaded goes to the renderer elsewhere, whose clips fill the registered ones. A hold
// of one on `out` while they are handed over keeps a score that finishes at once (a renderer that cannot
// start) from calling the whole loader done before the last is handed.
void Sound_Loader::State::Hand_Over(const std::shared_ptr<State>& self,
                                    const std::function<void(std::shared_ptr<Score_Request>)>& render) {
    std::lock_guard<std::mutex> guard(lock);
    const auto finished = [self] {
        if (--self->out == 0) self->done = true;
    };
    ++out;
    for (; at < scores.size(); ++at) {
        const Score& s = scores[at];
        auto r = std::make_shared<Score_Request>();
        r->name = s.file.filename().string();
        r->text = s.text;
        r->key = s.hash;
        r->clips = s.names;
        r->fill = [self, score = at](std::size_t clip, std::vector<std::int16_t> pcm) {
            const std::vector<std::shared_ptr<Clip>>& clips = self->scores[score].clips;
            if (clip < clips.size() && !clips[clip]->Ready() && pcm.size() % 2 == 0)
                clips[clip]->Fill(std::move(pcm));
        };
        r->finished = [finished](const std::string& error) {
            if (!error.empty()) Log::Error("a sound cannot be made: " + error);
            finished();
        };
        ++out;
        render(std::move(r));
    }
    finished();
}

Sound_Loader::Sound_Loader(Resources& resources, const fs::path& asset_root, const fs::path& cache_dir)
    : m_State(std::make_shared<State>()) {
    m_State->cache_dir = cache_dir;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(asset_root / "audio", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) throw Score_Error((asset_root / "audio").string() + ": cannot be read (" + ec.message() + ")");
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string error;
        std::optional<std::string> text = Read_File(f, Max_Score_Bytes, &error);
        if (!text) throw Score_Error(error.empty() ? f.string() + ": cannot be read" : error);
        State::Score s;
        s.file = f;
        s.hash = Fnv1a(*text);
        s.names = Score_Clip_Names(*text, f.string());
        s.text = std::move(*text);
        for (const std::string& name : s.names) {
            s.clips.push_back(std::make_shared<Clip>());
            resources.Register_Object<Clip>("Audio/" + name, s.clips.back());
        }
        m_State->scores.push_back(std::move(s));
    }
}

Sound_Loader::~Sound_Loader() {
    m_State->stop = true;
    if (m_State->thread.joinable()) m_State->thread.join();
}

namespace {

Routine Load_After_First_Frame(std::shared_ptr<Sound_Loader::State> s, Engine* engine,
                               bool (*step)(Sound_Loader::State&)) {
    // In the routine phase of the second frame the first has been drawn and shown.
    while (engine->Frame_Count() < 2)
        co_await Next_Frame();
    if (const auto& render = engine->Services().render_score) {
        s->Hand_Over(s, render);
        co_return;
    }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No thread and nowhere else to render: here, at once.
    while (!s->stop && step(*s)) {
    }
#else
    s->thread = std::thread([s, step] {
        while (!s->stop && step(*s)) {
        }
    });
#endif
}

bool Step_State(Sound_Loader::State& s) {
    return s.Step();
}

} // namespace

void Sound_Loader::Start_After_First_Frame(Engine& engine) {
    Let_Run(Load_After_First_Frame(m_State, &engine, Step_State));
}

bool Sound_Loader::Step() {
    return m_State->Step();
}

void Sound_Loader::Finish() {
    while (m_State->Step()) {
    }
}

bool Sound_Loader::Done() const {
    return m_State->done;
}

void Load_Sounds(Resources& resources, const fs::path& asset_root, const fs::path& cache_dir) {
    Sound_Loader(resources, asset_root, cache_dir).Finish();
}

} // namespace host
