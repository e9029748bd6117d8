#pragma once
// The lesson's pages and their clips. Each page shows one thing of the game with a small scene that
// loops while the page is open: moving the piece, turning it, dropping it, a run that clears, a chain,
// aiming at a monster, the red line, the drop timer and a monster's counter. Cells in these scenes never
// turn, as in play: a turned piece moves its cells to their new places.
#include "platform/Node.h"

struct Tutorial_Refs {
    host::Node* next = nullptr;
    host::Node* back = nullptr;
    host::Node* close = nullptr; // "Play!" on the last page
    host::Node* skip = nullptr;  // closes the lesson from any page
};

// Builds under `tutorial` (which already has its blocker and Controller_Tutorial, whose slots it fills)
// and returns the controls for wiring.
Tutorial_Refs Build_Tutorial(host::Node& tutorial);
