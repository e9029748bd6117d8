// Floating texts: damage numbers over the monsters, healing, combo counts over cleared cells.
//
// Texts come from a pool of views under GM_PoolManager.Text. The first view whose node is off is taken;
// when all are showing, one more is made and the pool keeps it. A view frees itself when its alpha tween
// ends (Controller_UI_Text.SetOff). The subtle point: a call leaves the label's colour and alignment as
// they were when it passes the "no colour" value (0, 0, 0, 0) or the alignment Kept, so a
// view remembers its previous use.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Tween.h"
#include "views/Controller_UI_Text.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Text_Send(const std::string& message, int fontsize, host::Vec3 pre_pos,
                                 host::Vec3 next_pos, host::Color color, bool combo, Text_Alignment align) {
    if (m_Watch.text)
        m_Watch.text({m_Engine.Time(), message, fontsize, pre_pos, next_pos, color, combo, align});
    host::Node* view = nullptr;
    bool from_pool = false;
    for (host::Node* n : TextLists) {
        if (!n->Active_Self()) {
            view = n;
            from_pool = true;
            break;
        }
    }
    if (!view) {
        // Made at the controller's place, then kept there under the pool's parent.
        host::Node& parent = *m_PoolManager->Text;
        view = &m_Engine.Instantiate(m_DataLoad.Text_All, parent,
                                     parent.World_To_Local(Owner().World_Position()));
        view->local_scale = {1, 1, 1};
        TextLists.push_back(view);
    }
    auto* text = view->Get<Controller_UI_Text>();
    text->Text->font_size = fontsize;
    text->Text->text = message;
    if (!(color == host::Color{0, 0, 0, 0})) text->Text->color = color;
    if (text->Combo) text->Combo->Set_Active(combo);
    switch (align) {
    case Text_Alignment::Left:
        text->Text->alignment = host::Text_Align::Left;
        break;
    case Text_Alignment::Right:
        text->Text->alignment = host::Text_Align::Right;
        break;
    case Text_Alignment::Center:
        text->Text->alignment = host::Text_Align::Automatic;
        break;
    case Text_Alignment::Kept:
        break;
    }

    if (auto* move = text->Tween->Get<host::Tween_Position>()) {
        move->from = pre_pos;
        move->to = next_pos;
    }
    for (const auto& c : text->Tween->Components())
        if (auto* t = dynamic_cast<host::Tween*>(c.get())) t->Restart();
    if (from_pool) view->Set_Active(true);
}

const char* GM_ControlCenter::Text_Alignment_Name(Text_Alignment align) {
    switch (align) {
    case Text_Alignment::Left:
        return "Left";
    case Text_Alignment::Right:
        return "Right";
    case Text_Alignment::Center:
        return "Center";
    case Text_Alignment::Kept:
        break;
    }
    return "";
}

void GM_ControlCenter::Text_Off() {
    for (host::Node* n : TextLists)
        if (n->Active_Self()) n->Set_Active(false);
}

void GM_ControlCenter::Combo_Text(int combo, host::Vec3 pos) {
    Text_Send("[b]x" + std::to_string(combo) + "[/b]", 50, pos, pos, {1, 1, 1, 1}, true,
              Text_Alignment::Kept);
}
