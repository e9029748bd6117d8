// The tables' loader and the check of what the game can play. The input is the stage table, a NUL byte
// and the monster table (a table never holds NUL, so the split is unambiguous); without a NUL the input
// is the stage table and the monster table is the shipped one. A table the loader or the check refuses
// is a Table_Error; anything else escaping is a fault, and so is an accepted table that breaks what
// the check promises.
#include <algorithm>
#include <limits>
#include <string>

#include "Fuzz_Support.h"
#include "base/Log.h"
#include "data/GM_DataLoad.h"
#include "platform/Resources.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"

namespace {

const std::string& Shipped_Tile_Table() {
    static const std::string text = [] {
        host::Resources shipped(host::Resources::Find_Asset_Root());
        return shipped.Load_Text(Tile_Table_Resource).value_or("");
    }();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const host::Log::Capture quiet; // the warnings of a bad file, kept off the fuzzer's output
    const std::string_view input = fuzz::Text(data, size);
    const std::size_t split = input.find('\0');
    host::Resources resources(host::Resources::Find_Asset_Root());
    resources.Override_Text(std::string(Stage_Table_Resource), std::string(input.substr(0, split)));
    resources.Override_Text(std::string(Tile_Table_Resource), split == std::string_view::npos
                                                                  ? Shipped_Tile_Table()
                                                                  : std::string(input.substr(split + 1)));
    GM_DataLoad tables;
    if (!fuzz::Accepts<Table_Error>([&] { tables.Dataload(resources); })) return 0;
    // What the check promises of the tables it accepts: as many rows as a game can hold, and values
    // whose sums the game forms (a life: basic + its random part; a heal added to a full life) stay
    // inside an int.
    if (tables.Stage_PropertyList.empty() || tables.Tile_PropertyList.empty())
        fuzz::Fault("the check let an empty table through");
    if (tables.Stage_PropertyList.size() > Table_Bounds::Max_Stages ||
        tables.Tile_PropertyList.size() > Table_Bounds::Max_Kinds)
        fuzz::Fault("the check let more rows through than the game holds");
    for (const GM_DataLoad::Tile_Property& kind : tables.Tile_PropertyList)
        for (std::size_t i = 0; i < kind.Skill_Idx.size(); ++i) {
            if (kind.Skill_Power[i] > Max_Skill_Power(kind.Skill_Idx[i]))
                fuzz::Fault("the check let a power above its skill's bound through");
            for (const GM_DataLoad::Stage_Property& stage : tables.Stage_PropertyList) {
                const long long life = static_cast<long long>(stage.StageTile_BasicLife) + kind.Life_Max;
                if (life + std::max(kind.Skill_Power[i], 0) > std::numeric_limits<int>::max())
                    fuzz::Fault("an accepted life or heal overflows an int");
            }
        }
    return 0;
}
