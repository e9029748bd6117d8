/*
 * Samples keyframed tracks and writes the values straight into the nodes they name. Play selects a
 * clip by name, rewinds it and poses the nodes at once; each later Animate moves the time on,
 * wraps or stops it at the clip's length, and poses again through Apply. The clip is looked up by
 * name every time, so no pointer into the public clip list is kept between frames.
 */
#include "platform/clip/Clip_Player.h"

#include <cmath>

#include "platform/render/Renderer.h"

namespace host {

float Node_Clip::Sample(const Clip_Track& track, float t) {
    const auto& k = track.keys;
    if (k.empty()) return 0;
    if (t <= k.front().time) return k.front().value;
    // Finds the first key later than t. Of two later keys at the same time, the second wins from
    // that time on, which gives a jump.
    for (std::size_t i = 1; i < k.size(); ++i) {
        if (t < k[i].time) {
            float span = k[i].time - k[i - 1].time;
            float u = span > 0 ? (t - k[i - 1].time) / span : 1;
            // Smoothstep: a quarter of the way gives 0.0625 * 2.5 = 0.156, half gives 0.5, so the
            // value leaves and reaches keys without speed.
            u = u * u * (3 - 2 * u);
            return k[i - 1].value + (k[i].value - k[i - 1].value) * u;
        }
    }
    return k.back().value;
}

const Node_Clip* Clip_Player::Find(const std::string& name) const {
    for (const Node_Clip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Clip_Player::Play(const std::string& name) {
    if (!Find(name)) return false;
    // Opacity goes through a Draw_Group on the node; add the missing ones now, outside the animate phase.
    for (const Clip_Track& track : Find(name)->tracks) {
        if (track.property != Clip_Property::Alpha) continue;
        Node* n = track.path.empty() ? &Owner() : Owner().Find(track.path);
        if (n && !n->Get<Draw_Group>()) n->Add<Draw_Group>();
    }
    m_Current = name;
    m_Time = 0;
    m_Playing = true;
    Apply();
    return true;
}

void Clip_Player::Animate(float dt) {
    if (!m_Playing) return;
    const Node_Clip* clip = Find(m_Current);
    if (!clip) {
        m_Playing = false;
        return;
    }
    m_Time += dt;
    if (m_Time >= clip->length) {
        if (clip->loop && clip->length > 0) {
            // Keeps the overshoot: at length 2, a time of 2.2 goes on from 0.2.
            m_Time = std::fmod(m_Time, clip->length);
        } else {
            // Pinned to the end so that the Apply below leaves the nodes in the final pose.
            m_Time = clip->length;
            m_Playing = false;
        }
    }
    Apply();
}

void Clip_Player::Apply() {
    const Node_Clip* clip = Find(m_Current);
    if (!clip) return;
    for (const Clip_Track& track : clip->tracks) {
        Node* n = track.path.empty() ? &Owner() : Owner().Find(track.path);
        if (!n) continue;
        float v = Node_Clip::Sample(track, m_Time);
        switch (track.property) {
        case Clip_Property::Position_X:
            n->local_position.x = v;
            break;
        case Clip_Property::Position_Y:
            n->local_position.y = v;
            break;
        case Clip_Property::Scale:
            n->local_scale = {v, v, 1};
            break;
        case Clip_Property::Rotation:
            n->local_rotation.z = v;
            break;
        case Clip_Property::Alpha: {
            if (Draw_Group* g = n->Get<Draw_Group>()) g->alpha = v;
            break;
        }
        }
    }
}

} // namespace host
