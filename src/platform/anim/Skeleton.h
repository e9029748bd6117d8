#pragma once
// A small 2-D skeletal runtime.
//
// Skeleton_Data is the shared, read-only description of a skeleton: bones with their setup pose (each
// bone's parent comes before it), slots (a place on a bone where a skin hangs its parts, listed in drawing
// order), skins (for each slot, vector parts drawn from the art library by name) and animations (keyframes
// on bone rotation, translation and scale, and on slot opacity).
//
// Skeleton_View is the component that shows one skeleton: its own pose of the bones and slots, a skin,
// and track 0, which plays one animation, once or looping. Each Animate it advances the track, poses the
// bones from the setup pose plus the animation, and Draw hangs the skin's parts on the bones.
//
// The data live in assets/anim/<Name>.json; Load_Skeletons registers them as the resources "Anim/<Name>".
// The file format:
//   { "bones": [ {"name", "parent", "x", "y", "rotation", "scale_x", "scale_y"} ],      (parent by name)
//     "slots": [ {"name", "bone", "color": "RRGGBBAA"} ],
//     "skins": { "<skin>": { "<slot>": [ {"art", "x", "y", "w", "h", "rotation", "color"} ] } },
//     "animations": { "<name>": { "duration": s,
//         "bones": { "<bone>": { "rotate": [{"time", "angle", "curve"}], "translate": [{"time", "x", "y"}],
//                                "scale": [{"time", "x", "y"}] } },
//         "slots": { "<slot>": { "alpha": [{"time", "value"}] } } } } }
// "curve" is "linear" (the default), "smooth" (ease in and out) or "stepped", and shapes the way from a key
// to the next. Anything malformed is an error that names the file and the path inside it.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math.h"
#include "platform/render/Renderer.h"

namespace host {

class Resources;

enum class Curve { Linear, Smooth, Stepped };

struct Bone_Data {
    std::string name;
    int parent = -1; // index of an earlier bone, -1 for a root
    float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
};

struct Slot_Data {
    std::string name;
    int bone = 0;
    Color color{1, 1, 1, 1};
};

// A vector part: a piece of art, placed in its bone's space.
struct Part_Data {
    std::string art;
    float x = 0, y = 0, w = 50, h = 50, rotation = 0;
    Color color{1, 1, 1, 1};
};

struct Skin_Data {
    std::string name;
    std::vector<std::vector<Part_Data>> parts; // by slot index; a slot without parts shows nothing
};

struct Anim_Key {
    float time = 0;
    float a = 0, b = 0; // angle; or x and y; or the alpha in a
    Curve curve = Curve::Linear;
};

struct Bone_Timeline {
    int bone = 0;
    std::vector<Anim_Key> rotate, translate, scale; // each sorted by time
};

struct Slot_Timeline {
    int slot = 0;
    std::vector<Anim_Key> alpha;
};

struct Animation_Data {
    std::string name;
    float duration = 0;
    std::vector<Bone_Timeline> bones;
    std::vector<Slot_Timeline> slots;
};

struct Skeleton_Data {
    std::string name;
    std::vector<Bone_Data> bones;
    std::vector<Slot_Data> slots;
    std::vector<Skin_Data> skins;
    std::vector<Animation_Data> animations;

    const Skin_Data* Find_Skin(std::string_view skin) const;
    const Animation_Data* Find_Animation(std::string_view animation) const;
    int Find_Bone(std::string_view bone) const;
    int Find_Slot(std::string_view slot) const;
};

// Thrown for malformed skeleton data: what() reads "<file>: <path inside it>: <what is wrong>".
class Skeleton_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses skeleton data from JSON text; `file` names it in errors.
Skeleton_Data Parse_Skeleton(std::string_view json_text, const std::string& file);
// Only a regular file of at most Max_Skeleton_File_Bytes is read.
constexpr std::size_t Max_Skeleton_File_Bytes = 4u << 20;
Skeleton_Data Load_Skeleton_File(const std::filesystem::path& file);
// Reads <asset_root>/anim/Block.json and Tile.json and registers them as the resources "Anim/Block" and
// "Anim/Tile" (type Skeleton_Data). Throws Skeleton_Error when a file is missing or malformed.
void Load_Skeletons(Resources& resources, const std::filesystem::path& asset_root);

// The pose of one bone, local to its parent.
struct Bone_Pose {
    float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
};

class Skeleton_View : public Renderer {
public:
    // Seconds of animation per second of game time.
    float time_scale = 1;

    // The data this view shows. Setting other data rebuilds the skeleton.
    void Set_Data(std::shared_ptr<const Skeleton_Data> data);
    const std::shared_ptr<const Skeleton_Data>& Data() const { return m_Data; }
    // A full re-initialisation from the data: setup pose, no skin, nothing on the track.
    void Rebuild();

    // Shows the skin of that name (false, and no skin, when the data has none).
    bool Set_Skin(std::string_view skin);
    const std::string& Skin_Name() const { return m_Skin_Name; }
    // Every slot back to its setup colour and opacity.
    void Set_Slots_To_Setup_Pose();
    // Every bone back to its setup pose.
    void Set_Bones_To_Setup_Pose();

    // Plays the animation on track 0 from its beginning (false, and the track emptied, when there is none).
    bool Set_Animation(int track, std::string_view animation, bool loop);
    const Animation_Data* Current_Animation() const { return m_Animation; }
    float Track_Time() const { return m_Track_Time; }
    bool Track_Loops() const { return m_Loop; }

    const std::vector<Bone_Pose>& Bones() const {
        Flush();
        return m_Bones;
    }
    const std::vector<Color>& Slot_Colors() const {
        Flush();
        return m_Slot_Colors;
    }
    // The bone's transform into the view's node space.
    const Transform2D& Bone_World(int bone) const {
        Flush();
        return m_World[static_cast<std::size_t>(bone)];
    }
    void Update_World();

    unsigned Phases() const override { return Phase_Animate | Phase_Draw; }
    void Animate(float dt) override;
    void Draw(Canvas& canvas, const Draw_State& state) override;

private:
    void Apply_Animation();
    // Animate only moves the track's time; the pose at that time is sampled when it is first looked at
    // (drawn, read, or changed), so that a view nobody draws (the headless game of the bot and the
    // tools) costs nothing per frame. Sampling is a function of the time alone, so the pose seen is the
    // same as if every frame had sampled it.
    void Flush() const {
        if (m_Stale) const_cast<Skeleton_View*>(this)->Apply_Animation();
    }
    bool m_Stale = false; // the track moved since the pose was last sampled

    std::shared_ptr<const Skeleton_Data> m_Data;
    std::vector<Bone_Pose> m_Bones;
    std::vector<Transform2D> m_World;
    std::vector<Color> m_Slot_Colors;
    const Skin_Data* m_Skin = nullptr;
    std::string m_Skin_Name;
    const Animation_Data* m_Animation = nullptr;
    float m_Track_Time = 0;
    bool m_Loop = false;
};

// The value of a timeline at `time` (keys sorted by time): before the first key its value, after the last
// the last's. For a timeline of two values, `b` receives the second.
float Sample_Keys(const std::vector<Anim_Key>& keys, float time, float* b = nullptr);

} // namespace host
