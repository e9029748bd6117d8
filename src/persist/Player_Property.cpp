/*
 * Turns the sound switch into a volume; with an empty callback only the stored switch changes.
 */
#include "persist/Player_Property.h"

void Player_Property::Set_Sound(bool Switch, const std::function<void(float)>& set_master_volume) {
    if (set_master_volume) set_master_volume(Switch ? 1.0f : 0.0f);
    Sound_Switch = Switch;
}
