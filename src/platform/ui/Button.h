#pragma once
// Buttons and the touch input of the interface.
//
// A Button keeps a list of click handlers. Each names a target component, an operation of it by name and
// one parameter slot per parameter of that operation, by position; each slot holds a value and the type
// the operation expects, and the value is converted to that type when the handler runs. The operation is
// found through Component::Call (a Method_Table in the target).
//
// Ui_Input (on the camera node) watches the first touch: the top-most shown button under the touch when
// it begins is pressed (drawn smaller and darker while the touch stays on it), and it is clicked when the
// touch ends on it. Top-most means drawn last: the highest drawing order, then the latest in scene order,
// exactly as the draw list sorts.
#include <functional>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Value.h"
#include "platform/render/Renderer.h"

namespace host {

class Ui_Camera;

struct Param_Slot {
    Value value;
    Value_Type type = Value_Type::None;
};

// `value` as `type`: numbers convert among themselves, text to numbers by parsing; None keeps it as it is.
Value Convert_Value(const Value& value, Value_Type type);

struct Click_Handler {
    Weak<Component> target;
    std::string method;
    std::vector<Param_Slot> params; // by position

    Click_Handler() = default;
    Click_Handler(Component* t, std::string m) : target(t), method(std::move(m)) {}
    Args Arguments() const;
    // Runs the handler; false when the target is gone or has no such operation.
    bool Invoke() const;
};

class Button : public Renderer {
public:
    std::vector<Click_Handler> on_click;
    std::vector<std::function<void()>> on_click_functions; // for code that wires a button directly
    float width = 0, height = 0; // the hit box, centred on the node; 0 takes the size of the node's Sprite
    float pressed_scale = 0.94f;

    Button() = default;
    Button(float w, float h) : width(w), height(h) {}

    // Runs every handler in order, then the functions.
    void Click();
    bool Pressed() const { return m_Pressed; }
    void Set_Pressed(bool pressed);
    // Whether the world point lies in the hit box of the button placed by `world` (its node's transform).
    bool Contains(const Transform2D& world, Vec3 point) const;

    void Draw(Canvas&, const Draw_State&) override {}

private:
    bool m_Pressed = false;
    Vec3 m_Unpressed_Scale{1, 1, 1};
};

// The top-most shown button under the world point, or nullptr.
Button* Find_Button_At(Node& root, Vec3 world);

// Turns the touches of `input` into presses and clicks of the buttons shown under `scene` (the engine's
// input and scene), through the Ui_Camera on its own node.
class Ui_Input : public Component {
public:
    Ui_Input(const Input_State& input, Node& scene) : m_Input(input), m_Scene(scene) {}
    unsigned Phases() const override { return Phase_Update; }
    void Update(float dt) override;
    Button* Pressed_Button() const { return m_Pressed.Get(); }
    // The pressed button lets go without a click when the touch ends (the touch was taken for
    // something else, such as holding a monster to read its card).
    void Forget_Press();

private:
    const Input_State& m_Input;
    Node& m_Scene;
    Weak<Button> m_Pressed;
};

} // namespace host
