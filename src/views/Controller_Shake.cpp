/*
 * Counts a shake down in fixed steps, offsetting the node from its centre by queued jolts first
 * and random ones after, and turns another node by frame time.
 */
#include "views/Controller_Shake.h"

#include "base/Random.h"

void Controller_Shake::CameraShake(float amount) {
    Shake = 0.3f;
    ShakeAmount = amount;
    // Jolts left from an earlier Play_Jolts would otherwise be played at the new amount.
    Jolts.clear();
    Jolt_Next = 0;
}

void Controller_Shake::Play_Jolts(float time, float amount, std::vector<host::Vec3> jolts) {
    Shake = time;
    ShakeAmount = amount;
    Jolts = std::move(jolts);
    Jolt_Next = 0;
}

void Controller_Shake::Fixed_Update(float step) {
    if (Shake > 0) {
        const host::Vec3 jolt = Jolt_Next < Jolts.size() ? Jolts[Jolt_Next++]
                                : rng                    ? rng->Inside_Unit_Sphere()
                                                         : host::Vec3{};
        Owner().Set_World_Position(OriginalPos + jolt * (ShakeAmount * Amount_Unit));
        // At factor 1 and a step of 0.02, a time of 0.3 lasts about 15 steps; the step after that
        // recentres the node.
        Shake -= step * DecreaseFactor;
    } else {
        Shake = 0;
        Owner().Set_World_Position({0, 0, 0});
    }
}

bool Controller_Shake::Call(std::string_view method, const host::Args& args) {
    static const auto table =
        host::Method_Table<Controller_Shake>().Add("CameraShake", &Controller_Shake::CameraShake);
    return table.Call(*this, method, args);
}

void Rotator::Update(float dt) {
    Owner().local_rotation.y += RotationSpeed * dt;
}
