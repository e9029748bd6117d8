#pragma once
// Particle effects: a Particle_System is a component with one or more emitters, each with its settings
// (what a particle looks like, how many are born and when, how they move and fade). Play starts every
// emitter from its beginning; Stop ends the emission and lets the living particles finish.
//
// The settings of every effect the game plays come from assets/effects/Effect.json, read by
// Load_Effects into an Effect_Library (resource "Effect/Settings"): for each kind ("Block", "Tile",
// "Tail", "Magic", "Stock", "UI") a list of entries, each with its emitters and the name of its sound
// (a clip "Audio/<sound>", see platform/audio/Synth.h). The file format:
//   { "presets": { "<name>": { <emitter settings> } },
//     "kinds": { "<kind>": [ { "name", "sound", "order", "emitters": [ { "preset": "<name>", <settings> } ] }
//     ] } }
// ("order" is the drawing order of the entry's particles, 2 when left out: above the cells and monsters).
// An emitter starts from its preset (if any) and its own settings override it. Settings, all optional:
//   "art" (a name of the art library), "color_start", "color_end" (RRGGBBAA), "duration" (s of
//   emission), "loop", "burst" (particles at once), "rate" (particles a second), "max", "life_min",
//   "life_max", "speed_min", "speed_max" (units a second), "angle", "spread" (degrees; 90 is up),
//   "size_start", "size_end", "gravity" (units/s², down), "drag" (1/s), "spin" (degrees/s, either way),
//   "radius" (of the disc they are born in), "stretch" (length along the motion per unit of speed),
//   "world_space" (particles stay where they were born while the node moves: trails).
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Random.h"
#include "platform/render/Renderer.h"

namespace host {

class Mixer;
class Resources;

struct Emitter_Settings {
    std::string art = "Round";
    Color color_start{1, 1, 1, 1}, color_end{1, 1, 1, 0};
    float duration = 0.1f;
    bool loop = false;
    int burst = 0;
    float rate = 0;
    int max = 64;
    float life_min = 0.4f, life_max = 0.6f;
    float speed_min = 40, speed_max = 120;
    float angle = 90, spread = 360;
    float size_start = 10, size_end = 2;
    float gravity = 0, drag = 0, spin = 0, radius = 0, stretch = 0;
    bool world_space = false;
};

struct Effect_Entry {
    std::string name;
    std::string sound;
    int order = 2;
    std::vector<Emitter_Settings> emitters;
    // The same emitters, as every node made from the entry shares them (Make_Effect_Node; filled by
    // Parse_Effects, made from `emitters` when empty): the effect pool holds a hundred copies of each
    // entry, and the settings need not be copied a hundred times.
    std::shared_ptr<const std::vector<Emitter_Settings>> shared_emitters;
};

struct Effect_Library {
    struct Kind {
        std::string name;
        std::vector<Effect_Entry> entries;
    };
    std::vector<Kind> kinds;
    // The entries of a kind; null when there is no such kind.
    const std::vector<Effect_Entry>* Find(std::string_view kind) const;
};

class Effect_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<file>: <path inside>: <what is wrong>" for malformed settings.
Effect_Library Parse_Effects(std::string_view json_text, const std::string& file);
// Only a regular file of at most this many bytes is read.
constexpr std::size_t Max_Effect_File_Bytes = 4u << 20;
// Reads <asset_root>/effects/Effect.json and registers it as the resource "Effect/Settings".
void Load_Effects(Resources& resources, const std::filesystem::path& asset_root);

class Particle_System : public Renderer {
public:
    Particle_System();
    explicit Particle_System(std::vector<Emitter_Settings> settings);
    // Settings shared with other systems (they do not change).
    explicit Particle_System(std::shared_ptr<const std::vector<Emitter_Settings>> settings);

    const std::vector<Emitter_Settings>& Emitters() const { return *m_Settings; }

    void Play();
    void Stop();
    // Emitting, or particles still alive.
    bool Is_Playing() const { return m_Emitting || !m_Particles.empty(); }
    bool Is_Emitting() const { return m_Emitting; }
    std::size_t Alive() const { return m_Particles.size(); }

    unsigned Phases() const override { return Phase_Animate | Phase_Draw; }
    void Animate(float dt) override;
    void Draw(Canvas& canvas, const Draw_State& state) override;
    bool Call(std::string_view method, const Args& args) override;

private:
    struct Particle {
        float x, y, vx, vy, age, life, rotation, spin;
        std::size_t emitter;
    };
    struct Emitter_State {
        float time = 0;
        float owed = 0; // fraction of a particle carried to the next frame
        bool done = false;
    };
    void Emit(std::size_t e, int count);

    std::shared_ptr<const std::vector<Emitter_Settings>> m_Settings;
    std::vector<Particle> m_Particles;
    std::vector<Emitter_State> m_State;
    Random m_Rng;
    bool m_Emitting = false;
};

// A node for one effect entry: its Particle_System and, when its sound exists among the resources, an
// Audio_Player with that clip on `mixer`. The node is named after the entry.
std::unique_ptr<Node> Make_Effect_Node(const Effect_Entry& entry, const Resources& resources, Mixer& mixer);

} // namespace host
