#pragma once
// The board's shake after a clear, and a node that spins by itself.
#include <vector>

#include "platform/Node.h"

namespace host {
class Random;
}

// Each fixed step while `Shake` is above 0 the node jumps to a point around `OriginalPos`: the next of the
// jolts it was given to play, or a random one drawn from `rng` once they are used up; at rest it sits at
// the world origin (not at OriginalPos), so the node it is on must rest there. A new shake replaces the
// time, the amount and the jolts of one still running.
class Controller_Shake : public host::Component {
public:
    float Shake = 0;          // seconds of shaking left
    float ShakeAmount = 0.7f; // radius of the random offset, world units
    float DecreaseFactor = 1; // how fast Shake runs down per second of fixed-step time
    host::Vec3 OriginalPos;   // centre of the shake, world coordinates
    // World units per unit of ShakeAmount. The game's amounts are fractions of half the screen's height
    // (0.015 is a light jolt); a scene in interface units sets half its design height here.
    float Amount_Unit = 1;
    host::Random* rng = nullptr;   // for steps without a jolt, given by the scene's owner; unset, they stay
                                   // at the centre
    std::vector<host::Vec3> Jolts; // offsets in units of the amount, one per fixed step, played in order
    std::size_t Jolt_Next = 0;     // the next one to play

    // A shake of `time` seconds and `amount` that plays `jolts` (the game draws them where its rules say).
    void Play_Jolts(float time, float amount, std::vector<host::Vec3> jolts);

    void CameraShake(float amount);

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
