#pragma once
// The software mixer: every sound of the game is a clip of PCM samples played by an audio player; the
// mixer adds up the players that are playing, scales the sum by the master volume and hands it to the
// backend's audio device, which pulls it from its own thread through Mix().
//
// A sound that is cut (Stop, or a new Play on a voice still playing) does not end on the spot, which
// would click: it fades out over Fade_Frames while the voice goes on with its new clip. A looping clip
// wraps from its last frame straight to its first; scores are rendered so that the two meet.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// Interleaved stereo 16-bit samples at Mixer::Sample_Rate: the music alone is half a minute, and 16 bits
// keep it at 6 MB where floats would take 12.
struct Clip {
    std::vector<std::int16_t> pcm; // left, right, left, right, ...
    std::size_t Frames() const { return pcm.size() / 2; }
    float Sample(std::size_t i) const { return static_cast<float>(pcm[i]) * (1.0f / 32767.0f); }
    // From samples in -1..1 (clamped).
    static std::shared_ptr<Clip> From_Float(const std::vector<float>& samples);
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

    // The length of the fade of a cut sound (about 5 ms).
    static constexpr int Fade_Frames = 256;

private:
    struct Sound {
        std::shared_ptr<const Clip> clip;
        std::size_t position = 0;
        bool loop = false;
        float volume = 1;
        // Adds up to `frames` frames into out, scaled by gain (which steps by gain_step each frame);
        // false once a clip that does not loop has ended.
        bool Add_To(float* out, int frames, float gain, float gain_step);
    };
    struct Voice {
        Sound sound;
        Sound fading;      // a cut sound on its way out
        int fade_left = 0; // frames of `fading` still to play
        bool playing = false;
        bool used = false;
    };
    void Cut(Voice& v); // hands the playing sound to the fade
    mutable std::mutex m_Lock;
    std::vector<Voice> m_Voices;
    float m_Master = 1;
};

} // namespace host
