#pragma once
// The stage and monster tables the server checks replays against: read once at start from the game's
// assets (the tables the game ships), with their hash and the rules' settings of a stage in play.
#include <cstdint>
#include <filesystem>

#include "rules/Match_Rules.h"
#include "rules/Tables.h"

namespace Server {

struct Stage_Tables {
    Game_Tables data;         // the rows
    std::uint64_t hash = 0;   // Tables_Hash of the rows: a replay's "tables" line must be this
    Match_Rules::Setup setup; // as the game's controller sets it up for these tables

    int Stages() const { return static_cast<int>(data.Stage_PropertyList.size()); }

    // Throws Table_Error (data/Table_Reader.h) when a table is missing or cannot be played.
    static Stage_Tables Load(const std::filesystem::path& asset_root);
};

} // namespace Server
