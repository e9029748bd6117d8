#pragma once
// The tutorial view's contents and its two clips: "Animation" shows a hand steering a piece (drag
// sideways, tap to turn, swipe down to drop), "Animation_1" the hand tapping a monster to aim at it.
#include "platform/Node.h"

// Builds under `tutorial` (which already has its blocker and Controller_Tutorial) and returns the
// "Next" and "Play" controls for wiring.
void Build_Tutorial(host::Node& tutorial, host::Node*& next, host::Node*& close);
