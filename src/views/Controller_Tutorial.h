#pragma once
// The tutorial view: a scripted scene played by the Clip_Player on its node. Clip "Animation" teaches
// steering (drag sideways, tap to turn, swipe down to drop), "Animation_1" targeting a monster.
#include "platform/Node.h"

class Controller_Tutorial : public host::Component {
public:
    // Plays "Animation_1" on the node's clip player.
    void Tutorial_01_Play();

    bool Call(std::string_view method, const host::Args& args) override;
};
