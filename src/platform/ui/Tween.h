#pragma once
// Tweens: a value moved from `from` to `to` over `duration` seconds of game time, with an easing curve.
//
// A tween has a factor from 0 (the beginning, `from`) to 1 (the end, `to`) and a direction. Play_Forward
// runs it towards 1, Play_Reverse towards 0, both from wherever the factor is. Reset_To_Beginning puts
// the factor at the start of the current direction (0 forward, 1 in reverse) and shows that value; it
// does not start or stop the tween. When a tween that plays once reaches its end it stops and runs its
// end callbacks.
#include <functional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "platform/Node.h"

namespace host {

class Draw_Group;

enum class Ease { Linear, In, Out, In_Out, Back_Out };
float Apply_Ease(Ease e, float t);

class Tween : public Component {
public:
    enum class Style { Once, Loop, Ping_Pong };

    float duration = 1;
    float delay = 0; // seconds before the tween moves, counted again after each reset
    Ease ease = Ease::Linear;
    Style style = Style::Once;
    std::vector<std::function<void()>> on_finished;

    void Play_Forward();
    void Play_Reverse();
    void Reset_To_Beginning();
    // Reset_To_Beginning, then Play_Forward: the tween runs again from `from`.
    void Restart();
    void Stop() { m_Playing = false; }

    bool Playing() const { return m_Playing; }
    bool Forward() const { return m_Direction > 0; }
    float Factor() const { return m_Factor; }
    // Sets the factor and shows its value at once.
    void Set_Factor(float f);
    // Calls `method` of `target` (by name) when the tween ends.
    void On_Finished(Component& target, std::string method);

    unsigned Phases() const override { return Phase_Animate; }
    void Animate(float dt) override;
    bool Call(std::string_view method, const Args& args) override;

protected:
    // Shows the value at eased factor t.
    virtual void Apply(float t) = 0;

private:
    void Finish();
    float m_Factor = 0;
    float m_Direction = 1;
    float m_Delay_Left = 0;
    bool m_Playing = false;
};

// The opacity of the node's subtree (through the Draw_Group on the node, added when missing).
class Tween_Alpha : public Tween {
public:
    float from = 1, to = 0;
    Tween_Alpha() = default;
    Tween_Alpha(float f, float t, float d) : from(f), to(t) { duration = d; }
    void Awake() override;

protected:
    void Apply(float t) override;

private:
    Draw_Group* m_Group = nullptr;
};

// The node's local position.
class Tween_Position : public Tween {
public:
    Vec3 from, to;
    Tween_Position() = default;
    Tween_Position(Vec3 f, Vec3 t, float d) : from(f), to(t) { duration = d; }

protected:
    void Apply(float t) override;
};

// The node's local scale.
class Tween_Scale : public Tween {
public:
    Vec3 from{1, 1, 1}, to{1, 1, 1};
    Tween_Scale() = default;
    Tween_Scale(Vec3 f, Vec3 t, float d) : from(f), to(t) { duration = d; }

protected:
    void Apply(float t) override;
};

} // namespace host
