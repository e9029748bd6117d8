#pragma once
// The templates that the controller copies into its grids and pools: "Block/Cell" and "Block/Monster"
// (the folder "Block", in that order: element 0 the cell, element 1 the monster slot), "Effect/Effect"
// (an effect set) and "Text/Text" (a floating text). Each is a recipe that builds a ready node tree.
namespace host {
class Mixer;
class Resources;
} // namespace host

void Register_Text_Template(host::Resources& resources);
// "Effect/Effect", from the effect settings (resource "Effect/Settings", read from the assets when the
// first set is made if missing); the effects' sounds play on `mixer`.
void Register_Effect_Template(host::Resources& resources, host::Mixer& mixer);
// "Block/Cell" then "Block/Monster".
void Register_Block_Templates(host::Resources& resources);
