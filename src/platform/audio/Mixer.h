#pragma once
// The software mixer: every sound of the game is a clip of PCM samples played by an audio player; the
// mixer adds up the players that are playing, each scaled by the volume of its bus (the music, the
// effects), scales the sum by the master volume and hands it to the backend's audio device, which pulls
// it from its own thread through Mix().
//
// Many effects at once (three monsters' spells starting in the same frame) add up in phase past full
// scale. The sum therefore keeps headroom (it is scaled by Headroom), and a limiter holds the peaks under
// Ceiling: it looks Look_Ahead frames ahead, so that the gain comes down smoothly over that millisecond
// before a peak instead of on it, and lets the gain back up over about 80 ms. Below the ceiling the
// limiter changes nothing but the time: the mix comes out Look_Ahead frames late.
//
// A sound that is cut (Stop, or a new Play on a voice still playing) does not end on the spot, which
// would click: it fades out over Fade_Frames while the voice goes on with its new clip. A looping clip
// wraps from its last frame straight to its first; scores are rendered so that the two meet.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// Interleaved stereo 16-bit samples at Mixer::Sample_Rate: the music alone is half a minute, and 16 bits
// keep it at 6 MB (at 48 kHz) where floats would take 12.
//
// A clip may be handed out before its samples exist (the sounds are loaded after the first frame, see
// Sound_Loader.h): it is filled once, from any thread, and until then it has no frames. The mixer holds a
// looping clip that is not ready at its start and plays it once it is; a sound that plays once and is not
// ready is left out (late, it would be out of place). The samples are the clip's own, or a view into
// something `keep` holds alive (the mapped sound cache).
class Clip {
public:
    Clip() = default; // to be filled
    explicit Clip(std::vector<std::int16_t> pcm) { Fill(std::move(pcm)); }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    // From samples in -1..1 (clamped).
    static std::shared_ptr<Clip> From_Float(const std::vector<float>& samples);

    // Either, once: left, right, left, right, ...
    void Fill(std::vector<std::int16_t> pcm);
    void Fill(std::shared_ptr<const void> keep, const std::int16_t* samples, std::size_t frames);

    bool Ready() const { return m_Ready.load(std::memory_order_acquire); }
    std::size_t Frames() const { return Ready() ? m_Frames : 0; }
    const std::int16_t* Samples() const { return Ready() ? m_Samples : nullptr; } // 2 * Frames() values
    float Sample(std::size_t i) const { return static_cast<float>(m_Samples[i]) * (1.0f / 32767.0f); }
    std::vector<std::int16_t> Pcm() const { return {Samples(), Samples() + 2 * Frames()}; }
    // A clip played from the mapped sound cache lets its pages go when it is no longer heard (they come
    // back from the file if it plays again): half a minute of music is 6 MB that would stay resident.
    void Let_Pages_Go() const;
    // The samples moved out of a clip that nothing plays (one just rendered), which is left empty.
    std::vector<std::int16_t> Release_Pcm() {
        m_Ready.store(false, std::memory_order_relaxed);
        m_Samples = nullptr;
        m_Frames = 0;
        return std::move(m_Pcm);
    }

private:
    std::vector<std::int16_t> m_Pcm;
    std::shared_ptr<const void> m_Keep;
    const std::int16_t* m_Samples = nullptr;
    std::size_t m_Frames = 0;
    std::atomic<bool> m_Ready{false};
};

// What a sound is, for its volume: the music or an effect.
enum class Bus { Music = 0, Effects = 1 };

class Mixer {
public:
    // 48 kHz on the desktop. In the browser 24 kHz: a phone's speaker loses nothing of the synthesiser's
    // sounds at it (they stay under 12 kHz, the filters' cut-offs above it change nothing), the rendered
    // sounds take half the memory (10 MB, not 21) and half the time to make, and Web Audio resamples them
    // to the device's rate.
#if defined(__EMSCRIPTEN__)
    static constexpr int Sample_Rate = 24000;
#else
    static constexpr int Sample_Rate = 48000;
#endif
    static constexpr int Channels = 2;
    static constexpr float Headroom = 0.75f;              // the gain of the sum of the voices (about -2.5 dB)
    static constexpr float Ceiling = 0.9f;                // the limiter's highest output (about -0.9 dB)
    static constexpr int Look_Ahead = Sample_Rate / 1000; // frames (1 ms): the limiter's delay

    // Fills `frames` stereo frames of `out` with the current mix. Called from the audio thread.
    void Mix(float* out, int frames);

    void Set_Master_Volume(float volume);
    float Master_Volume() const;
    // The volume of one bus, 0 to 1 (1 at first). A change glides over the next block instead of
    // jumping.
    void Set_Bus_Volume(Bus bus, float volume);
    float Bus_Volume(Bus bus) const;

    // Voices: a handle per audio player; the mixer keeps its position.
    int Add_Voice();
    void Remove_Voice(int voice);
    void Play(int voice, std::shared_ptr<const Clip> clip, bool loop, float volume = 1,
              Bus bus = Bus::Effects);
    void Stop(int voice);
    bool Is_Playing(int voice) const;

    // The length of the fade of a cut sound (about 5 ms).
    static constexpr int Fade_Frames = Sample_Rate * 256 / 48000;

private:
    struct Sound {
        std::shared_ptr<const Clip> clip;
        std::size_t position = 0;
        bool loop = false;
        float volume = 1;
        Bus bus = Bus::Effects;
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
    // The peak limiter after the sum: `frames` stereo frames of out, in place, Look_Ahead frames late.
    class Limiter {
    public:
        Limiter();
        void Process(float* out, int frames);

    private:
        float m_Delay[Look_Ahead * 2] = {}; // the frames on their way out, a ring
        float m_Need[Look_Ahead + 1];       // per frame in the ring and the newest: the gain it needs
        int m_At = 0;                       // the oldest frame of m_Delay
        int m_Need_At = 0;                  // the newest entry of m_Need
        float m_Gain = 1;
    };
    void Cut(Voice& v); // hands the playing sound to the fade
    mutable std::mutex m_Lock;
    std::vector<Voice> m_Voices;
    std::vector<int> m_Free; // voices removed, for Add_Voice to hand out again (so adding stays O(1))
    float m_Master = 1;
    float m_Bus[2] = {1, 1};       // the volumes asked for
    float m_Bus_Heard[2] = {1, 1}; // the volumes of the last block mixed: a change glides from them
    Limiter m_Limiter;
};

} // namespace host
