#include "app/Settings_Screen.h"

#include "app/Scene.h"
#include "app/Scene_Parts.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"

using namespace host;
using namespace Scene_Parts;

namespace {

constexpr Color Dim{0.03f, 0.03f, 0.08f, 0.72f};
constexpr Color Panel_Color{0.20f, 0.22f, 0.40f, 0.97f};
constexpr Color Calm{0.30f, 0.56f, 0.95f, 1};
constexpr Color Go{0.30f, 0.80f, 0.50f, 1};
constexpr Color Neutral{0.42f, 0.45f, 0.66f, 1};
constexpr Color Warn{0.93f, 0.42f, 0.36f, 1};

} // namespace

Settings_Controls Build_Settings_Screen(Node& ui_root, Node& option_panel) {
    Settings_Controls out;
    Node& page = ui_root.Create_Child("Settings_Page");
    page.Add<Draw_Group>().order_offset = Layer::Option + 10; // over the option page that opens it
    auto& c = page.Add<Controller_Settings>();
    out.page = &page;
    Make_Dim(page, Dim);

    Node& panel = Make_Sprite(page, "Panel", "Panel", {0, 0}, 620, 1060, Panel_Color, 1);
    Make_Label(panel, "Title", "[b]Settings[/b]", {0, 478}, 52, {1, 1, 1, 1}, 2);
    // Under the title, while there is an account on a server: the name the boards show, and its change.
    Node& name_row = panel.Create_Child("Account_Name");
    name_row.local_position = {0, 398};
    Label& name_caption = Make_Label(name_row, "Caption", "Name", {-280, 0}, 30, {0.88f, 0.9f, 1, 1}, 2);
    name_caption.pivot = Text_Align::Left;
    c.Name = &Make_Label(name_row, "Value", "", {-190, 0}, 28, {1, 1, 1, 1}, 2);
    c.Name->pivot = Text_Align::Left;
    out.rename = &Make_Button(name_row, "Change", {220, 0}, 140, 88, "Change", Calm, 28);
    c.Name_Button = out.rename->Find("Caption")->Get<Label>();
    c.Name_Row = &name_row;
    name_row.Set_Active(false);
    // Each row of the table: its caption, then a stepper (- value +) or one switch showing On or Off.
    for (std::size_t i = 0; i < Setting_Rows.size(); ++i) {
        const Setting_Row& setting = Setting_Rows[i];
        const int row = static_cast<int>(i);
        const float y = 304.0f - 92.0f * static_cast<float>(i);
        Node& line = panel.Create_Child(std::string(setting.Name));
        line.local_position = {0, y};
        Label& caption =
            Make_Label(line, "Caption", std::string(setting.Caption), {-280, 0}, 30, {0.88f, 0.9f, 1, 1}, 2);
        caption.pivot = Text_Align::Left;
        if (setting.Kind != Setting_Kind::Switch) {
            Node& minus = Make_Button(line, "Minus", {40, 0}, 88, 88, "-", Neutral, 44);
            Node& plus = Make_Button(line, "Plus", {246, 0}, 88, 88, "+", Neutral, 44);
            c.Values[i] = &Make_Label(line, "Value", "", {143, 0}, 28, {1, 1, 1, 1}, 2);
            out.controls.push_back({&minus, row, -1});
            out.controls.push_back({&plus, row, +1});
        } else {
            Node& toggle = Make_Button(line, "Switch", {143, 0}, 294, 88, "Off", Calm, 30);
            c.Values[i] = toggle.Find("Caption")->Get<Label>();
            out.controls.push_back({&toggle, row, 0});
        }
    }
    // The foot of the panel: the way out, and left of it the account's deletion (asked first) while there
    // is an account on a server; Close stands alone in the middle without one (Controller_Settings).
    out.close = &Make_Button(panel, "Close", {0, -450}, 280, 96, "Close", Go, 34);
    out.delete_account =
        &Make_Button(panel, "Delete_Account", {-150, -450}, 280, 96, "Delete my account", Warn, 26);
    out.delete_account->Set_Active(false);
    c.Close = out.close;
    c.Delete_Account = out.delete_account;
    page.Set_Active(false);

    // The way in: a cog in the option page's title row, right of the title.
    Node& open = Make_Button(option_panel, "Settings", {205, 400}, 100, 88, "", Calm, 28);
    Make_Sprite(open, "Icon", "Icon_Gear", {0, 0}, 56, 56, {1, 1, 1, 1}, 3);
    out.open = &open;
    return out;
}
