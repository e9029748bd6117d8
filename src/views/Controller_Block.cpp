/*
 * Shows board cells and monster slots as skins of shared skeletons. Both components get their view
 * through Skeleton_Of and their data through Shared_Data, which fill the component's own fields on
 * first use. A change of look then sets data, skin, slots and animation in that order. Call makes
 * the same methods reachable by name.
 */
#include "views/Controller_Block.h"

#include <stdexcept>

#include "platform/Resources.h"

namespace {

// A field that is already set wins over the resource. A failed lookup leaves it empty and throws,
// so the next call tries again.
std::shared_ptr<const host::Skeleton_Data> Shared_Data(std::shared_ptr<const host::Skeleton_Data>& field,
                                                       const host::Resources* assets, const char* resource) {
    if (!field) {
        if (assets) field = assets->Get_Object<host::Skeleton_Data>(resource);
        if (!field) throw std::runtime_error(std::string("no skeleton data \"") + resource + "\"");
    }
    return field;
}

// Takes the preset view, else the first on the node or below, else adds one, so the result is
// never null. The methods go through here too and therefore work before Awake has run.
host::Skeleton_View& Skeleton_Of(host::Skeleton_View*& field, host::Node& node) {
    if (!field) field = node.Get_In_Children<host::Skeleton_View>();
    if (!field) field = &node.Add<host::Skeleton_View>();
    return *field;
}

} // namespace

void Controller_Block::Awake() {
    Skeleton_Of(m_Skel, Owner());
}

void Controller_Block::SetSkin(const std::string& skinName) {
    host::Skeleton_View& skel = Skeleton_Of(m_Skel, Owner());
    // The data come first because the skin and animation names refer to them.
    skel.Set_Data(Shared_Data(Anim_Data, Assets, "Anim/Block"));
    skel.Set_Skin(skinName);
    skel.Set_Slots_To_Setup_Pose();
    AnimationPlay("animation", true);
}

void Controller_Block::AnimationPlay(const std::string& animName, bool repeat) {
    Skeleton_Of(m_Skel, Owner()).Set_Animation(0, animName, repeat);
}

bool Controller_Block::Call(std::string_view method, const host::Args& args) {
    // Built once, at the first call, and shared by all instances; the strings are the names
    // callers must use.
    static const auto table = host::Method_Table<Controller_Block>()
                                  .Add("SetSkin", &Controller_Block::SetSkin)
                                  .Add("AnimationPlay", &Controller_Block::AnimationPlay);
    return table.Call(*this, method, args);
}

void Controller_Character::Awake() {
    Skeleton_Of(m_Skel, Owner());
}

void Controller_Character::AnimationPlay(const std::string& animName, bool repeat) {
    Skeleton_Of(m_Skel, Owner()).Set_Animation(0, animName, repeat);
}

void Controller_Character::ReplaceSkel(const std::string& skinName) {
    host::Skeleton_View& skel = Skeleton_Of(m_Skel, Owner());
    skel.Set_Data(Shared_Data(Anim_Data, Assets, "Anim/Tile"));
    skel.Rebuild(); // also when the data were already the monster's: a fresh skeleton every time
    // The skin and the animation must follow the rebuild, which leaves nothing of the earlier
    // ones.
    SetSkin(skinName);
    AnimationPlay("animation", true);
    skel.order = 1;
}

// Unlike Controller_Block::SetSkin this neither fetches data nor starts an animation; the view
// must already have its data, as after ReplaceSkel.
void Controller_Character::SetSkin(const std::string& skinName) {
    host::Skeleton_View& skel = Skeleton_Of(m_Skel, Owner());
    skel.Set_Skin(skinName);
    skel.Set_Slots_To_Setup_Pose();
}

bool Controller_Character::Call(std::string_view method, const host::Args& args) {
    static const auto table = host::Method_Table<Controller_Character>()
                                  .Add("AnimationPlay", &Controller_Character::AnimationPlay)
                                  .Add("ReplaceSkel", &Controller_Character::ReplaceSkel)
                                  .Add("SetSkin", &Controller_Character::SetSkin);
    return table.Call(*this, method, args);
}
