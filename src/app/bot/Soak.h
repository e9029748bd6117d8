#pragma once
// The soak: the bot plays turn after turn across stages without stopping, and after every turn the
// game's pools and lists are held against their bounds and its grids against the codes a cell may hold.
// A win goes on to the next stage (back to stage 1 after the last), a loss continues once and then
// retries, as a player's choices would.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class GM_ControlCenter;

namespace host {
class Engine;
} // namespace host

namespace Bot {

class Player;

// What is wrong with the game between two turns, one line per fault; empty when all is well. Checked:
// the grid sizes (91 board, 9 piece, 6 preview cells, 3 monster slots), every code from 0 to 4, the
// dead zone empty and every column packed against the bottom, the piece's three cells and the preview's
// unused cells, lives within 0 and their ceiling, the target a living monster, the effect and text
// pools within their bounds, the guide, clear and combo lists within what one turn can make, the back
// stack, and the engine's routines.
std::vector<std::string> Check_Game(GM_ControlCenter& gm, host::Engine& engine);

struct Soak_Result {
    std::int64_t Turns = 0;
    int Stages_Won = 0;
    int Stages_Lost = 0;
    int Furthest = 0;                // the highest stage reached, from 0
    std::vector<std::string> Faults; // the first faults found, with the turn they came after
};

// Plays `turns` turns, stopping at the first fault.
Soak_Result Soak(Player& player, std::int64_t turns, std::ostream* progress);

} // namespace Bot
