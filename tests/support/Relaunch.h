#pragma once
// Ending the game and starting it again on the files it left: the data directory is carried over to the
// next launch whole (the record, the settings, the services' files).
#include <filesystem>
#include <memory>

#include "support/Game_Fixture.h"
#include "support/Temp_Dir.h"

// The game ends (its fixture is destroyed, as the program ends) and a new one starts on its files.
inline std::unique_ptr<Game_Fixture> Relaunch(std::unique_ptr<Game_Fixture> game) {
    game->gm().Writer().Flush(); // the program's end finishes every write handed over
    Temp_Dir kept;
    std::filesystem::copy(game->dir.Path(), kept.Path(), std::filesystem::copy_options::recursive);
    game.reset();
    return std::make_unique<Game_Fixture>(1, false, [&kept](const std::filesystem::path& d) {
        std::filesystem::copy(kept.Path(), d, std::filesystem::copy_options::recursive);
    });
}
