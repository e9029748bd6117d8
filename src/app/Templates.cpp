#include "app/Templates.h"

#include <memory>

#include "platform/Resources.h"
#include "platform/anim/Skeleton.h"
#include "platform/fx/Particle_System.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "views/Controller_Block.h"
#include "views/Controller_Effect.h"
#include "views/Controller_Tile.h"
#include "views/Controller_UI_Text.h"

using namespace host;

// A floating text stays up for one second: it rises (or stands) for 0.8 s, pops in over 0.25 s, and
// fades out over the last 0.4 s. The fade ends last and frees the view.
void Register_Text_Template(Resources& resources) {
    resources.Register_Template("Text/Text", [] {
        auto root = std::make_unique<Node>("Text");
        auto& view = root->Add<Controller_UI_Text>();
        Node& tween = root->Create_Child("Tween");
        auto& move = tween.Add<Tween_Position>(Vec3{}, Vec3{}, 0.8f);
        move.ease = Ease::Out;
        auto& pop = tween.Add<Tween_Scale>(Vec3{0.4f, 0.4f, 1}, Vec3{1, 1, 1}, 0.25f);
        pop.ease = Ease::Back_Out;
        auto& fade = tween.Add<Tween_Alpha>(1.0f, 0.0f, 0.4f);
        fade.delay = 0.6f;
        fade.On_Finished(view, "SetOff");

        Node& combo = tween.Create_Child("Combo");
        combo.Add<Sprite>("Glow", 150, 110, Palette::Accent).order = 0;
        combo.Set_Active(false);

        Node& text = tween.Create_Child("Label");
        Label& label = text.Add<Label>("", 50, Color{1, 1, 1, 1});
        label.bold = true;
        label.outline = {0.08f, 0.06f, 0.16f, 0.9f};
        label.outline_width = 3;
        label.order = 1;

        view.Tween = &tween;
        view.Text = &label;
        view.Combo = &combo;
        return root;
    });
}

// A cell: the skeleton shows the code's skin; the overlay sprite beneath it shows the empty cell "Box"
// (and a landing guide's shape while the cell serves as one).
void Register_Block_Templates(Resources& resources) {
    resources.Register_Template("Block/Cell", [&resources] {
        auto root = std::make_unique<Node>("Block");
        auto& skel = root->Add<Skeleton_View>();
        skel.order = 0;
        auto& block = root->Add<Controller_Block>();
        block.m_Skel = &skel;
        block.Assets = &resources;
        Node& overlay = root->Create_Child("Block_sprite");
        overlay.Add<Sprite>("Box", 50, 50).order = -1;
        block.Block_sprite = &overlay;
        return root;
    });

    // A monster slot: the glow of its shape behind it, the character, the life under it, the turns to its
    // next skill in a badge at its shoulder, and a button over it all that makes it the target.
    resources.Register_Template("Block/Monster", [&resources] {
        auto root = std::make_unique<Node>("Tile");
        auto& tile = root->Add<Controller_Tile>();
        root->Add<Button>(170.0f, 190.0f);

        Node& back = root->Create_Child("Background");
        const Color glows[3] = {Palette::Circle, Palette::Square,
                                Palette::Triangle}; // circle, square, triangle
        for (int i = 0; i < 3; ++i) {
            Node& glow = back.Create_Child("Background_Effect_" + std::to_string(i));
            glow.local_position = {0, 10};
            glow.Add<Sprite>("Glow", 230, 210, With_Alpha(glows[i], 0.55f)).order = 0;
            auto& pulse = glow.Add<Tween_Scale>(Vec3{0.92f, 0.92f, 1}, Vec3{1.06f, 1.06f, 1}, 1.3f);
            pulse.style = Tween::Style::Ping_Pong;
            pulse.ease = Ease::In_Out;
            pulse.Play_Forward();
            glow.Set_Active(false);
            tile.Background_EffectList[static_cast<std::size_t>(i)] = &glow;
        }

        Node& character = root->Create_Child("Character");
        character.local_position = {0, -10};
        auto& skel = character.Add<Skeleton_View>();
        auto& ch = character.Add<Controller_Character>();
        ch.Assets = &resources;
        ch.m_Skel = &skel;
        tile.m_character = &ch;

        Node& life = root->Create_Child("Life");
        life.local_position = {0, -105};
        life.Add<Sprite>("Heart", 34, 30, Color{1.0f, 0.36f, 0.42f, 1}).order = 2;
        Node& life_text = life.Create_Child("Character_Life");
        life_text.local_position = {22, 0};
        Label& life_label = life_text.Add<Label>("0", 34, Color{1, 1, 1, 1});
        life_label.bold = true;
        life_label.pivot = Text_Align::Left;
        life_label.outline = {0.08f, 0.06f, 0.16f, 0.9f};
        life_label.order = 3;
        tile.Character_Life = &life_label;
        life.local_position = {-14, -105};

        // The badge and its number are one node, which the game shows once the monster has a skill.
        Node& skill = root->Create_Child("Character_Skill_Count");
        skill.local_position = {66, 70};
        skill.Add<Sprite>("Round", 50, 50, Color{0.16f, 0.14f, 0.30f, 0.95f}).order = 2;
        Label& skill_label = skill.Add<Label>("0", 30, Palette::Accent);
        skill_label.bold = true;
        skill_label.order = 3;
        tile.Character_Skill_Count = &skill_label;
        // The family of the skill it prepares, on a disc at the badge's lower left.
        Node& family = skill.Create_Child("Skill_Family");
        family.local_position = {-32, -26};
        family.Add<Sprite>("Round", 36, 36, Color{0.16f, 0.14f, 0.30f, 0.95f}).order = 2;
        Node& icon = family.Create_Child("Skill_Icon");
        tile.Skill_Icon = &icon.Add<Sprite>("Disturb", 26, 26);
        tile.Skill_Icon->order = 3;
        skill.Set_Active(false);
        return root;
    });
}

// An effect set: every entry of every kind on its own hidden node, in the settings' order, so that
// number n of a kind is element n - 1 of its array. The set's own node flies with a position tween.
// The settings are read when the first set is made, after the lobby's first frame.
void Register_Effect_Template(Resources& resources, Mixer& mixer) {
    resources.Register_Template("Effect/Effect", [&resources, &mixer] {
        if (!resources.Get_Object<Effect_Library>("Effect/Settings"))
            Load_Effects(resources, resources.Asset_Root());
        auto library = resources.Get_Object<Effect_Library>("Effect/Settings");
        auto root = std::make_unique<Node>("Effect");
        auto& set = root->Add<Controller_Effect>();
        root->Add<Tween_Position>(Vec3{}, Vec3{}, 0.7f);
        struct Kind_List {
            const char* kind;
            std::vector<Particle_System*>* list;
        };
        const Kind_List kinds[] = {{"Block", &set.EffectList_Block}, {"Tile", &set.EffectList_Tile},
                                   {"Magic", &set.EffectList_Magic}, {"UI", &set.EffectList_UI},
                                   {"Stock", &set.EffectList_Stock}, {"Tail", nullptr}};
        for (const Kind_List& k : kinds) {
            const std::vector<Effect_Entry>* entries = library->Find(k.kind);
            if (!entries) continue;
            for (const Effect_Entry& entry : *entries) {
                Node& n = root->Add_Child(Make_Effect_Node(entry, resources, mixer));
                n.Set_Active(false);
                if (k.list)
                    k.list->push_back(n.Get<Particle_System>());
                else
                    set.EffectList_Tail.push_back(&n);
            }
        }
        return root;
    });
}
