#pragma once
// What the play screen shows of a match, as text: every shown node under the board's, the piece's and
// the preview's parents and under the monster positions (its place, and the art, colour, text or skin
// it shows), and the stage's title. Hidden nodes are named and not entered: a player sees nothing of
// them. Animation poses and the pools of effects and texts are left out: they follow the clock, not the
// match. Two games whose texts are equal look the same to a player.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/GM_ControlCenter.h"
#include "platform/Node.h"
#include "platform/anim/Skeleton.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "views/GM_UI.h"

namespace play_views {

inline std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005f ? 0.0f : v);
    return buf;
}

inline void Walk(const host::Node& node, const std::string& path, std::string& out) {
    out += path;
    if (!node.Active_Self()) {
        out += " hidden\n";
        return;
    }
    const host::Vec3 p = node.local_position;
    out += " at " + Number(p.x) + "," + Number(p.y);
    if (const auto* s = node.Get<host::Sprite>())
        out += " sprite " + s->name + " " + Number(s->color.r) + "/" + Number(s->color.g) + "/" +
               Number(s->color.b) + "/" + Number(s->color.a) + " alpha " + Number(s->alpha);
    if (const auto* l = node.Get<host::Label>()) out += " text \"" + l->text + "\"";
    if (const auto* k = node.Get<host::Skeleton_View>()) out += " skin " + k->Skin_Name();
    out += "\n";
    for (std::size_t i = 0; i < node.Child_Count(); ++i)
        Walk(node.Child(i), path + "/" + node.Child(i).Name() + "#" + std::to_string(i), out);
}

} // namespace play_views

inline std::string Play_Views(const GM_ControlCenter& gm) {
    std::string out = "title \"" + gm.m_UI->Ingame->Stage_Level->text + "\"\n";
    play_views::Walk(*gm.m_PoolManager->Block_Tris, "board", out);
    play_views::Walk(*gm.m_PoolManager->Block_Current_Tris, "piece", out);
    play_views::Walk(*gm.m_PoolManager->Block_Next_Tris, "preview", out);
    for (std::size_t k = 0; k < gm.m_UI->Ingame->Monster_PosList.size(); ++k)
        play_views::Walk(*gm.m_UI->Ingame->Monster_PosList[k], "monster" + std::to_string(k), out);
    return out;
}
