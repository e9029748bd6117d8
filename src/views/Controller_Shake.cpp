#include "views/Controller_Shake.h"

#include "platform/Engine.h"

void Controller_Shake::CameraShake(float amount) {
    Shake = 0.3f;
    ShakeAmount = amount;
}

void Controller_Shake::Awake() {
    if (!rng)
        if (host::Engine* e = host::Engine::Current()) rng = &e->Rng();
}

void Controller_Shake::Fixed_Update(float step) {
    if (Shake > 0) {
        Owner().Set_World_Position(OriginalPos + rng->Inside_Unit_Sphere() * (ShakeAmount * Amount_Unit));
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
