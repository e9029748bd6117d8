/*
 * Fills the scene of a given engine with a fixed, busy play screen, its layout worked out from
 * loop counters alone. Build_Play_Scene loads skeletons and effects first, hangs the visible parts
 * under one root node, then runs 60 frames before it returns. The result holds raw pointers to
 * components inside the engine's scene, so the engine and those nodes must outlive it. A caller
 * goes on as the builder does: Restart, then Frame.
 */
#pragma once
// The play-like scene of the drawing benchmarks: background, board, 91 board cells and 15 piece and
// preview cells animated by the block skeleton, 3 monsters animated by the tile skeleton over their
// markers, 100 effect sets (a node for every effect entry, as the pool keeps them) of which 20 are playing
// one entry each, restarted when it ends, 20 floating labels with outlines, a timer bar and two buttons
// with labels.
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/anim/Skeleton.h"
#include "platform/fx/Particle_System.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"

namespace bench {

using host::Node;
using host::Vec3;

// The piece and preview cells cycle through the first three with i % 3, so a new name belongs
// after those.
inline const char* const Skins[] = {"Circle", "Triangle", "Square", "Disturb", "Box"};

// The skin also names the node. Phase is seconds of animation already played, and the data is
// shared: all 106 block cells refer to one Skeleton_Data.
inline Node& Add_Skeleton(Node& parent, const std::shared_ptr<const host::Skeleton_Data>& data,
                          const char* skin, Vec3 at, float phase, int order) {
    Node& n = parent.Create_Child(skin);
    n.local_position = at;
    auto& v = n.Add<host::Skeleton_View>();
    v.Set_Data(data);
    v.Set_Skin(skin);
    v.Set_Animation(0, "animation", true);
    v.Animate(phase); // neighbours out of step
    v.order = order;
    return n;
}

// The playing effects of the scene; Restart plays again those that have ended.
struct Play_Scene {
    std::vector<host::Particle_System*> playing;
    void Restart() {
        for (host::Particle_System* ps : playing)
            if (!ps->Is_Playing()) ps->Play();
    }
};

inline Play_Scene Build_Play_Scene(host::Engine& e) {
    Play_Scene scene;
    host::Resources& res = e.Assets();
    host::Load_Skeletons(res, res.Asset_Root());
    host::Load_Effects(res, res.Asset_Root());
    auto block = res.Get_Object<host::Skeleton_Data>("Anim/Block");
    auto tile = res.Get_Object<host::Skeleton_Data>("Anim/Tile");
    auto effects = res.Get_Object<host::Effect_Library>("Effect/Settings");

    Node& cam = e.Scene().Create_Child("Camera");
    cam.Add<host::Ui_Camera>(e.Input());
    Node& root = e.Scene().Create_Child("Play");
    root.Add<host::Sprite>("Background", 720.0f, 1280.0f, host::Palette::Background).order = -10;
    Node& board = root.Create_Child("Board");
    board.local_position = {0, -200, 0};
    board.Add<host::Sprite>("Board", 370.0f, 670.0f, host::Palette::Board).order = -5;
    // The grid spans 7 × 50 by 13 × 50, 20 units less each way than the 370 by 670 board sprite.
    // Row 2, column 4 takes skin (14 + 12) % 5 = 1, Triangle, and starts 0.05 × 18 = 0.9 s in.
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 7; ++c)
            Add_Skeleton(board, block, Skins[(r * 7 + c * 3) % 5],
                         {-150.0f + 50.0f * static_cast<float>(c), 300.0f - 50.0f * static_cast<float>(r), 0},
                         0.05f * static_cast<float>(r * 7 + c), 0);
    for (int i = 0; i < 15; ++i)
        Add_Skeleton(root, block, Skins[i % 3], {-300.0f + 40.0f * static_cast<float>(i), 200, 0},
                     0.1f * static_cast<float>(i), 2);
    const char* monsters[] = {"Circle", "Triangle", "Square"};
    for (int i = 0; i < 3; ++i) {
        Node& m = root.Create_Child("Monster");
        m.local_position = {-220.0f + 220.0f * static_cast<float>(i), 400, 0};
        m.Add<host::Sprite>("Marker", 150.0f, 40.0f, host::Palette::Square).order = 1;
        Add_Skeleton(m, tile, monsters[i], {0, 0, 0}, 0.3f * static_cast<float>(i), 2);
    }
    std::vector<const host::Effect_Entry*> entries;
    // Both loops go by reference because the pointers kept are into the library itself; a copy of
    // kind or entry would leave them dangling.
    for (const auto& kind : effects->kinds)
        for (const auto& entry : kind.entries)
            entries.push_back(&entry);
    Node& pool = root.Create_Child("Effect");
    for (int i = 0; i < 100; ++i) {
        Node& set = pool.Create_Child("Set");
        set.local_position = {-300.0f + 6.0f * static_cast<float>(i),
                              -100.0f + 3.0f * static_cast<float>(i % 50), 0};
        for (const host::Effect_Entry* entry : entries)
            set.Add_Child(host::Make_Effect_Node(*entry, res, e.Audio())).Set_Active(false);
        if (i >= 20) continue;
        // Children were added in the order of entries, so child k belongs to entries[k]. With 10
        // entries, set 3 would play 21 % 10 = 1. The library needs at least one entry, or the
        // modulus is zero.
        Node& n = set.Child(static_cast<std::size_t>(i * 7) % entries.size());
        n.Set_Active(true);
        scene.playing.push_back(n.Get<host::Particle_System>());
    }
    scene.Restart();
    for (int i = 0; i < 20; ++i) {
        Node& t = root.Create_Child("Text");
        t.local_position = {-300.0f + 30.0f * static_cast<float>(i), 100.0f - 10.0f * static_cast<float>(i),
                            0};
        // Odd labels carry markup and a number, even ones plain text; sizes go 30, 36, 42. Label 5
        // shows 100 + 5 × 37 = 285 at size 42.
        auto& l = t.Add<host::Label>(i % 2 ? "[b]" + std::to_string(100 + i * 37) + "[/b]"
                                           : "Combo " + std::to_string(i),
                                     30 + i % 3 * 6, host::Color{1, 0.9f, 0.3f, 1});
        l.outline = host::Color{0.4f, 0.1f, 0, 1};
        l.order = 9;
    }
    Node& bar = root.Create_Child("Timer");
    bar.local_position = {0, 560, 0};
    bar.Add<host::Progress_Bar>().value = 0.6f;
    for (int i = 0; i < 2; ++i) {
        Node& b = root.Create_Child("Button");
        b.local_position = {-150.0f + 300.0f * static_cast<float>(i), -590, 0};
        b.Add<host::Sprite>("Button", 220.0f, 80.0f, host::Palette::Circle).order = 3;
        b.Add<host::Button>(220.0f, 80.0f);
        b.Create_Child("L").Add<host::Label>(i ? "Option" : "Pause", 30).order = 4;
    }
    // A second into the game: the effects are under way.
    for (int f = 0; f < 60; ++f) {
        // Comes before Frame, so an effect that ended in one frame is playing again in the next.
        scene.Restart();
        e.Frame(1.0f / 60);
    }
    return scene;
}

} // namespace bench
