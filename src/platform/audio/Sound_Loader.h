#pragma once
// The game's sounds, loaded without holding up the first frame.
//
// Creating the loader reads the scores in <asset_root>/audio/*.json (in name order), takes the names of
// their clips and registers each as the resource "Audio/<name>" (type Clip), empty: everything that plays
// a sound can take its clip at once. The samples come later, score by score, clip by clip:
//   - from the sound cache in the data directory (sounds-<score>.cache, keyed by the text of the score),
//     which is mapped, not read: a clip's pages come into memory as they are played, and they are the
//     file's, which the system can drop and read again, not the heap's;
//   - else rendered by the synthesiser (Synth.h) and written to the cache for the next start.
// Start_After_First_Frame waits for the first frame to be shown, then loads on a thread of its own; where
// the program offers a renderer elsewhere (App_Services::render_score: the browser, which has no threads,
// hands the scores to a worker of the page's), every score is handed to it instead, with the key its
// clips are known by, and the clips come back on the game's thread as they are made. No clip is ever
// rendered inside a frame (a build with neither threads nor a renderer elsewhere renders them all at once,
// after the first frame). Finish loads what is left at once on the caller's thread (tools, tests, the
// gallery).
//
// A score that cannot be parsed throws Score_Error when the loader is created, as before any window
// opens; one whose clips cannot be rendered is logged as an error when it is reached, and its clips stay
// silent.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Engine;
class Resources;

// One score for a renderer elsewhere (App_Services::render_score). `key` names what its clips are made
// from (the score's text, the cache's format, the sample rate): rendered clips kept under another key are
// not these. The calls come on the game's thread: fill for each clip (its index in `clips`, its
// interleaved stereo samples at Mixer::Sample_Rate), in any order, then finished once, with an empty
// error when every clip came; a clip that never came stays silent.
struct Score_Request {
    std::string name; // the score's file name without its folder ("Music.json")
    std::string text;
    std::uint64_t key = 0;
    std::vector<std::string> clips;
    std::function<void(std::size_t clip, std::vector<std::int16_t> pcm)> fill;
    std::function<void(const std::string& error)> finished;
};

class Sound_Loader {
public:
    Sound_Loader(Resources& resources, const std::filesystem::path& asset_root,
                 const std::filesystem::path& cache_dir = {});
    // A thread at work stops after the step in hand (a few milliseconds of a clip).
    ~Sound_Loader();
    Sound_Loader(const Sound_Loader&) = delete;
    Sound_Loader& operator=(const Sound_Loader&) = delete;

    void Start_After_First_Frame(Engine& engine);
    // Loads one step (a score's clips from the cache, or one clip rendered) on the caller's thread;
    // false when nothing is left.
    bool Step();
    void Finish();
    bool Done() const;

    struct State;

private:
    std::shared_ptr<State> m_State;
};

// The loader made, every clip loaded at once (the gallery's way; tests).
void Load_Sounds(Resources& resources, const std::filesystem::path& asset_root,
                 const std::filesystem::path& cache_dir = {});

} // namespace host
