#include "platform/audio/Mixer.h"

#include <algorithm>

namespace host {

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * Channels, 0.0f);
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& v : m_Voices) {
        if (!v.used || !v.playing || !v.clip || v.clip->Frames() == 0) continue;
        const auto& s = v.clip->samples;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= v.clip->Frames()) {
                if (!v.loop) {
                    v.playing = false;
                    break;
                }
                v.position = 0;
            }
            out[f * 2] += s[v.position * 2] * v.volume;
            out[f * 2 + 1] += s[v.position * 2 + 1] * v.volume;
            ++v.position;
        }
    }
    for (int i = 0; i < frames * Channels; ++i) out[i] = std::clamp(out[i] * m_Master, -1.0f, 1.0f);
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

void Mixer::Play(int voice, std::shared_ptr<const Clip> clip, bool loop, float volume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice < 0 || voice >= static_cast<int>(m_Voices.size())) return;
    auto& v = m_Voices[voice];
    v.clip = std::move(clip);
    v.position = 0;
    v.loop = loop;
    v.volume = volume;
    v.playing = true;
}

void Mixer::Stop(int voice) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (voice >= 0 && voice < static_cast<int>(m_Voices.size())) m_Voices[voice].playing = false;
}

bool Mixer::Is_Playing(int voice) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return voice >= 0 && voice < static_cast<int>(m_Voices.size()) && m_Voices[voice].playing;
}

} // namespace host
