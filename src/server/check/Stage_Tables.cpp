// The tables as the game loads them (GM_DataLoad's reader and its check of what can be played), without
// the templates and animation data that only the views use.
#include "server/check/Stage_Tables.h"

#include "data/Table_Check.h"
#include "persist/Match_Bytes.h"
#include "platform/Resources.h"

namespace Server {

Stage_Tables Stage_Tables::Load(const std::filesystem::path& asset_root) {
    Stage_Tables t;
    const host::Resources resources(asset_root);
    t.data.AssetDataLoad(resources);
    Check_Playable(t.data);
    t.hash = Tables_Hash(t.data);
    t.setup.Stages = t.Stages();
    return t;
}

} // namespace Server
