#pragma once
// One effect set of the effect pool: for each kind an array of ready particle effects (each on its own
// node, with the audio player of its sound), of which one plays at a time at a given place. A set is
// busy while its node is on; a delayed SetOff, which the pool schedules, switches it off again.
#include <optional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "platform/Node.h"
#include "views/Effect_Kind.h"

namespace host {
class Particle_System;
} // namespace host

class Controller_Effect : public host::Component {
public:
    std::vector<host::Particle_System*> EffectList_Block;
    std::vector<host::Particle_System*> EffectList_Tile;
    std::vector<host::Node*> EffectList_Tail; // nodes carrying a particle effect: the set flies with them
    std::vector<host::Particle_System*> EffectList_Magic;
    std::vector<host::Particle_System*> EffectList_UI; // not played by the game
    std::vector<host::Particle_System*> EffectList_Stock;
    std::optional<Effect_Kind> Effect_Name; // the kind last played; none before the first
    int Effect_Number = 0;                  // the array index last played (effect number - 1)

    // Plays number effectNum (from 1) of kind effectType at pos (local under the pool's parent); a Tail
    // flies the whole set from pos to next_pos in 0.7 s. Returns the seconds after which SetOff frees the
    // set again.
    float Effect_Play(Effect_Kind effectType, int effectNum, host::Vec3 pos, host::Vec3 next_pos, bool sound);
    void SetOff();

    bool Call(std::string_view method, const host::Args& args) override;

private:
    // The effects of a kind played in place (all but Tail).
    const std::vector<host::Particle_System*>& List(Effect_Kind kind) const;
};
