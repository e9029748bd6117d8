#pragma once
// The small synthesiser that turns the scores in assets/audio/ into clips at start-up.
//
// A score file holds instruments and clips:
//   { "instruments": { "<name>": { "wave": "sine|triangle|square|saw|noise", "attack", "decay",
//                                  "sustain", "release" (seconds; sustain a level 0..1), "cutoff" (Hz of
//                                  a gentle low-pass, 0 for none), "slide" (semitones over a note),
//                                  "vibrato" (semitones), "vibrato_rate" (Hz), "detune" (cents of a
//                                  second voice), "noise" (0..1 of noise mixed in) } },
//     "clips": { "<name>": { "tempo" (beats a minute), "loop" (bool), "beats" (length of a loop),
//                            "gain", "transpose" (semitones), "echo": { "beats", "feedback", "mix" },
//                            "patterns": { "<P>": "<notes>" },
//                            "tracks": [ { "instrument", "volume", "pan" (-1..1), "octave",
//                                          "notes": "<notes>" } ] } } }
// Notes are tokens separated by spaces: "C4:1" (a pitch and its beats, 1 when left out), "Eb3:0.5",
// "C4+E4+G4:4" (a chord), "r:2" (a rest), "v0.6" (the loudness of the notes that follow), "@P" (the notes
// of pattern P).
//
// A looping clip is exactly `beats` long and is rendered round: what rings on past its end (a release, an
// echo) comes back in at its beginning, so the loop wraps without a seam. Any other clip lasts until its
// last sound has died away.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Mixer.h"

namespace host {

class Resources;

class Score_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rendered_Clip {
    std::string name;
    std::shared_ptr<Clip> clip;
    bool loop = false;
};

// Renders every clip of a score file's text; `file` names it in errors ("<file>: <path>: <what>").
std::vector<Rendered_Clip> Render_Score(std::string_view json_text, const std::string& file);

// Renders every score in <asset_root>/audio/*.json (in name order) and registers each clip as the resource
// "Audio/<name>" (type Clip). The game's music is "Audio/Music_0", the steering tick "Audio/Effect_0"; the
// effect entries name theirs. Throws Score_Error for a malformed score.
//
// Rendering the music takes about as long as the whole start-up may; with a `cache_dir` (the data
// directory) the rendered clips are kept there, keyed by the text of their score, and read back on the
// next start instead of being rendered again. A cache that cannot be written only costs the time.
void Load_Sounds(Resources& resources, const std::filesystem::path& asset_root,
                 const std::filesystem::path& cache_dir = {});

} // namespace host
