// The tables as the game reads them (the rules' reader and its check of what can be played), from the
// assets' files, each read whole up to a bound.
#include "server/check/Stage_Tables.h"

#include "base/Files.h"
#include "persist/Match_Bytes.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"

namespace Server {

namespace {

constexpr std::size_t Max_Table_Bytes = 4u << 20;

std::string Table_Text(const std::filesystem::path& file) {
    std::string error;
    std::optional<std::string> text = host::Read_File(file, Max_Table_Bytes, &error);
    if (!text) throw Table_Error(error.empty() ? "the table " + file.string() + " is missing" : error);
    return std::move(*text);
}

} // namespace

Stage_Tables Stage_Tables::Load(const std::filesystem::path& asset_root) {
    Stage_Tables t;
    t.data.Read_Stage_Table(Table_Text(asset_root / "data" / "Stage_Property.tsv"));
    t.data.Read_Tile_Table(Table_Text(asset_root / "data" / "Tile_Property.tsv"));
    Check_Playable(t.data);
    t.hash = Tables_Hash(t.data);
    t.setup.Stages = t.Stages();
    return t;
}

} // namespace Server
