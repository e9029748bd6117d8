#pragma once
// The animated look of one cell of the board, the piece or the preview: the cell's code shown as a skin
// of the shared block skeleton, which loops its idle "animation".
#include <memory>
#include <string>

#include "platform/Node.h"
#include "platform/anim/Skeleton.h"

namespace host {
class Resources;
} // namespace host

class Controller_Block : public host::Component {
public:
    int Block_Idx = 0; // index in the board for board cells, 0 for the others
    host::Skeleton_View* m_Skel =
        nullptr;                        // the cell's skeleton; when unset, the first one on the node or below
    host::Node* Block_sprite = nullptr; // the cell's sprite node (hidden for piece cells)
    // The shared block skeleton data; when empty, the resource "Anim/Block" of Assets (given by the
    // template that made the cell).
    std::shared_ptr<const host::Skeleton_Data> Anim_Data;
    const host::Resources* Assets = nullptr;

    void Awake() override;
    // Shows the skin with the setup pose and restarts the looping "animation".
    void SetSkin(const std::string& skinName);
    void AnimationPlay(const std::string& animName, bool repeat);

    bool Call(std::string_view method, const host::Args& args) override;
};

// The animated look of a monster slot: the monster's shape as a skin of the shared monster skeleton.
class Controller_Character : public host::Component {
public:
    host::Skeleton_View* m_Skel = nullptr;
    // The shared monster skeleton data; when empty, the resource "Anim/Tile" of Assets (given by the
    // template that made the slot).
    std::shared_ptr<const host::Skeleton_Data> Anim_Data;
    const host::Resources* Assets = nullptr;

    void Awake() override;
    void AnimationPlay(const std::string& animName, bool repeat);
    // Rebuilds the skeleton from the monster data (nothing of the previous one stays), shows the skin,
    // loops "animation" and draws the monster above the cells (drawing order 1).
    void ReplaceSkel(const std::string& skinName);
    // The skin with the slots at their setup pose; the running animation goes on.
    void SetSkin(const std::string& skinName);

    bool Call(std::string_view method, const host::Args& args) override;
};
