#pragma once
// The lesson's panel: a small board of its own where the player drags, turns and drops a piece, sees a
// run clear and a chain follow, aims at a monster, and then reads how a stage is won and lost. Each step
// has one line and an animated finger that shows what to do; the finger's clips are the view's
// ("Animation", "Animation_1", ...). The board's cells are the game's size, so that a drag moves the
// lesson's piece as far as the same drag moves the piece in play.
#include <array>

#include "platform/Node.h"

struct Tutorial_Refs {
    host::Node* close = nullptr; // "Play!" on the last step
    host::Node* skip = nullptr;  // closes the lesson from any step
    host::Node* yes = nullptr;   // the question of the drag step
    host::Node* no = nullptr;
    std::array<host::Node*, 3> monsters{}; // a tap aims at one
};

// Builds under `tutorial` (which already has its blocker and Controller_Tutorial, whose slots it fills)
// and returns the controls for wiring.
Tutorial_Refs Build_Tutorial(host::Node& tutorial);
