/*
 * Moves a factor between 0 and 1 by frame time, eases it and hands the result to Apply, which the
 * subclasses turn into opacity, position or scale. Animate uses up the delay first and then steps
 * the factor; changes of the factor go through Set_Factor, so the shown value keeps up with it.
 */
#include "platform/ui/Tween.h"

#include <cmath>

#include "platform/render/Renderer.h"

namespace host {

namespace {
constexpr float End_Epsilon = 1e-5f;
}

float Apply_Ease(Ease e, float t) {
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::In:
        return t * t;
    case Ease::Out:
        return 1 - (1 - t) * (1 - t);
    case Ease::In_Out:
        return t * t * (3 - 2 * t);
    // Rises past 1 before it settles: t 0.5 gives about 1.088, so Apply has to cope with values
    // beyond `to`.
    case Ease::Back_Out: {
        const float s = 1.70158f;
        float u = t - 1;
        return 1 + u * u * ((s + 1) * u + s);
    }
    }
    return t;
}

void Tween::Play_Forward() {
    m_Direction = 1;
    m_Playing = true;
}

void Tween::Play_Reverse() {
    m_Direction = -1;
    m_Playing = true;
}

void Tween::Reset_To_Beginning() {
    m_Delay_Left = delay;
    Set_Factor(m_Direction > 0 ? 0.0f : 1.0f);
}

void Tween::Restart() {
    // Set before the reset, which picks its factor by direction: after a reverse run the tween
    // would otherwise begin at 1.
    m_Direction = 1;
    Reset_To_Beginning();
    Play_Forward();
}

void Tween::Set_Factor(float f) {
    m_Factor = f < 0 ? 0 : (f > 1 ? 1 : f);
    Apply(Apply_Ease(ease, m_Factor));
}

void Tween::On_Finished(Component& target, std::string method) {
    Weak<Component> weak(&target);
    on_finished.push_back([weak, method] {
        if (Component* c = weak.Get()) c->Call(method, {});
    });
}

void Tween::Animate(float dt) {
    if (!m_Playing) return;
    if (m_Delay_Left > 0) {
        m_Delay_Left -= dt;
        if (m_Delay_Left > 0) return;
        // What the delay leaves of the frame moves the tween: 0.010 s of delay in a 0.016 s frame
        // leaves 0.006.
        dt = -m_Delay_Left;
        m_Delay_Left = 0;
    }
    // Without a duration, a step of 2 carries any factor past either end, so a Once tween finishes
    // in this frame.
    float step = duration > 0 ? dt / duration : 2.0f;
    float f = m_Factor + m_Direction * step;
    switch (style) {
    case Style::Once:
        // Sums of frame steps miss the end by a rounding error: within it, the end is reached.
        if ((m_Direction > 0 && f >= 1 - End_Epsilon) || (m_Direction < 0 && f <= End_Epsilon)) {
            Set_Factor(m_Direction > 0 ? 1.0f : 0.0f);
            Finish();
            return;
        }
        break;
    case Style::Loop:
        // Keeps the fraction in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        f = f - std::floor(f);
        break;
    case Style::Ping_Pong:
        if (f > 1) {
            f = 2 - f;
            m_Direction = -1;
        } else if (f < 0) {
            f = -f;
            m_Direction = 1;
        }
        break;
    }
    Set_Factor(f);
}

void Tween::Finish() {
    m_Playing = false;
    // A callback may restart this tween or add callbacks: run a copy.
    auto callbacks = on_finished;
    for (auto& cb : callbacks)
        cb();
}

bool Tween::Call(std::string_view method, const Args&) {
    if (method == "PlayForward")
        Play_Forward();
    else if (method == "PlayReverse")
        Play_Reverse();
    else if (method == "ResetToBeginning")
        Reset_To_Beginning();
    else
        return false;
    return true;
}

void Tween_Alpha::Awake() {
    m_Group = Owner().Get<Draw_Group>();
    if (!m_Group) m_Group = &Owner().Add<Draw_Group>();
}

void Tween_Alpha::Apply(float t) {
    if (m_Group) m_Group->alpha = from + (to - from) * t;
}

void Tween_Position::Apply(float t) {
    Owner().local_position = from + (to - from) * t;
}

void Tween_Scale::Apply(float t) {
    Owner().local_scale = from + (to - from) * t;
}

} // namespace host
