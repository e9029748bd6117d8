// Loading the shipped data, once, when the controller is created: the templates the views copy, then the
// stage table, then the monster table (rules/Tables.h reads their text), then the check that every row can
// be played. A table's resource that is missing or not text is a Table_Error naming it.
#include "data/GM_DataLoad.h"

#include "base/Log.h"
#include "platform/Resources.h"
#include "platform/anim/Skeleton.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"

namespace {

std::string Table_Text_Of(const host::Resources& resources, std::string_view resource) {
    std::string error;
    std::optional<std::string> text = resources.Load_Text(resource, &error);
    if (!text && !error.empty()) throw Table_Error(std::string(resource) + ": " + error);
    if (!text)
        throw Table_Error(std::string(resource) + ": the table is missing (no file " +
                          resources.Text_Path(resource).string() + ")");
    if (text->find('\0') != std::string::npos)
        throw Table_Error(std::string(resource) + ": the table is not text (it holds NUL bytes)");
    return std::move(*text);
}

} // namespace

void GM_DataLoad::Dataload(const host::Resources& resources) {
    BlockList = resources.List_Folder("Block");
    Text_All = resources.Has_Template("Text/Text") ? "Text/Text" : "";
    EffectList = resources.Has_Template("Effect/Effect") ? "Effect/Effect" : "";
    // Null when the resources hold none, which loading allows (the views then find nothing to show).
    spine_Block_Anim = resources.Get_Object<host::Skeleton_Data>("Anim/Block");
    spine_Tile_Anim = resources.Get_Object<host::Skeleton_Data>("Anim/Tile");
    AssetDataLoad(resources);
    Check_Playable(*this);
}

void GM_DataLoad::AssetDataLoad(const host::Resources& resources) {
    Read_Stage_Table(Table_Text_Of(resources, Stage_Table_Resource));
    Read_Tile_Table(Table_Text_Of(resources, Tile_Table_Resource));
}
