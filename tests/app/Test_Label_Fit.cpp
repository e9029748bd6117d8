// Every label of the scene fits the control or panel it stands on (a control's note, the panel under the
// control), with its longest texts: the lobby
// with both start controls, the sound switched off, the last stage's banner and play screen, and the
// result screens, at the normal and at the larger text size. Sizes are measured in interface units,
// which the camera scales alike on every screen, so a label that fits here fits at every window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "support/Game_Fixture.h"
#include "support/Scene_Boxes.h"
#include "views/GM_UI.h"

namespace {

const host::Sprite* Box_Sprite(const host::Node& n) {
    const host::Sprite* s = n.Get<host::Sprite>();
    return s && (s->name == "Button" || s->name == "Panel") ? s : nullptr;
}

// The labels on controls and panels that do not fit them. A label belongs to the nearest control or
// panel above it; a label beside a panel (a sibling of it, or below one) whose centre lies on the panel
// belongs to that panel.
std::vector<std::string> Misfits(const host::Node& root, const host::Text_Context& text) {
    std::vector<std::string> out;
    std::function<void(const host::Node&, const host::Node*)> walk = [&](const host::Node& n,
                                                                         const host::Node* box) {
        if (Box_Sprite(n)) box = &n;
        if (auto* label = n.Get<host::Label>(); label && !label->text.empty()) {
            const Box lb = Label_Box(n, *label, text);
            // A control's note stands below the control, on the panel that holds both.
            const bool note = n.Name() == "Note";
            const host::Node* owner = note ? nullptr : box;
            for (const host::Node* level = &n; !owner && level->Parent() && (note || level == &n);
                 level = level->Parent()) {
                for (const auto& sib : level->Parent()->Children()) {
                    const host::Sprite* s = sib.get() != level ? Box_Sprite(*sib) : nullptr;
                    if (!s || s->name != "Panel") continue;
                    const Box pb = Sprite_Box(*sib, *s);
                    const float cx = (lb.x0 + lb.x1) / 2, cy = (lb.y0 + lb.y1) / 2;
                    if (cx > pb.x0 && cx < pb.x1 && cy > pb.y0 && cy < pb.y1) owner = sib.get();
                }
            }
            if (owner) {
                const host::Sprite& s = *Box_Sprite(*owner);
                const Box ob = Sprite_Box(*owner, s);
                // A rounded control keeps its text off its round ends.
                const float margin = s.name == "Button" ? 0.12f * (ob.y1 - ob.y0) : 0.0f;
                if (!ob.Holds(lb, margin))
                    out.push_back(Path(n) + " \"" + label->text + "\" (" + std::to_string(lb.x1 - lb.x0) +
                                  " x " + std::to_string(lb.y1 - lb.y0) + ") on " + Path(*owner) + " (" +
                                  std::to_string(ob.x1 - ob.x0) + " x " + std::to_string(ob.y1 - ob.y0) +
                                  ")");
            }
        }
        for (const auto& c : n.Children())
            walk(*c, box);
    };
    walk(root, nullptr);
    return out;
}

void Check_Every_Label(float text_scale);

std::string Lines(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v)
        s += l + "\n";
    return s;
}

TEST(Label_Fit, EveryLabelFitsItsControlWithItsLongestText) {
    for (float text_scale : {1.0f, GM_ControlCenter::Large_Text_Scale}) {
        SCOPED_TRACE("text size x " + std::to_string(text_scale));
        Check_Every_Label(text_scale);
    }
}

void Check_Every_Label(float text_scale) {
    Game_Fixture f{1, true};
    f.engine.Set_Text_Scale(text_scale); // the larger text setting
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    gm.m_PlayerProperty.Level_Max = 200;
    gm.Sound_Switch(GM_ControlCenter::Sound_Change::Toggle); // "Sound OFF"
    gm.Ask_Confirm("GameStart");                             // the longest question
    gm.Show_Toast("No web browser could open the page.\nIt is at "
                  ".../share/shapefall/docs/TermsofService.html"); // as long as a notice gets
    EXPECT_EQ(Lines(Misfits(*f.scene().root, f.engine.Text())), "") << "in the lobby";
    gm.Confirm_Answer(false);

    gm.GameStart();
    gm.Game_StagePlay_Ready(200, GM_ControlCenter::Stage_Monsters::Fresh); // "Stage 201"
    f.backend.Run_Seconds(0.2);
    EXPECT_EQ(Lines(Misfits(*f.scene().root, f.engine.Text())), "") << "the last stage's banner";
    EXPECT_EQ(ui.Start->StartLabel->Get<host::Label>()->Layout(f.engine.Text()).line_width.size(), 1u)
        << "the banner's word and number on one line";

    gm.Google_LogOut();
    gm.m_PlayerProperty.Level_Max = 0;
    gm.Game_Result(Match_Rules::Stage_End(
        gm.m_Match, true,
        gm.Rules_Setup())); // "Clear all Stage", the notes of a new best and of a win not reported
    gm.Ask_Confirm("Back_Stage_Result");
    EXPECT_EQ(Lines(Misfits(*f.scene().root, f.engine.Text())), "") << "the last stage won";
    gm.Confirm_Answer(false);
    gm.m_Match.Continue_Offer = true;
    gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, false, gm.Rules_Setup())); // three controls
    ASSERT_TRUE(f.backend.Run_Until([&] { return f.scene().ui->Result->Owner().Active_Self(); }, 2));
    EXPECT_EQ(Lines(Misfits(*f.scene().root, f.engine.Text())), "") << "a stage lost";
}

} // namespace
