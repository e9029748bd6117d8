#include "app/Templates.h"

#include <memory>

#include "platform/Resources.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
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
