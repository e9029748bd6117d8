// Posing and drawing a skeleton.
//
// Each Animate: advance track 0 (wrapping when it loops, holding the last pose when it does not), pose
// every bone from its setup pose plus the animation (rotation and translation add to the setup values,
// scale multiplies them; a slot's opacity is the animation's value), then compute the bones' transforms
// parent first. Bones never keep anything of an earlier frame's pose, so switching animations needs no
// clean-up.
#include <algorithm>
#include <cmath>

#include "platform/anim/Skeleton.h"
#include "platform/render/Art.h"
#include "platform/render/Canvas.h"

namespace host {

namespace {

// Scale acts first, then rotation, then the offset: at 90 degrees with sx 2 the first pair comes
// out as (0, 2), the x axis turned and stretched.
Transform2D Compose(float x, float y, float rotation_deg, float sx, float sy) {
    float r = rotation_deg * Deg_To_Rad;
    float c = std::cos(r), s = std::sin(r);
    return {c * sx, s * sx, -s * sy, c * sy, x, y, 0};
}

float Shape(Curve curve, float t) {
    switch (curve) {
    case Curve::Smooth:
        return t * t * (3 - 2 * t);
    case Curve::Stepped:
        // Holds the earlier key's value for the whole segment; the jump comes when `time` reaches
        // the next key and that key starts its own segment.
        return 0;
    case Curve::Linear:
        break;
    }
    return t;
}

} // namespace

// Keys must be in ascending time order. Outside their range the first or last key's values hold.
// With no keys the result is 0 and `b` is left unwritten.
float Sample_Keys(const std::vector<Anim_Key>& keys, float time, float* b) {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) {
        if (b) *b = keys.front().b;
        return keys.front().a;
    }
    if (time >= keys.back().time) {
        if (b) *b = keys.back().b;
        return keys.back().a;
    }
    // The first key after `time`; keys are few, a binary search keeps long timelines cheap too.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Anim_Key& k) { return t < k.time; });
    // The two early returns leave `time` strictly between the first and last key, so both `next`
    // and the key before it exist.
    const Anim_Key& k1 = *next;
    const Anim_Key& k0 = *(next - 1);
    float span = k1.time - k0.time;
    // The earlier key's curve shapes the segment. With keys 10 at time 1 and 20 at time 3, time
    // 1.5 gives a fraction of 0.25: Linear yields 12.5, Smooth 11.5625.
    float t = span > 0 ? Shape(k0.curve, (time - k0.time) / span) : 1;
    if (b) *b = k0.b + (k1.b - k0.b) * t;
    return k0.a + (k1.a - k0.a) * t;
}

void Skeleton_View::Set_Data(std::shared_ptr<const Skeleton_Data> data) {
    // Setting the same data again keeps the skin, animation and track time; other data drops them
    // all, so they must be set anew.
    if (data == m_Data) return;
    m_Data = std::move(data);
    Rebuild();
}

void Skeleton_View::Rebuild() {
    // Cleared first because the setup and world steps below each call Flush, which must not find a
    // pose of the old data pending.
    m_Stale = false;
    m_Skin = nullptr;
    m_Skin_Name.clear();
    m_Animation = nullptr;
    m_Track_Time = 0;
    m_Loop = false;
    m_Bones.clear();
    m_World.clear();
    m_Slot_Colors.clear();
    if (!m_Data) return;
    m_Bones.resize(m_Data->bones.size());
    m_World.resize(m_Data->bones.size());
    m_Slot_Colors.resize(m_Data->slots.size());
    Set_Bones_To_Setup_Pose();
    Set_Slots_To_Setup_Pose();
    Update_World();
}

bool Skeleton_View::Set_Skin(std::string_view skin) {
    m_Skin = m_Data ? m_Data->Find_Skin(skin) : nullptr;
    m_Skin_Name = m_Skin ? std::string(skin) : std::string();
    return m_Skin != nullptr;
}

void Skeleton_View::Set_Slots_To_Setup_Pose() {
    Flush();
    if (!m_Data) return;
    for (std::size_t i = 0; i < m_Slot_Colors.size(); ++i)
        m_Slot_Colors[i] = m_Data->slots[i].color;
}

void Skeleton_View::Set_Bones_To_Setup_Pose() {
    Flush();
    if (!m_Data) return;
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        const Bone_Data& b = m_Data->bones[i];
        m_Bones[i] = {b.x, b.y, b.rotation, b.scale_x, b.scale_y};
    }
}

bool Skeleton_View::Set_Animation(int track, std::string_view animation, bool loop) {
    if (track != 0) return false; // one track is all the game plays
    Flush();
    m_Animation = m_Data ? m_Data->Find_Animation(animation) : nullptr;
    m_Track_Time = 0;
    m_Loop = loop;
    // Posing at time 0 right away shows the new animation before the next Animate; with no
    // animation found, the bones return to setup.
    Apply_Animation();
    return m_Animation != nullptr;
}

void Skeleton_View::Update_World() {
    Flush();
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        const Bone_Pose& p = m_Bones[i];
        Transform2D local = Compose(p.x, p.y, p.rotation, p.scale_x, p.scale_y);
        int parent = m_Data->bones[i].parent;
        // The parent's entry must already be this pass's result, so the data has to list parents
        // before their children. A negative parent marks a root.
        m_World[i] = parent < 0 ? local : m_World[static_cast<std::size_t>(parent)] * local;
    }
}

void Skeleton_View::Apply_Animation() {
    m_Stale = false;
    if (!m_Data) return;
    Set_Bones_To_Setup_Pose();
    if (m_Animation) {
        float t = m_Track_Time;
        for (const Bone_Timeline& line : m_Animation->bones) {
            Bone_Pose& p = m_Bones[static_cast<std::size_t>(line.bone)];
            float y = 0;
            if (!line.rotate.empty()) p.rotation += Sample_Keys(line.rotate, t);
            if (!line.translate.empty()) {
                p.x += Sample_Keys(line.translate, t, &y);
                p.y += y;
            }
            // The emptiness check matters here: an empty timeline samples as 0 and would collapse
            // the bone instead of leaving its scale alone.
            if (!line.scale.empty()) {
                p.scale_x *= Sample_Keys(line.scale, t, &y);
                p.scale_y *= y;
            }
        }
        // Slot colors are not reset beforehand, so an alpha written by an earlier animation stays
        // until another timeline or Set_Slots_To_Setup_Pose replaces it.
        for (const Slot_Timeline& line : m_Animation->slots)
            if (!line.alpha.empty())
                m_Slot_Colors[static_cast<std::size_t>(line.slot)].a = Sample_Keys(line.alpha, t);
    }
    Update_World();
}

void Skeleton_View::Animate(float dt) {
    if (!m_Animation) return;
    m_Track_Time += dt * time_scale;
    float d = m_Animation->duration;
    // With a duration of 2, reaching 2.2 wraps to 0.2 when looping and otherwise stays at 2.
    if (m_Track_Time >= d) m_Track_Time = m_Loop ? std::fmod(m_Track_Time, d) : d;
    m_Stale = true;
}

void Skeleton_View::Draw(Canvas& canvas, const Draw_State& state) {
    // A skin is only ever found through m_Data, and Rebuild clears it, so having one also means
    // the data is there.
    if (!m_Skin) return;
    Flush();
    for (std::size_t s = 0; s < m_Data->slots.size(); ++s) {
        const Color slot = m_Slot_Colors[s];
        if (slot.a <= 0) continue;
        const Transform2D& bone = m_World[static_cast<std::size_t>(m_Data->slots[s].bone)];
        for (const Part_Data& part : m_Skin->parts[s]) {
            // Read right to left: the part is placed on its bone, the bone in the skeleton, the
            // skeleton in the world.
            canvas.Set_Transform(state.world * bone * Compose(part.x, part.y, part.rotation, 1, 1));
            Draw_Art(canvas, part.art, part.w, part.h, Multiply(part.color, slot));
        }
    }
}

} // namespace host
