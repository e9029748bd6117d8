#pragma once
// A floating text of the text pool: a label that rises or pops over the play field and fades. Its three
// tweens sit on the `Tween` node; the alpha tween ends last and runs SetOff, which frees the view.
#include "platform/Node.h"

namespace host {
class Label;
} // namespace host

class Controller_UI_Text : public host::Component {
public:
    host::Node* Tween = nullptr; // carries Tween_Position, Tween_Alpha and Tween_Scale
    host::Label* Text = nullptr;
    host::Node* Combo = nullptr; // decoration of the combo variant

    // Switches the view's own node off, which frees it for the pool.
    void SetOff();
    bool Call(std::string_view method, const host::Args& args) override;
};
