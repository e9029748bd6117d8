#pragma once
// The software mixer: every sound of the game is a clip of PCM samples played by an audio player; the
// mixer adds up the players that are playing, scales the sum by the master volume and hands it to the
// backend's audio device, which pulls it from its own thread through Mix().
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// Interleaved stereo float samples at Mixer::Sample_Rate.
struct Clip {
    std::vector<float> samples; // left, right, left, right, ...
    std::size_t Frames() const { return samples.size() / 2; }
};

class Mixer {
public:
    static constexpr int Sample_Rate = 48000;
    static constexpr int Channels = 2;

    // Fills `frames` stereo frames of `out` with the current mix. Called from the audio thread.
    void Mix(float* out, int frames);

    void Set_Master_Volume(float volume);
    float Master_Volume() const;

    // Voices: a handle per audio player; the mixer keeps its position.
    int Add_Voice();
    void Remove_Voice(int voice);
    void Play(int voice, std::shared_ptr<const Clip> clip, bool loop, float volume = 1);
    void Stop(int voice);
    bool Is_Playing(int voice) const;

private:
    struct Voice {
        std::shared_ptr<const Clip> clip;
        std::size_t position = 0;
        bool loop = false;
        bool playing = false;
        bool used = false;
        float volume = 1;
    };
    mutable std::mutex m_Lock;
    std::vector<Voice> m_Voices;
    float m_Master = 1;
};

} // namespace host
