/*
 * Plays one effect out of several lists and switches it off again. Effect_Play activates and
 * places the node, remembers kind and index, starts the element and returns a time in seconds.
 * SetOff relies on that memory, which holds only the latest effect, so it has to run before the
 * next Effect_Play if the earlier element is to be switched off.
 */
#include "views/Controller_Effect.h"

#include "platform/audio/Audio_Player.h"
#include "platform/fx/Particle_System.h"
#include "platform/ui/Tween.h"

namespace {

// Gives null for an index outside the list, including the -1 that effect number 0 leads to.
host::Particle_System* At(const std::vector<host::Particle_System*>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}

} // namespace

float Controller_Effect::Effect_Play(Effect_Kind effectType, int effectNum, host::Vec3 pos,
                                     host::Vec3 next_pos, bool sound) {
    host::Node& self = Owner();
    self.Set_Active(true);
    self.local_position = pos;
    Effect_Name = effectType;
    // Callers count from 1, the lists from 0: effect 3 is element 2.
    Effect_Number = effectNum - 1;
    const int e = Effect_Number;

    if (effectType == Effect_Kind::Tail) {
        // at() throws for a bad number; -1 becomes a huge unsigned index and is caught as well.
        host::Node* tail = EffectList_Tail.at(static_cast<std::size_t>(e));
        tail->Set_Active(true);
        if (auto* fx = tail->Get<host::Particle_System>()) fx->Play();
        auto* fly = self.Get<host::Tween_Position>();
        // The flight is set up before Restart so that it runs from `pos` to `next_pos`. The
        // returned time is 0.7 + 0.2 = 0.9 seconds, a little longer than the flight.
        fly->duration = 0.7f;
        fly->from = pos;
        fly->to = next_pos;
        fly->Restart();
        return fly->duration + 0.2f;
    }
    host::Particle_System* fx = At(List(effectType), e);
    if (!fx)
        throw std::out_of_range(std::string("no ") + Effect_Kind_Name(effectType) + " effect number " +
                                std::to_string(effectNum));
    fx->Owner().Set_Active(true);
    fx->Play();
    if (sound)
        if (auto* audio = fx->Owner().Get<host::Audio_Player>()) audio->Play();
    // A fixed time, whatever the length of the particle effect.
    return 2.0f;
}

// Tail shares the fallback only to complete the switch: its elements are nodes, and Effect_Play
// and SetOff handle them before asking for a list.
const std::vector<host::Particle_System*>& Controller_Effect::List(Effect_Kind kind) const {
    switch (kind) {
    case Effect_Kind::Tile:
        return EffectList_Tile;
    case Effect_Kind::Stock:
        return EffectList_Stock;
    case Effect_Kind::Magic:
        return EffectList_Magic;
    case Effect_Kind::Block:
    case Effect_Kind::Tail:
        break;
    }
    return EffectList_Block;
}

void Controller_Effect::SetOff() {
    const int e = Effect_Number;
    // Before the first Effect_Play no kind is remembered, and only the node itself is switched
    // off.
    if (Effect_Name) {
        switch (*Effect_Name) {
        case Effect_Kind::Block:
        case Effect_Kind::Tile:
        case Effect_Kind::Magic:
            if (host::Particle_System* fx = At(List(*Effect_Name), e)) {
                fx->Stop();
                fx->Owner().Set_Active(false);
            }
            break;
        case Effect_Kind::Tail:
            if (e >= 0 && e < static_cast<int>(EffectList_Tail.size()))
                EffectList_Tail[static_cast<std::size_t>(e)]->Set_Active(false);
            break;
        case Effect_Kind::Stock:
            break; // the element stays on inside the set
        }
    }
    Owner().Set_Active(false);
}

bool Controller_Effect::Call(std::string_view method, const host::Args& args) {
    static const auto table =
        host::Method_Table<Controller_Effect>().Add("SetOff", &Controller_Effect::SetOff);
    return table.Call(*this, method, args);
}
