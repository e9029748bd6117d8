// The effect pool: every particle effect of the game goes through Effect_Play on the first free set of
// EffectLists (a set is free while its node is off). When all are busy one more set is made, and the
// pool keeps it; so the low sets are reused first and the pool never shrinks.
//
// The first 100 sets are made after the lobby's first frame, not before it: on a slow phone they and
// the effect settings they read are a tenth of the start-up's work, and the lobby plays no effect. Every
// particle system draws its seed from one counter as it is made, so the sets are always made in the same
// order and before any other: the first effect played makes the rest of them at once if it comes sooner.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "views/Controller_Effect.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Effect_Play(Effect_Kind effecttype, int effectNum, host::Vec3 pos, host::Vec3 next_pos,
                                   bool sound) {
    Effect_Pool_Fill(Effect_Pool_Size);
    if (m_Watch.effect) m_Watch.effect({m_Engine.Time(), effecttype, effectNum, pos, next_pos, sound});
    auto play = [&](host::Node& set) {
        auto& effect = *set.Get<Controller_Effect>();
        m_Engine.Invoke(effect, "SetOff", effect.Effect_Play(effecttype, effectNum, pos, next_pos, sound));
    };
    for (host::Node* set : EffectLists) {
        if (!set->Active_Self()) {
            play(*set);
            return;
        }
    }
    host::Node& parent = *m_PoolManager->Effect;
    host::Node& set =
        m_Engine.Instantiate(m_DataLoad.EffectList, parent, parent.World_To_Local(Owner().World_Position()));
    set.local_scale = {1, 1, 1};
    EffectLists.push_back(&set);
    play(set);
}

void GM_ControlCenter::Effect_Pool_Fill(std::size_t count) {
    host::Node& parent = *m_PoolManager->Effect;
    const host::Vec3 here = parent.World_To_Local(Owner().World_Position());
    while (EffectLists.size() < count) {
        host::Node& set = m_Engine.Instantiate(m_DataLoad.EffectList, parent, here);
        set.local_scale = {1, 1, 1};
        set.Set_Active(false);
        EffectLists.push_back(&set);
    }
}

host::Routine GM_ControlCenter::Effect_Pool_After_First_Frame() {
    // In the routine phase of the second frame the first has been drawn and shown; then a tenth of the
    // pool a frame, so that no frame of the lobby's first second carries all of it.
    while (m_Engine.Frame_Count() < 2)
        co_await host::Next_Frame();
    for (std::size_t n = Effect_Pool_Size / 10; n <= Effect_Pool_Size; n += Effect_Pool_Size / 10) {
        Effect_Pool_Fill(n);
        co_await host::Next_Frame();
    }
}

namespace {

// A cleared shape reaches the target 0.7 s after its flight left, before the turn's damage step (at
// least 1.0 s after its last clear).
constexpr double Arrival_Delay = 0.7;

} // namespace

void GM_ControlCenter::Effect_Arrival(Effect_Kind kind, int number, host::Vec3 pos, bool sound) {
    m_Stage_Routines.Run([=, this] { return Invoke_Effect_Stock_Jelly(kind, number, pos, sound); });
}

host::Routine GM_ControlCenter::Invoke_Effect_Stock_Jelly(Effect_Kind kind, int option, host::Vec3 targetPos,
                                                          bool sound) {
    co_await host::Wait_Seconds(Arrival_Delay);
    Effect_Play(kind, option, targetPos, {0, 0, 0}, sound);
}
