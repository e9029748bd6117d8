#pragma once
// The small synthesiser that turns the scores in assets/audio/ into clips (Sound_Loader.h loads them).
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
#include <chrono>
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
// The names of a score's clips, in the order Render_Score renders them, without rendering any; and one
// clip rendered alone (the same samples as Render_Score gives it).
std::vector<std::string> Score_Clip_Names(std::string_view json_text, const std::string& file);
Rendered_Clip Render_Score_Clip(std::string_view json_text, const std::string& file, const std::string& name);

struct Clip_Plan;

// One clip rendered a part at a time, for a thread that must see a stop soon (the sound loader's): the
// score is read and checked when it is made (a Score_Error then), Step renders its notes for about
// `budget` and says whether all are in, Take renders what is left and gives the clip (the same samples as
// Render_Score_Clip).
class Clip_Rendering {
public:
    Clip_Rendering(std::string_view json_text, const std::string& file, const std::string& name);
    ~Clip_Rendering();
    Clip_Rendering(const Clip_Rendering&) = delete;
    Clip_Rendering& operator=(const Clip_Rendering&) = delete;
    bool Step(std::chrono::steady_clock::duration budget);
    Rendered_Clip Take();

private:
    std::unique_ptr<Clip_Plan> m_Plan;
};

} // namespace host
