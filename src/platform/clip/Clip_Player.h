#pragma once
// Node clips: keyframed animation of the nodes below a node (positions, scales, rotations, opacity), for the
// small scripted scenes of the interface such as the tutorial. A clip has a name, a length and tracks;
// a track names a descendant by path, a property and its keys, and the value between two keys is
// interpolated (eased in and out). The player plays one clip at a time, once or looping.
#include <string>
#include <vector>

#include "platform/Node.h"

namespace host {

enum class Clip_Property { Position_X, Position_Y, Scale, Rotation, Alpha };

struct Clip_Key {
    float time;
    float value;
};

struct Clip_Track {
    std::string path; // below the player's node; "" is the node itself
    Clip_Property property;
    std::vector<Clip_Key> keys; // in time order
};

struct Node_Clip {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<Clip_Track> tracks;

    // The track's value at time t (the first key's value before it, the last key's after it).
    static float Sample(const Clip_Track& track, float t);
};

class Clip_Player : public Component {
public:
    std::vector<Node_Clip> clips;

    // Selects the clip `name` and plays it from its beginning; false when there is no such clip.
    bool Play(const std::string& name);
    void Stop() { m_Playing = false; }
    bool Playing() const { return m_Playing; }
    const std::string& Current() const { return m_Current; }
    float Clip_Time() const { return m_Time; }

    unsigned Phases() const override { return Phase_Animate; }
    void Animate(float dt) override;

private:
    void Apply();
    const Node_Clip* Find(const std::string& name) const;
    std::string m_Current;
    float m_Time = 0;
    bool m_Playing = false;
};

} // namespace host
