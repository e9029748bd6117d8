#pragma once
// What the player does to a match: a piece command (a step left or right, a quarter turn, the drop) or
// aiming at a monster. One enumeration from the replays to the controller: a replay records each input
// by its name ("Left", "Target0"), the scenario files and tools name the piece commands, the bot and the
// controller play them.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Rules {

enum class Command : std::uint8_t { Left, Right, Rotation, Down, Target0, Target1, Target2 };

inline constexpr std::array<std::string_view, 7> Command_Names{"Left",    "Right",   "Rotation", "Down",
                                                               "Target0", "Target1", "Target2"};

constexpr std::string_view Command_Name(Command c) {
    return Command_Names[static_cast<std::size_t>(c)];
}

// The command of a name; none for any other name.
constexpr std::optional<Command> Command_Named(std::string_view name) {
    for (std::size_t k = 0; k < Command_Names.size(); ++k)
        if (Command_Names[k] == name) return static_cast<Command>(k);
    return std::nullopt;
}

// Whether a command moves the piece (the others aim).
constexpr bool Moves_Piece(Command c) {
    return c <= Command::Down;
}

// Aiming at the monster of `slot` (0 to 2), and the slot a command aims at.
constexpr Command Aim_At(int slot) {
    return static_cast<Command>(static_cast<int>(Command::Target0) + slot);
}
constexpr int Aimed_Slot(Command c) {
    return static_cast<int>(c) - static_cast<int>(Command::Target0);
}

} // namespace Rules
