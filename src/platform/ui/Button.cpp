/*
 * Carries a touch through to the operations a button is wired to. Each update maps the first touch
 * into the world, finds the top-most button there and compares it with the one pressed when the
 * touch began. Only a touch that ends on that same button clicks it, and the click converts each
 * handler's stored values and calls its target by name. The pressed button is held weakly across
 * frames, so it may disappear in the middle of a touch.
 */
#include "platform/ui/Button.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/Log.h"
#include "platform/Input.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"

namespace host {

namespace {
// The whole string must be a number: "12" parses, while "12a" and an empty string fail. `out` may
// have been written even on failure, so callers go by the result.
template <class N>
bool Parse_Number(const std::string& s, N& out) {
    if constexpr (std::is_same_v<N, int>) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    } else {
        char* end = nullptr;
        out = std::strtof(s.c_str(), &end);
        return !s.empty() && end == s.c_str() + s.size();
    }
}
} // namespace

Value Convert_Value(const Value& v, Value_Type type) {
    switch (type) {
    case Value_Type::None:
        return v;
    case Value_Type::Bool:
        if (auto s = std::get_if<std::string>(&v)) return *s == "true" || *s == "True" || *s == "1";
        return Arg_As<bool>(Args{v}, 0);
    case Value_Type::Int:
        if (auto s = std::get_if<std::string>(&v)) {
            int n = 0;
            return Parse_Number(*s, n) ? n : 0;
        }
        return Arg_As<int>(Args{v}, 0);
    case Value_Type::Float:
        if (auto s = std::get_if<std::string>(&v)) {
            float f = 0;
            return Parse_Number(*s, f) ? f : 0.0f;
        }
        return Arg_As<float>(Args{v}, 0);
    case Value_Type::String:
        if (auto s = std::get_if<std::string>(&v)) return *s;
        if (auto i = std::get_if<int>(&v)) return std::to_string(*i);
        // The Bool case above reads both spellings back to the same value.
        if (auto b = std::get_if<bool>(&v)) return std::string(*b ? "True" : "False");
        return std::string();
    case Value_Type::Node:
        if (auto n = std::get_if<Node*>(&v)) return *n;
        return static_cast<Node*>(nullptr);
    }
    return v;
}

Args Click_Handler::Arguments() const {
    Args args;
    args.reserve(params.size());
    for (const Param_Slot& p : params)
        args.push_back(Convert_Value(p.value, p.type));
    return args;
}

bool Click_Handler::Invoke() const {
    Component* t = target.Get();
    if (!t) return false;
    if (t->Call(method, Arguments())) return true;
    Log::Warning("button handler: no operation '" + method + "' on " + t->Owner().Name());
    return false;
}

// The results of the handlers are ignored, so one whose target is gone does not stop the rest.
void Button::Click() {
    // A handler may rewire this button (or hide it): run a copy of the lists.
    auto handlers = on_click;
    auto functions = on_click_functions;
    for (const Click_Handler& h : handlers)
        h.Invoke();
    for (auto& f : functions)
        f();
}

void Button::Set_Pressed(bool pressed) {
    // A second press in a row must not get through: it would save the already reduced scale as the
    // one to restore.
    if (pressed == m_Pressed) return;
    m_Pressed = pressed;
    if (pressed) {
        m_Unpressed_Scale = Owner().local_scale;
        Owner().local_scale = m_Unpressed_Scale * pressed_scale;
    } else {
        Owner().local_scale = m_Unpressed_Scale;
    }
}

bool Button::Contains(const Transform2D& world, Vec3 point) const {
    float w = width, h = height;
    if (w <= 0 || h <= 0) {
        if (const Sprite* s = Owner().Get<Sprite>()) {
            w = s->width;
            h = s->height;
        }
    }
    if (w <= 0 || h <= 0) return false;
    Transform2D t = world;
    // Without this the edge would flicker. A button 100 wide shrinks to 94 when pressed, so a
    // touch 48 from its centre would fall outside, release it, and hit it again at full size.
    if (m_Pressed && pressed_scale > 0) { // hit-test the button at its full size
        float k = 1.0f / pressed_scale;
        t.a *= k;
        t.b *= k;
        t.c *= k;
        t.d *= k;
    }
    Vec3 local = t.Inverse().Apply(point);
    return std::fabs(local.x) <= w * 0.5f && std::fabs(local.y) <= h * 0.5f;
}

Button* Find_Button_At(Node& root, Vec3 world) {
    Button* best = nullptr;
    int best_order = 0;
    Draw_State base;
    if (root.Parent()) base.world = root.Parent()->World_Transform();
    Walk_Renderers(root, base, [&](Renderer& r, const Draw_State& s) {
        auto* b = dynamic_cast<Button*>(&r);
        if (!b || !b->Contains(s.world, world)) return;
        int order = r.order + s.order_offset;
        // Later in scene order wins among equal orders, as it is drawn later.
        if (!best || order >= best_order) {
            best = b;
            best_order = order;
        }
    });
    return best;
}

// With the press forgotten, later moves of the same touch cannot press the button again and its
// end finds nothing to click.
void Ui_Input::Forget_Press() {
    if (Button* pressed = m_Pressed.Get()) pressed->Set_Pressed(false);
    m_Pressed = nullptr;
}

void Ui_Input::Update(float) {
    const Input_State& in = m_Input;
    Button* pressed = m_Pressed.Get();
    if (in.touches.empty()) return;
    const Touch& t = in.touches.front();
    const Ui_Camera* cam = Owner().Get<Ui_Camera>();
    Screen_View fallback = Ui_Camera::Fit(in.screen_width, in.screen_height, in.safe);
    Vec3 world =
        cam ? cam->Screen_To_World({t.x, t.y, 0}) : Ui_Camera::Screen_To_World(fallback, {t.x, t.y, 0});
    Button* under = Find_Button_At(m_Scene, world);
    switch (t.phase) {
    case Touch_Phase::Began:
        if (pressed) pressed->Set_Pressed(false);
        m_Pressed = under;
        if (under) under->Set_Pressed(true);
        break;
    case Touch_Phase::Moved:
    case Touch_Phase::Stationary:
        // Sliding off only restores the button's size; `m_Pressed` keeps it, so sliding back
        // presses it again. A touch that began beside every button presses none.
        if (pressed) pressed->Set_Pressed(under == pressed);
        break;
    case Touch_Phase::Ended:
        // Both the stored press and the reduced scale are undone before the click, so handlers run
        // with the button already at rest.
        m_Pressed = nullptr;
        if (pressed) {
            pressed->Set_Pressed(false);
            if (under == pressed) pressed->Click();
        }
        break;
    case Touch_Phase::Canceled:
        m_Pressed = nullptr;
        if (pressed) pressed->Set_Pressed(false);
        break;
    }
}

} // namespace host
