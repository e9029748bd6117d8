#include "platform/audio/Mixer.h"

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>

namespace host {

std::shared_ptr<Clip> Clip::From_Float(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return std::make_shared<Clip>(std::move(pcm));
}

void Clip::Fill(std::vector<std::int16_t> pcm) {
    m_Pcm = std::move(pcm);
    m_Samples = m_Pcm.data();
    m_Frames = m_Pcm.size() / 2;
    m_Ready.store(true, std::memory_order_release);
}

void Clip::Fill(std::shared_ptr<const void> keep, const std::int16_t* samples, std::size_t frames) {
    m_Keep = std::move(keep);
    m_Samples = samples;
    m_Frames = frames;
    m_Ready.store(true, std::memory_order_release);
}

void Clip::Let_Pages_Go() const {
#if !defined(__EMSCRIPTEN__)
    if (!m_Keep || !Ready()) return; // samples of its own: nothing to give back
    // Only the pages that hold nothing but this clip's samples.
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(m_Samples);
    const std::uintptr_t to = from + m_Frames * 2 * sizeof(std::int16_t);
    const std::uintptr_t first = (from + page - 1) / page * page, last = to / page * page;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#endif
}

bool Mixer::Sound::Add_To(float* out, int frames, float gain, float gain_step) {
    if (!clip) return false;
    if (!clip->Ready()) return loop; // music waits at its start for its samples
    if (clip->Frames() == 0) return false;
    const std::int16_t* s = clip->Samples();
    constexpr float k = 1.0f / 32767.0f;
    const std::size_t n = clip->Frames();
    for (int f = 0; f < frames; ++f) {
        if (position >= n) {
            if (!loop) return false;
            position = 0;
        }
        float g = gain * volume * k;
        out[f * 2] += s[position * 2] * g;
        out[f * 2 + 1] += s[position * 2 + 1] * g;
        ++position;
        gain += gain_step;
    }
    if (position >= n && !loop) return false;
    return true;
}

Mixer::Limiter::Limiter() {
    std::fill(std::begin(m_Need), std::end(m_Need), 1.0f);
}

// For the frame leaving the ring, the gain is the lowest of what every frame still in the ring (and the
// newest) allows it: a frame d frames ahead that needs gain n allows n + (1 - n) d / (Look_Ahead + 1), a
// straight ramp down to n. So the gain is at most n when that frame leaves, whatever came between.
void Mixer::Limiter::Process(float* out, int frames) {
    constexpr int N = Look_Ahead + 1;
    // The release: the gain closes a share of its distance to 1 each frame, 1 - e^-1 of it in 80 ms.
    const float release = 1.0f - std::exp(-1.0f / (0.08f * Sample_Rate));
    for (int f = 0; f < frames; ++f) {
        float* x = out + f * 2;
        const float peak = std::max(std::fabs(x[0]), std::fabs(x[1]));
        m_Need_At = (m_Need_At + 1) % N;
        m_Need[m_Need_At] = peak > Ceiling ? Ceiling / peak : 1.0f;
        float allowed = 1;
        for (int d = 0; d < N; ++d) {
            // The entry d frames after the leaving one: the newest is Look_Ahead frames after it.
            const float n = m_Need[(m_Need_At + 1 + d) % N];
            if (n < 1) allowed = std::min(allowed, n + (1 - n) * static_cast<float>(d) / N);
        }
        m_Gain = std::min(allowed, m_Gain + (1 - m_Gain) * release);
        float* slot = m_Delay + m_At * 2;
        const float l = slot[0] * m_Gain, r = slot[1] * m_Gain;
        slot[0] = x[0];
        slot[1] = x[1];
        m_At = (m_At + 1) % Look_Ahead;
        x[0] = std::clamp(l, -Ceiling, Ceiling);
        x[1] = std::clamp(r, -Ceiling, Ceiling);
    }
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * Channels, 0.0f);
    std::lock_guard<std::mutex> lock(m_Lock);
    const float per_frame = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    for (auto& v : m_Voices) {
        if (!v.used) continue;
        if (v.fade_left > 0) {
            const int b = static_cast<int>(v.fading.bus);
            int n = std::min(frames, v.fade_left);
            float gain = static_cast<float>(v.fade_left) / Fade_Frames * m_Bus_Heard[b];
            if (!v.fading.Add_To(out, n, gain, -m_Bus_Heard[b] / Fade_Frames)) v.fade_left = 0;
            v.fade_left = std::max(0, v.fade_left - n);
            if (v.fade_left == 0) {
                // Music that was cut and has faded out is no longer heard: its pages go, unless a voice
                // still plays it.
                if (v.fading.bus == Bus::Music && v.fading.clip) {
                    bool heard = false;
                    for (const Voice& o : m_Voices)
                        heard = heard || (o.playing && o.sound.clip == v.fading.clip);
                    if (!heard) v.fading.clip->Let_Pages_Go();
                }
                v.fading = Sound{};
            }
        }
        if (v.playing) {
            const int b = static_cast<int>(v.sound.bus);
            const float from = m_Bus_Heard[b];
            if (!v.sound.Add_To(out, frames, from, (m_Bus[b] - from) * per_frame)) v.playing = false;
        }
    }
    m_Bus_Heard[0] = m_Bus[0];
    m_Bus_Heard[1] = m_Bus[1];
    const float gain = m_Master * Headroom;
    for (int i = 0; i < frames * Channels; ++i)
        out[i] *= gain;
    m_Limiter.Process(out, frames);
}

void Mixer::Set_Bus_Volume(Bus bus, float volume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Bus[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::Bus_Volume(Bus bus) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Bus[static_cast<int>(bus)];
}

void Mixer::Set_Master_Volume(float volume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Master = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::Master_Volume() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Master;
}

int Mixer::Add_Voice() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Free.empty()) {
        const int i = m_Free.back();
        m_Free.pop_back();
        m_Voices[static_cast<std::size_t>(i)] = Voice{};
        m_Voices[static_cast<std::size_t>(i)].used = true;
        return i;
    }
    m_Voices.push_back(Voice{});
    m_Voices.back().used = true;
    return static_cast<int>(m_Voices.size() - 1);
}

void Mixer::Remove_Voice(int voice) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice < 0 || voice >= static_cast<int>(m_Voices.size()) || !m_Voices[voice].used) return;
    m_Voices[voice] = Voice{};
    m_Free.push_back(voice);
}

void Mixer::Cut(Voice& v) {
    if (!v.playing) return;
    v.fading = std::move(v.sound);
    v.fade_left = Fade_Frames;
    v.sound = Sound{};
    v.playing = false;
}

void Mixer::Play(int voice, std::shared_ptr<const Clip> clip, bool loop, float volume, Bus bus) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice < 0 || voice >= static_cast<int>(m_Voices.size()) || !m_Voices[voice].used) return;
    auto& v = m_Voices[voice];
    Cut(v);
    v.sound.clip = std::move(clip);
    v.sound.position = 0;
    v.sound.loop = loop;
    v.sound.volume = volume;
    v.sound.bus = bus;
    v.playing = true;
}

void Mixer::Stop(int voice) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice >= 0 && voice < static_cast<int>(m_Voices.size())) Cut(m_Voices[voice]);
}

bool Mixer::Is_Playing(int voice) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return voice >= 0 && voice < static_cast<int>(m_Voices.size()) && m_Voices[voice].playing;
}

} // namespace host
