#include "views/Controller_Effect.h"

#include "platform/Engine.h"
#include "platform/audio/Audio_Player.h"
#include "platform/fx/Particle_System.h"
#include "platform/ui/Tween.h"

namespace {

host::Particle_System* At(const std::vector<host::Particle_System*>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}

} // namespace

void Controller_Effect::Effect_Play(const std::string& effectType, int effectNum, host::Vec3 pos,
                                    host::Vec3 next_pos, bool sound) {
    host::Node& self = Owner();
    self.Set_Active(true);
    self.local_position = pos;
    Effect_Name = effectType;
    Effect_Number = effectNum - 1;
    const int e = Effect_Number;
    host::Engine& engine = *host::Engine::Current();

    const std::vector<host::Particle_System*>* list = effectType == "Block"   ? &EffectList_Block
                                                      : effectType == "Tile"  ? &EffectList_Tile
                                                      : effectType == "Stock" ? &EffectList_Stock
                                                      : effectType == "Magic" ? &EffectList_Magic
                                                                              : nullptr;
    if (list) {
        host::Particle_System* fx = At(*list, e);
        if (!fx) throw std::out_of_range("no " + effectType + " effect number " + std::to_string(effectNum));
        fx->Owner().Set_Active(true);
        fx->Play();
        if (sound)
            if (auto* audio = fx->Owner().Get<host::Audio_Player>()) audio->Play();
        engine.Invoke(*this, "SetOff", 2.0f);
    } else if (effectType == "Tail") {
        host::Node* tail = EffectList_Tail.at(static_cast<std::size_t>(e));
        tail->Set_Active(true);
        if (auto* fx = tail->Get<host::Particle_System>()) fx->Play();
        auto* fly = self.Get<host::Tween_Position>();
        fly->duration = 0.7f;
        fly->from = pos;
        fly->to = next_pos;
        fly->Restart();
        engine.Invoke(*this, "SetOff", fly->duration + 0.2f);
    }
    // Any other kind: the set stays on and is not freed again; no caller passes one.
}

void Controller_Effect::SetOff() {
    const int e = Effect_Number;
    auto stop = [e](const std::vector<host::Particle_System*>& list) {
        if (host::Particle_System* fx = At(list, e)) {
            fx->Stop();
            fx->Owner().Set_Active(false);
        }
    };
    if (Effect_Name == "Block")
        stop(EffectList_Block);
    else if (Effect_Name == "Tile")
        stop(EffectList_Tile);
    else if (Effect_Name == "Magic")
        stop(EffectList_Magic);
    else if (Effect_Name == "Tail" && e >= 0 && e < static_cast<int>(EffectList_Tail.size()))
        EffectList_Tail[static_cast<std::size_t>(e)]->Set_Active(false);
    // "Stock" and anything else: the element stays on inside the set.
    Owner().Set_Active(false);
}

bool Controller_Effect::Call(std::string_view method, const host::Args& args) {
    static const auto table =
        host::Method_Table<Controller_Effect>().Add("SetOff", &Controller_Effect::SetOff);
    return table.Call(*this, method, args);
}
