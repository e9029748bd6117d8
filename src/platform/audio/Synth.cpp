// Rendering scores into clips.
//
// For each clip: expand the tracks' notes (patterns, chords, rests, loudness) into timed events, render
// every event with its instrument (an oscillator with vibrato and slide, an optional detuned second voice,
// noise, a low-pass and an ADSR envelope) into a stereo buffer with equal-power panning, run the echo,
// and scale by the clip's gain. A looping clip writes modulo its length and runs the echo over the buffer
// twice, keeping the second pass, so that its end flows into its beginning.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Files.h"
#include "base/Json_Text.h"
#include "base/Log.h"
#include "platform/Resources.h"
#include "platform/audio/Synth.h"

namespace host {

namespace {

using json = nlohmann::json;
constexpr float Pi = 3.14159265358979f;
constexpr float Rate = static_cast<float>(Mixer::Sample_Rate);

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// The bounds of a score. A clip lasts at most Max_Clip_Seconds (the sound cache holds no longer one), and
// the notes of a clip, with their release, sound for at most Max_Voice_Seconds together, so that rendering
// stays short; the shipped scores are far inside both.
constexpr float Max_Clip_Seconds = 600;
constexpr float Max_Voice_Seconds = 3600;
constexpr std::size_t Max_Notes = 20000;   // notes of one track, patterns expanded
constexpr float Max_Envelope_Seconds = 10; // attack, decay, release
constexpr float Max_Note_Beats = 256;
constexpr float Any = 1e6f; // values whose effect is clamped: only kept finite

struct Instrument {
    Wave wave = Wave::Sine;
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
    float cutoff = 0, slide = 0, vibrato = 0, vibrato_rate = 5, detune = 0, noise = 0;
};

struct Event {
    float start = 0, length = 0; // seconds
    float semitone = 0;          // from A4
    float loudness = 1;
};

class Reader {
public:
    explicit Reader(const std::string& file) : m_File(file) {}
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw Score_Error(m_File + ": " + (path.empty() ? "/" : path) + ": " + what);
    }
    // A number from lo to hi: every value of a score has a bound, so that no score asks for more sound
    // than a clip may hold (and no double is cast to a float it does not fit).
    float Number(const json& obj, const std::string& path, const char* key, float fallback, float lo,
                 float hi) const {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_number()) Fail(path + "/" + key, "expected a number");
        const double v = it->get<double>();
        if (!(v >= lo && v <= hi))
            Fail(path + "/" + key, "expected a number from " + Shown(lo) + " to " + Shown(hi));
        return static_cast<float>(v);
    }
    static std::string Shown(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    std::string Text(const json& obj, const std::string& path, const char* key, const char* fallback) const {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (!fallback) Fail(path, std::string("missing \"") + key + "\"");
            return fallback;
        }
        if (!it->is_string()) Fail(path + "/" + key, "expected a string");
        return it->get<std::string>();
    }
    bool Flag(const json& obj, const std::string& path, const char* key, bool fallback) const {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_boolean()) Fail(path + "/" + key, "expected true or false");
        return it->get<bool>();
    }
    void Need_Object(const json& j, const std::string& path) const {
        if (!j.is_object()) Fail(path, "expected an object");
    }

private:
    const std::string& m_File;
};

Instrument Read_Instrument(const Reader& r, const json& j, const std::string& p) {
    r.Need_Object(j, p);
    Instrument in;
    std::string w = r.Text(j, p, "wave", "sine");
    if (w == "sine")
        in.wave = Wave::Sine;
    else if (w == "triangle")
        in.wave = Wave::Triangle;
    else if (w == "square")
        in.wave = Wave::Square;
    else if (w == "saw")
        in.wave = Wave::Saw;
    else if (w == "noise")
        in.wave = Wave::Noise;
    else
        r.Fail(p + "/wave", "unknown wave \"" + w + "\"");
    in.attack = std::max(0.001f, r.Number(j, p, "attack", in.attack, 0, Max_Envelope_Seconds));
    in.decay = std::max(0.001f, r.Number(j, p, "decay", in.decay, 0, Max_Envelope_Seconds));
    in.sustain = std::clamp(r.Number(j, p, "sustain", in.sustain, -Any, Any), 0.0f, 1.0f);
    in.release = std::max(0.002f, r.Number(j, p, "release", in.release, 0, Max_Envelope_Seconds));
    in.cutoff = r.Number(j, p, "cutoff", 0, 0, 48000);
    in.slide = r.Number(j, p, "slide", 0, -96, 96);
    in.vibrato = r.Number(j, p, "vibrato", 0, -24, 24);
    in.vibrato_rate = r.Number(j, p, "vibrato_rate", 5, 0, 100);
    in.detune = r.Number(j, p, "detune", 0, -1200, 1200);
    in.noise = std::clamp(r.Number(j, p, "noise", 0, -Any, Any), 0.0f, 1.0f);
    return in;
}

// "C4", "F#3", "Bb5": semitones from A4; false when the text is no pitch.
bool Parse_Pitch(std::string_view t, float& semitone) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return false;
    int s = base[t[0] - 'A'];
    std::size_t i = 1;
    if (t[i] == '#')
        s += 1, ++i;
    else if (t[i] == 'b')
        s -= 1, ++i;
    if (i + 1 != t.size() || t[i] < '0' || t[i] > '8') return false;
    int octave = t[i] - '0';
    semitone = static_cast<float>(s + (octave - 4) * 12 - 9);
    return true;
}

bool Parse_Float(std::string_view t, float& out) {
    if (t.empty()) return false;
    std::string s(t);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

struct Note_Context {
    const Reader& r;
    const json& patterns;
    std::string path;
    float beat_seconds;
    float transpose;
    std::vector<Event>& out;
    float beat = 0;
    float loudness = 1;
};

void Expand(Note_Context& c, const std::string& notes, int depth) {
    if (depth > 8) c.r.Fail(c.path, "patterns nest too deep");
    std::istringstream in(notes);
    std::string tok;
    while (in >> tok) {
        if (tok[0] == '@') {
            auto it = c.patterns.find(tok.substr(1));
            if (it == c.patterns.end() || !it->is_string())
                c.r.Fail(c.path, "no pattern \"" + tok.substr(1) + "\"");
            Expand(c, it->get<std::string>(), depth + 1);
            continue;
        }
        if (tok[0] == 'v') {
            if (!Parse_Float(std::string_view(tok).substr(1), c.loudness) || c.loudness < 0 || c.loudness > 4)
                c.r.Fail(c.path, "bad loudness \"" + tok + "\" (from 0 to 4)");
            continue;
        }
        std::string_view t = tok;
        float beats = 1;
        if (auto colon = t.find(':'); colon != std::string_view::npos) {
            if (!Parse_Float(t.substr(colon + 1), beats) || beats <= 0 || beats > Max_Note_Beats)
                c.r.Fail(c.path, "bad length in \"" + tok + "\" (above 0, at most " +
                                     Reader::Shown(Max_Note_Beats) + " beats)");
            t = t.substr(0, colon);
        }
        if (t != "r") {
            std::size_t from = 0;
            while (from <= t.size()) {
                std::size_t plus = t.find('+', from);
                std::string_view p =
                    t.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from);
                Event e;
                if (!Parse_Pitch(p, e.semitone)) c.r.Fail(c.path, "bad note \"" + tok + "\"");
                e.semitone += c.transpose;
                e.start = c.beat * c.beat_seconds;
                e.length = beats * c.beat_seconds;
                e.loudness = c.loudness;
                c.out.push_back(e);
                if (c.out.size() > Max_Notes)
                    c.r.Fail(c.path, "more than " + std::to_string(Max_Notes) + " notes, patterns expanded");
                if (plus == std::string_view::npos) break;
                from = plus + 1;
            }
        }
        c.beat += beats;
    }
}

// A sine table: the oscillators' one expensive function, looked up with linear interpolation.
struct Sine_Table {
    static constexpr int Size = 4096;
    float v[Size + 1];
    Sine_Table() {
        for (int i = 0; i <= Size; ++i)
            v[i] = std::sin(2 * Pi * static_cast<float>(i) / Size);
    }
    float operator()(float phase) const { // phase in [0, 1)
        float x = phase * Size;
        int i = static_cast<int>(x);
        float f = x - static_cast<float>(i);
        return v[i] + (v[i + 1] - v[i]) * f;
    }
};
const Sine_Table& Sin_Table() {
    static const Sine_Table t;
    return t;
}

inline float Noise(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
}

template <Wave W>
inline float Oscillator(float phase, std::uint32_t& noise) {
    if constexpr (W == Wave::Sine) return Sin_Table()(phase);
    if constexpr (W == Wave::Triangle) return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    if constexpr (W == Wave::Square) return phase < 0.5f ? 0.6f : -0.6f;
    if constexpr (W == Wave::Saw) return 2 * phase - 1;
    if constexpr (W == Wave::Noise) return Noise(noise);
}

// The envelope's level at t seconds for a note held `gate` seconds.
float Envelope(const Instrument& in, float gate, float t) {
    auto held = [&](float u) {
        if (u < in.attack) return u / in.attack;
        u -= in.attack;
        if (u < in.decay) return 1 - (1 - in.sustain) * u / in.decay;
        return in.sustain;
    };
    if (t < gate) return held(t);
    return std::max(0.0f, held(gate) * (1 - (t - gate) / in.release));
}

// Adds one event into `buf` (stereo); with `wrap` the writes go round the buffer. Pitch and envelope move
// slowly next to the waveform: they are worked out every Control_Frames frames, the envelope in between
// by a straight line (it is made of straight lines).
template <Wave W>
void Render_Event(const Instrument& in, const Event& e, float volume, float pan, std::vector<float>& buf,
                  bool wrap, std::uint32_t seed) {
    constexpr int Control_Frames = 16;
    const std::size_t frames = buf.size() / 2;
    const float gate = e.length;
    // An envelope without sustain is silent from the end of its decay on: no need to render further.
    const float audible =
        in.sustain > 0 || gate < in.attack + in.decay ? gate + in.release : in.attack + in.decay;
    const int n = static_cast<int>(audible * Rate);
    std::size_t at = static_cast<std::size_t>(e.start * Rate);
    if (at >= frames) {
        if (!wrap) return;
        at %= frames;
    }
    const float base = 440.0f * std::exp2(e.semitone / 12.0f);
    const float angle = (pan + 1) * 0.25f * Pi;
    const float gl = std::cos(angle) * volume * e.loudness, gr = std::sin(angle) * volume * e.loudness;
    const float detune = std::exp2(in.detune / 1200.0f);
    const bool second = in.detune != 0;
    const float lp = in.cutoff > 0 ? 1 - std::exp(-2 * Pi * in.cutoff / Rate) : 1;
    const float noise_mix = in.noise;
    std::uint32_t noise = seed;
    float phase = 0, phase2 = 0.25f, y = 0;
    float* out = buf.data();
    for (int i0 = 0; i0 < n; i0 += Control_Frames) {
        const float t = static_cast<float>(i0) / Rate;
        float semis = in.slide * std::min(t / gate, 1.0f);
        if (in.vibrato != 0) semis += in.vibrato * Sin_Table()(std::fmod(t * in.vibrato_rate, 1.0f));
        // A pitch above half the sample rate cannot sound; held there, a step stays under a whole period,
        // so the phase stays in [0, 1) (a high note slid up four octaves would step past it).
        const float inc = std::min(base * (semis != 0 ? std::exp2(semis / 12.0f) : 1.0f) / Rate, 0.5f);
        const float inc2 = std::min(inc * detune, 0.5f);
        float env = Envelope(in, gate, t);
        const float env_step = (Envelope(in, gate, t + Control_Frames / Rate) - env) / Control_Frames;
        const int end = std::min(n, i0 + Control_Frames);
        for (int i = i0; i < end; ++i) {
            phase += inc;
            if (phase >= 1) phase -= 1;
            float x = Oscillator<W>(phase, noise);
            if (second) {
                phase2 += inc2;
                if (phase2 >= 1) phase2 -= 1;
                x = 0.5f * (x + Oscillator<W>(phase2, noise));
            }
            if (noise_mix > 0) x += (Noise(noise) - x) * noise_mix;
            y += lp * (x - y);
            out[at * 2] += y * env * gl;
            out[at * 2 + 1] += y * env * gr;
            env += env_step;
            if (++at == frames) {
                if (!wrap) return;
                at = 0;
            }
        }
    }
}

void Render_Event(const Instrument& in, const Event& e, float volume, float pan, std::vector<float>& buf,
                  bool wrap, std::uint32_t seed) {
    switch (in.wave) {
    case Wave::Sine:
        return Render_Event<Wave::Sine>(in, e, volume, pan, buf, wrap, seed);
    case Wave::Triangle:
        return Render_Event<Wave::Triangle>(in, e, volume, pan, buf, wrap, seed);
    case Wave::Square:
        return Render_Event<Wave::Square>(in, e, volume, pan, buf, wrap, seed);
    case Wave::Saw:
        return Render_Event<Wave::Saw>(in, e, volume, pan, buf, wrap, seed);
    case Wave::Noise:
        return Render_Event<Wave::Noise>(in, e, volume, pan, buf, wrap, seed);
    }
}

void Echo(std::vector<float>& buf, float delay_s, float feedback, float mix, bool wrap) {
    const std::size_t frames = buf.size() / 2;
    const std::size_t d = static_cast<std::size_t>(delay_s * Rate);
    if (d == 0 || d >= frames || mix <= 0) return;
    std::vector<float> line(d * 2, 0.0f); // the delayed signal, ring buffer
    std::vector<float> dry = buf;
    const int passes = wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < frames; ++i) {
            std::size_t k = (i % d) * 2;
            for (int ch = 0; ch < 2; ++ch) {
                // Ping-pong: each repeat crosses to the other side.
                float delayed = line[k + static_cast<std::size_t>(ch)];
                float in = dry[i * 2 + static_cast<std::size_t>(ch)];
                buf[i * 2 + static_cast<std::size_t>(ch)] = in + delayed * mix;
                line[k + static_cast<std::size_t>(1 - ch)] = in + delayed * feedback;
            }
        }
    }
}

} // namespace

// A clip read and checked, its notes expanded and its buffer laid out: what is left is rendering its
// notes, one after the other, then the echo and the gain.
struct Clip_Plan {
    struct Track {
        Instrument in;
        float volume, pan;
        std::vector<Event> events;
    };
    Rendered_Clip out;
    std::vector<Track> tracks;
    std::vector<float> samples;
    float echo_s = 0, feedback = 0, mix = 0, gain = 1;
    std::uint32_t seed = 12345;
    std::size_t track = 0, event = 0; // the next note to render

    // Renders notes until every one is in (true) or `more`, asked after each note, says to stop.
    template <class More>
    bool Render_Notes(More&& more) {
        for (;;) {
            while (track < tracks.size() && event == tracks[track].events.size()) {
                ++track;
                event = 0;
            }
            if (track == tracks.size()) return true;
            const Track& t = tracks[track];
            Render_Event(t.in, t.events[event++], t.volume, t.pan, samples, out.loop, seed += 7919);
            if (!more()) return false;
        }
    }
    Rendered_Clip Finish() {
        Echo(samples, echo_s, feedback, mix, out.loop);
        for (float& v : samples)
            v *= gain;
        out.clip = Clip::From_Float(samples);
        samples = {};
        return std::move(out);
    }
};

namespace {

Clip_Plan Plan_Clip(const Reader& r, const json& instruments, const std::string& name, const json& j) {
    std::string p = "/clips/" + name;
    r.Need_Object(j, p);
    Clip_Plan plan;
    Rendered_Clip& out = plan.out;
    out.name = name;
    out.loop = r.Flag(j, p, "loop", false);
    float tempo = r.Number(j, p, "tempo", 120, -Any, Any);
    if (tempo <= 0) r.Fail(p + "/tempo", "expected a tempo above 0");
    if (tempo < 10 || tempo > 2000) r.Fail(p + "/tempo", "expected a tempo from 10 to 2000 beats a minute");
    float beat_s = 60.0f / tempo;
    float transpose = r.Number(j, p, "transpose", 0, -48, 48);
    static const json no_patterns = json::object();
    auto pit = j.find("patterns");
    const json& patterns = pit != j.end() ? *pit : no_patterns;

    auto tit = j.find("tracks");
    if (tit == j.end() || !tit->is_array() || tit->empty())
        r.Fail(p, "expected \"tracks\", an array of tracks");
    using Track = Clip_Plan::Track;
    std::vector<Track>& tracks = plan.tracks;
    float end = 0, voice_seconds = 0;
    for (std::size_t i = 0; i < tit->size(); ++i) {
        const json& t = (*tit)[i];
        std::string tp = p + "/tracks/" + std::to_string(i);
        r.Need_Object(t, tp);
        std::string iname = r.Text(t, tp, "instrument", nullptr);
        auto iit = instruments.find(iname);
        if (iit == instruments.end()) r.Fail(tp + "/instrument", "no instrument \"" + iname + "\"");
        Track tr{Read_Instrument(r, *iit, "/instruments/" + iname),
                 r.Number(t, tp, "volume", 0.5f, 0, 4),
                 std::clamp(r.Number(t, tp, "pan", 0, -Any, Any), -1.0f, 1.0f),
                 {}};
        Note_Context c{
            r,        patterns, tp + "/notes", beat_s, transpose + 12 * r.Number(t, tp, "octave", 0, -4, 4),
            tr.events};
        Expand(c, r.Text(t, tp, "notes", nullptr), 0);
        for (const Event& e : tr.events) {
            end = std::max(end, e.start + e.length + tr.in.release);
            voice_seconds += e.length + tr.in.release;
        }
        if (voice_seconds > Max_Voice_Seconds)
            r.Fail(tp + "/notes", "the notes sound for " + Reader::Shown(voice_seconds) +
                                      " s together, more than a clip's " + Reader::Shown(Max_Voice_Seconds) +
                                      " s");
        tracks.push_back(std::move(tr));
    }
    float echo_beats = 0, feedback = 0, mix = 0;
    if (auto e = j.find("echo"); e != j.end()) {
        r.Need_Object(*e, p + "/echo");
        echo_beats = r.Number(*e, p + "/echo", "beats", 0.75f, 0, 64);
        feedback = std::clamp(r.Number(*e, p + "/echo", "feedback", 0.3f, -Any, Any), 0.0f, 0.9f);
        mix = r.Number(*e, p + "/echo", "mix", 0.3f, 0, 4);
    }
    float seconds = end;
    if (out.loop) {
        float beats = r.Number(j, p, "beats", 0, -Any, Any);
        if (beats <= 0) r.Fail(p + "/beats", "a looping clip needs its length in beats");
        seconds = beats * beat_s;
    } else if (mix > 0) {
        // Until the echo has died down to about -40 dB.
        int repeats = feedback > 0 ? static_cast<int>(std::ceil(std::log(0.01f) / std::log(feedback))) : 1;
        seconds += static_cast<float>(repeats) * echo_beats * beat_s;
    }
    if (!(seconds <= Max_Clip_Seconds))
        r.Fail(p, "lasts " + Reader::Shown(seconds) + " s, longer than a clip may (" +
                      Reader::Shown(Max_Clip_Seconds) + " s)");
    // A loop is exactly its length, not a frame more: the extra frame would be played on every round.
    const std::size_t frames = out.loop ? static_cast<std::size_t>(std::lround(seconds * Rate))
                                        : static_cast<std::size_t>(seconds * Rate) + 1;
    plan.samples.assign(frames * 2, 0.0f);
    plan.echo_s = echo_beats * beat_s;
    plan.feedback = feedback;
    plan.mix = mix;
    plan.gain = r.Number(j, p, "gain", 1, 0, 16);
    return plan;
}

Rendered_Clip Render_Clip(const Reader& r, const json& instruments, const std::string& name, const json& j) {
    Clip_Plan plan = Plan_Clip(r, instruments, name, j);
    plan.Render_Notes([] { return true; });
    return plan.Finish();
}

} // namespace

namespace {

// The score's document, checked as far as its instruments and its clips being objects (no instruments
// are an empty list of them).
json Open_Score(const Reader& r, std::string_view json_text) {
    Json_Failure failure;
    std::optional<json> parsed = Parse_Json(json_text, failure);
    if (!parsed) r.Fail(failure.Pointer(), failure.problem);
    json doc = std::move(*parsed);
    r.Need_Object(doc, "");
    auto iit = doc.find("instruments");
    if (iit == doc.end()) doc["instruments"] = json::object();
    r.Need_Object(doc["instruments"], "/instruments");
    auto cit = doc.find("clips");
    if (cit == doc.end()) r.Fail("", "missing \"clips\"");
    r.Need_Object(*cit, "/clips");
    return doc;
}

} // namespace

std::vector<Rendered_Clip> Render_Score(std::string_view json_text, const std::string& file) {
    Reader r(file);
    const json doc = Open_Score(r, json_text);
    std::vector<Rendered_Clip> out;
    for (const auto& [name, j] : doc["clips"].items())
        out.push_back(Render_Clip(r, doc["instruments"], name, j));
    return out;
}

std::vector<std::string> Score_Clip_Names(std::string_view json_text, const std::string& file) {
    Reader r(file);
    const json doc = Open_Score(r, json_text);
    std::vector<std::string> names;
    for (const auto& [name, j] : doc["clips"].items())
        names.push_back(name);
    return names;
}

Clip_Rendering::Clip_Rendering(std::string_view json_text, const std::string& file, const std::string& name) {
    Reader r(file);
    const json doc = Open_Score(r, json_text);
    auto it = doc["clips"].find(name);
    if (it == doc["clips"].end()) r.Fail("/clips", "no clip \"" + name + "\"");
    m_Plan = std::make_unique<Clip_Plan>(Plan_Clip(r, doc["instruments"], name, *it));
}

Clip_Rendering::~Clip_Rendering() = default;

bool Clip_Rendering::Step(std::chrono::steady_clock::duration budget) {
    if (!m_Plan) return true;
    const auto until = std::chrono::steady_clock::now() + budget;
    return m_Plan->Render_Notes([&] { return std::chrono::steady_clock::now() < until; });
}

Rendered_Clip Clip_Rendering::Take() {
    m_Plan->Render_Notes([] { return true; });
    Rendered_Clip out = m_Plan->Finish();
    m_Plan.reset();
    return out;
}

Rendered_Clip Render_Score_Clip(std::string_view json_text, const std::string& file,
                                const std::string& name) {
    return Clip_Rendering(json_text, file, name).Take();
}

} // namespace host
