#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace host {

std::shared_ptr<Clip> Clip::From_Float(const std::vector<float>& samples) {
    auto c = std::make_shared<Clip>();
    c->pcm.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        c->pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return c;
}

bool Mixer::Sound::Add_To(float* out, int frames, float gain, float gain_step) {
    if (!clip || clip->Frames() == 0) return false;
    const std::int16_t* s = clip->pcm.data();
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

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * Channels, 0.0f);
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& v : m_Voices) {
        if (!v.used) continue;
        if (v.fade_left > 0) {
            int n = std::min(frames, v.fade_left);
            float gain = static_cast<float>(v.fade_left) / Fade_Frames;
            if (!v.fading.Add_To(out, n, gain, -1.0f / Fade_Frames)) v.fade_left = 0;
            v.fade_left = std::max(0, v.fade_left - n);
            if (v.fade_left == 0) v.fading = Sound{};
        }
        if (v.playing && !v.sound.Add_To(out, frames, 1.0f, 0.0f)) v.playing = false;
    }
    for (int i = 0; i < frames * Channels; ++i)
        out[i] = std::clamp(out[i] * m_Master, -1.0f, 1.0f);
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
    for (std::size_t i = 0; i < m_Voices.size(); ++i)
        if (!m_Voices[i].used) {
            m_Voices[i] = Voice{};
            m_Voices[i].used = true;
            return static_cast<int>(i);
        }
    m_Voices.push_back(Voice{});
    m_Voices.back().used = true;
    return static_cast<int>(m_Voices.size() - 1);
}

void Mixer::Remove_Voice(int voice) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice >= 0 && voice < static_cast<int>(m_Voices.size())) m_Voices[voice] = Voice{};
}

void Mixer::Cut(Voice& v) {
    if (!v.playing) return;
    v.fading = std::move(v.sound);
    v.fade_left = Fade_Frames;
    v.sound = Sound{};
    v.playing = false;
}

void Mixer::Play(int voice, std::shared_ptr<const Clip> clip, bool loop, float volume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice < 0 || voice >= static_cast<int>(m_Voices.size()) || !m_Voices[voice].used) return;
    auto& v = m_Voices[voice];
    Cut(v);
    v.sound.clip = std::move(clip);
    v.sound.position = 0;
    v.sound.loop = loop;
    v.sound.volume = volume;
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
