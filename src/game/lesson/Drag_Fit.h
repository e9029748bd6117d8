#pragma once
// The drag step that fits the player's hand, from the player's own drags in the lesson.
//
// The lesson asks for a drag of a known number of columns and keeps each gesture as the game saw it,
// frame by frame. Played again through the game's own sideways rule (Gesture::Sideways_Step) with each
// drag step the settings offer, a gesture tells how many columns it would have stepped at that step: so
// the step that would have hit is found exactly, the frames' sampling included (a finger's overshoot
// beyond each step is lost when the reference moves to it, and a lift does not step).
//
// One drag says little about the next, so each step is also tried on the same gestures a little shorter
// and longer (80 % to 120 % of their sideways reach): the step chosen is the one that hits most of them,
// the one nearest the current step among equals. It is offered only when it would have hit more of the
// player's actual drags than the current step did, and in the direction of the miss; drags that missed
// both ways say the hand is unsteady, not off one way, and bring no offer.
#include <vector>

#include "platform/Input.h"

namespace Drag_Fit {

// One frame's touch of a gesture, as the game read it.
struct Sample {
    host::Touch_Phase phase = host::Touch_Phase::Began;
    float x = 0, y = 0; // pixels from the bottom-left
};

struct Drag {
    std::vector<Sample> samples;  // from its Began to its Ended, one per frame
    int intended = 0;             // the columns the player was asked for: + right, - left
    double width = 0, height = 0; // the screen in pixels
};

// The columns `drag` steps at `drag_step` (thousandths of the width), + right, - left, with its sideways
// reach from where it began scaled by `reach`.
int Columns(const Drag& drag, int drag_step, double reach = 1);

struct Advice {
    int step = 0; // the drag step to offer; 0 when none would do better than the current one
    int miss = 0; // columns beyond (+) or short of (-) what was meant, typical of the drags that missed
};

// What the drags say of `current` (one of Player_Settings::Drag_Steps, or any other step).
Advice Fit(const std::vector<Drag>& drags, int current);

} // namespace Drag_Fit
