#pragma once
// The board's shake after a clear, and a node that spins by itself.
#include "platform/Node.h"

namespace host {
class Random;
}

// Each fixed step while `Shake` is above 0 the node jumps to a random point around `OriginalPos`; at rest
// it sits at the world origin (not at OriginalPos), so the node it is on must rest there. A new shake
// replaces the time and amount of one still running.
class Controller_Shake : public host::Component {
public:
    float Shake = 0;          // seconds of shaking left
    float ShakeAmount = 0.7f; // radius of the random offset, world units
    float DecreaseFactor = 1; // how fast Shake runs down per second of fixed-step time
    host::Vec3 OriginalPos;   // centre of the shake, world coordinates
    // World units per unit of ShakeAmount. The game's amounts are fractions of half the screen's height
    // (0.015 is a light jolt); a scene in interface units sets half its design height here.
    float Amount_Unit = 1;
    host::Random* rng = nullptr; // the game's generator; the running engine's when unset

    void CameraShake(float amount);

    void Awake() override;
    unsigned Phases() const override { return host::Phase_Fixed; }
    void Fixed_Update(float step) override;
    bool Call(std::string_view method, const host::Args& args) override;
};

// Turns the node about its own y axis (a coin turning) at a constant speed.
class Rotator : public host::Component {
public:
    float RotationSpeed = 70; // degrees per second

    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float dt) override;
};
