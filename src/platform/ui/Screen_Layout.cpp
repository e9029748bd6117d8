/*
 * Moves anchored nodes and stretches filled ones to suit the camera's current view. Registering a
 * node applies the layout at once, and each update repeats it only when the view differs from the
 * last one applied.
 */
#include "platform/ui/Screen_Layout.h"

#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

namespace host {

namespace {

bool Same(const Screen_View& a, const Screen_View& b) {
    return a.width == b.width && a.height == b.height && a.scale == b.scale && a.center_x == b.center_x &&
           a.center_y == b.center_y;
}

} // namespace

// The node must stand at its design height when it is given here. Positions are computed from that
// saved height, so repeated layouts do not add up: 500 with share 0.5 and extra_y 80 gives 540.
void Screen_Layout::Anchor(Node& node, float share) {
    m_Anchored.push_back({&node, node.local_position.y, share});
    m_Ever_Applied = false;
    Update(0);
}

void Screen_Layout::Fill(Node& node) {
    m_Filled.push_back(&node);
    m_Ever_Applied = false;
    Update(0);
}

void Screen_Layout::Update(float) {
    const Ui_Camera* camera = Owner().Get<Ui_Camera>();
    // Without a camera the flag stays false, so a later update still applies the layout.
    if (!camera || (m_Ever_Applied && Same(camera->View(), m_Applied))) return;
    m_Applied = camera->View();
    m_Ever_Applied = true;
    Apply();
}

void Screen_Layout::Apply() {
    const Screen_View& v = m_Applied;
    for (const Anchored& a : m_Anchored)
        a.node->local_position.y = a.design_y + a.share * v.extra_y;
    const float w = v.World_Right() - v.World_Left(), h = v.World_Top() - v.World_Bottom();
    for (Node* n : m_Filled) {
        n->local_position = {(v.World_Left() + v.World_Right()) * 0.5f,
                             (v.World_Top() + v.World_Bottom()) * 0.5f, 0};
        if (auto* sprite = n->Get<Sprite>()) {
            sprite->width = w;
            sprite->height = h;
        }
        if (auto* button = n->Get<Button>()) {
            button->width = w;
            button->height = h;
        }
    }
}

} // namespace host
