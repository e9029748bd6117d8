#pragma once
// Layout for the screen's shape. The design area fills the screen's safe area one way (the width of a
// phone held upright, the height of a wide window) and leaves room the other way: a phone taller than 9 by
// 16 has room above and below it (Screen_View::extra_y), and every screen may have a margin the device
// keeps (a notch, rounded corners) that the game draws under. This component, on the camera's node, puts
// that room to use for the nodes given to it, whether or not they are shown, whenever the view changes.
//
// Anchor: a node moves up or down by `share` of the room there is above (and below) the design area. 1
// keeps it as far from the safe area's top as the design has it from the design area's top, -1 likewise
// from the bottom, 0 leaves it where the design has it; shares between spread the room among the parts
// of a screen. The layout owns the node's height from then on: nothing else may set that node's local y
// (a node whose y is set elsewhere, or tweened, goes under an anchored parent instead).
//
// Fill: the node's sprite (and its button, which then takes every touch on the screen) covers the whole
// screen, the node centred on it: a backdrop. The node's parent must rest at the world origin, unscaled.
//
// The nodes given are scene nodes, which live as long as the scene and this component.
#include <vector>

#include "platform/Node.h"
#include "platform/ui/Ui_Camera.h"

namespace host {

class Screen_Layout : public Component {
public:
    // Reads the view of the camera on the same node, which must be added first.
    Screen_Layout() = default;
    unsigned Phases() const override { return Phase_Update; }
    void Update(float) override;

    void Anchor(Node& node, float share);
    void Fill(Node& node);

private:
    struct Anchored {
        Node* node;
        float design_y;
        float share;
    };
    void Apply();
    std::vector<Anchored> m_Anchored;
    std::vector<Node*> m_Filled;
    Screen_View m_Applied; // the view the nodes were last laid out for
    bool m_Ever_Applied = false;
};

} // namespace host
