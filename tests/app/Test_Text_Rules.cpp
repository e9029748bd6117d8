// The rule of the game's texts (app/Scene_Parts.h), on a phone's screen of 390 x 844 CSS pixels (the
// browser test's phone, one device pixel each here: the layout is the same at any density): every label
// shown on every screen is at least 14 CSS pixels at the default text size, after any shrinking to fit,
// and stands out from what it stands on by a contrast of 4.5 : 1 or more. What it stands on is the middle
// colour of the pixels under its text in the same frame drawn without any text (an outlined label stands
// on its outline). The smallest text and the lowest contrast are printed, for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Scene_Parts.h"
#include "platform/render/Software_Frame.h"
#include "platform/ui/Ui_Camera.h"
#include "support/Play_Setup.h"
#include "support/Scene_Boxes.h"
#include "views/Controller_Tutorial.h"

namespace {

// Brings a fresh game to each screen in turn and measures the labels shown there. A Screen_Case's
// show function sets the screen up and returns the root nodes to read. Measure collects the labels
// under them, draws the scene once with its texts made transparent, puts their colours back, and
// works out each label's size and its contrast with the pixels in its box. The test holds each
// result against the two limits and remembers the extremes for the printout. A new screen needs
// only one more entry in a list.
constexpr int Screen_W = 390, Screen_H = 844;
constexpr float Least_Css_Px = 14;
constexpr double Least_Contrast = 4.5;

// Turns an sRGB channel from 0 to 1 into linear light, with the standard's straight piece near
// black and its power curve above. A middle grey of 0.5 comes out at about 0.214. Luminance needs
// linear values, since its weights are meant for light and not for stored colour values.
double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(double r, double g, double b) { // from 0 to 1
    return 0.2126 * Channel(r) + 0.7152 * Channel(g) + 0.0722 * Channel(b);
}
// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero and sets
// the range: equal colours give 1, black on white gives 1.05 / 0.05 = 21. A 0.5 grey on white
// gives 1.05 / 0.264, about 4.0, which is under the limit.
double Contrast(double l1, double l2) {
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// One measured label. The path and the text are there to name it in a failure message and in the
// printout.
struct Text_Seen {
    std::string path, text;
    float css_px = 0;
    double contrast = 0;
};

// Collects labels depth first. A hidden node ends the walk for its whole branch, as its children
// are not seen either. Nodes above the starting one are not looked at, so a case must return roots
// that are themselves on show.
void Labels_Under(host::Node& n, std::vector<host::Label*>& out) {
    if (!n.Active_Self()) return;
    if (auto* l = n.Get<host::Label>(); l && !l->text.empty() && l->color.a > 0) out.push_back(l);
    for (const auto& c : n.Children())
        Labels_Under(*c, out);
}

// The labels shown under `roots`, measured on the frame the game shows now.
std::vector<Text_Seen> Measure(Game_Fixture& f, const std::vector<host::Node*>& roots) {
    std::vector<host::Label*> labels;
    for (host::Node* r : roots)
        Labels_Under(*r, labels);
    // The frame without any text: what each label stands on.
    struct Inks {
        host::Label* label;
        host::Color color, shadow, outline;
    };
    // All texts of the scene are taken, not only those under the roots: another label's ink inside
    // a measured box would otherwise count as background.
    std::vector<host::Label*> all;
    Labels_Under(f.engine.Scene(), all);
    std::vector<Inks> kept;
    for (host::Label* l : all) {
        kept.push_back({l, l->color, l->shadow, l->outline});
        // Only the alpha is cleared. The nodes stay active, so panels and pictures are drawn where
        // they were.
        l->color.a = l->shadow.a = l->outline.a = 0;
    }
    host::Software_Frame frame(Screen_W, Screen_H);
    frame.Render(f.engine);
    // With TEXT_RULES_DUMP set to a folder, each bare frame is written there as bare-0.png,
    // bare-1.png and so on. The static counter runs across all cases of the program, so one does
    // not overwrite another.
    if (const char* dump = std::getenv("TEXT_RULES_DUMP")) {
        static int n = 0;
        (void)host::Write_Png(std::string(dump) + "/bare-" + std::to_string(n++) + ".png", frame.Capture());
    }
    // The colours go back before the measuring below, which reads each label's own colour and
    // outline. The bare pixels are already in the frame by then.
    for (const Inks& k : kept) {
        k.label->color = k.color;
        k.label->shadow = k.shadow;
        k.label->outline = k.outline;
    }

    const host::Screen_View view = host::Ui_Camera::Fit(Screen_W, Screen_H);
    const host::Transform2D to_pixels = host::Ui_Camera::World_To_Pixels(view);
    // A reference into frame, with four bytes to a pixel, row after row.
    const std::vector<std::uint8_t>& px = frame.Target().Pixels();
    const host::Text_Context text = f.engine.Text();
    std::vector<Text_Seen> seen;
    for (host::Label* l : labels) {
        host::Node& n = l->Owner();
        Text_Seen t;
        t.path = Path(n);
        t.text = l->text;
        // The size after shrinking to fit, times the node's scale in the world, times the view's
        // pixels per unit. A fitted size of 28 at node scale 1 and view scale 0.5 would give 14,
        // just at the limit.
        t.css_px = l->Fitted_Size(text) * n.World_Transform().Scale_Y() * view.scale;
        const Box b = Label_Box(n, *l, text);
        // World y points up and pixel rows run down, so the box's upper edge y1 goes with x0 to
        // give the top left corner a, and y0 goes with x1 to give the bottom right corner z.
        const host::Vec3 a = to_pixels.Apply({b.x0, b.y1, 0}), z = to_pixels.Apply({b.x1, b.y0, 0});
        std::vector<double> under;
        // The box is cut to the screen, so a label partly outside is judged on its visible part
        // and the index below stays inside the buffer.
        for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(Screen_H, static_cast<int>(z.y)); ++y)
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(Screen_W, static_cast<int>(z.x));
                 ++x) {
                // For x = 10 and y = 2 this is (2 * 390 + 10) * 4 = 3160, the pixel's red byte,
                // with green and blue after it.
                const std::size_t k =
                    (static_cast<std::size_t>(y) * Screen_W + static_cast<std::size_t>(x)) * 4;
                under.push_back(Luminance(px[k] / 255.0, px[k + 1] / 255.0, px[k + 2] / 255.0));
            }
        // This also keeps the median below from reading an empty list.
        if (under.empty()) continue; // off the screen
        // Puts the median at index size / 2 without sorting the rest; for four values that is
        // index 2, the upper of the middle two. A median is not pulled by a small bright or dark
        // detail under the text, as a mean would be.
        std::nth_element(under.begin(), under.begin() + static_cast<long>(under.size() / 2), under.end());
        // An outline counts as the ground only when it is more than half opaque and at least 2
        // wide. A thinner or fainter one is ignored, and the pixels decide.
        const double ground = l->outline.a > 0.5f && l->outline_width >= 2
                                  ? Luminance(l->outline.r, l->outline.g, l->outline.b)
                                  : under[under.size() / 2];
        t.contrast = Contrast(Luminance(l->color.r, l->color.g, l->color.b), ground);
        seen.push_back(t);
    }
    return seen;
}

// One screen to check. The name goes into the trace of a failure.
struct Screen_Case {
    const char* name;
    // Brings the game to the screen (a board in play through `play`); returns the nodes whose labels the
    // player reads there.
    std::function<std::vector<host::Node*>(Game_Fixture&, std::optional<Play_Setup>& play)> show;
};

// The result of Find is dereferenced at once, so the path has to exist under UI.
host::Node& Ui(Game_Fixture& f, const char* name) {
    return *f.scene().root->Find(std::string("UI/") + name);
}

// The screens of an account on the games server (the game here has none, so they are brought up as the
// game shows them): the settings with "Delete my account", its question and an answer.
const Screen_Case Account_Screens[] = {
    {"the settings with an account on a server",
     [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
         f.gm().Option_Page(true);
         f.gm().Settings_Page(true);
         // These nodes are switched on by hand, because the walk for labels passes over hidden
         // ones.
         Ui(f, "Settings_Page/Panel/Delete_Account").Set_Active(true);
         Ui(f, "Settings_Page/Panel/Account_Name").Set_Active(true); // the name as it is typed
         Ui(f, "Settings_Page/Panel/Account_Name/Value").Get<host::Label>()->text = "Player 1234_";
         Ui(f, "Settings_Page/Panel/Account_Name/Change/Caption").Get<host::Label>()->text = "Keep";
         return {&Ui(f, "Settings_Page")};
     }},
    {"the question before the account's deletion, and an answer",
     [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
         Controller_Confirm& c = *f.gm().m_UI->Confirm;
         c.Text->text = GM_ControlCenter::Delete_Account_Question;
         c.Yes_Label->text = "Delete";
         c.Owner().Set_Active(true);
         f.gm().Show_Toast("No answer from the games server:\nnot deleted yet. Try again later.");
         // The toast is returned as a root of its own, so that its text is measured along with the
         // question.
         return {&c.Owner(), f.gm().m_UI->Toast};
     }},
};

TEST(Text_Rules, EveryTextOnEveryScreenIsLargeEnoughAndStandsOut) {
    const Screen_Case screens[] = {
        {"the lobby with a notice",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             GM_ControlCenter& gm = f.gm();
             gm.m_PlayerProperty.Level_Max = 40;
             gm.Lobby_Controls_Place();
             Controller_Lobby& lobby = *gm.m_UI->Lobby;
             lobby.Notice->text = "Your saved record could not be read (it is damaged). It was kept as "
                                  "PlayerData.dat.damaged, and the game goes on from its backup.";
             // The notice's parent is switched on, since a hidden parent would keep the label out
             // of the measurement. The fit follows once the long text is in place.
             lobby.Notice->Owner().Parent()->Set_Active(true);
             gm.Lobby_Notice_Fit();
             return {&lobby.Owner()};
         }},
        {"the record panel",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().Show_Record(true);
             return {f.gm().m_UI->Lobby->Record};
         }},
        {"the option page and the settings",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().Option_Page(true);
             f.gm().Settings_Page(true);
             return {f.gm().m_UI->Option_Page, &Ui(f, "Settings_Page")};
         }},
        {"the ranking and the trophies",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().Google_ShowToGoogleBoard("LeaderBoard");
             return {&Ui(f, "Leaderboard")};
         }},
        {"the lesson",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().GameStart();
             return {f.gm().m_UI->Ingame->Tutorial};
         }},
        {"the lesson's question of the drag step, and where to touch",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().GameStart();
             auto& view = *f.gm().m_UI->Ingame->Tutorial->Get<Controller_Tutorial>();
             // The question and the hint are brought up together, so one frame measures both.
             view.Show_Offer(GM_ControlCenter::Lesson_Offer_Text(2));
             view.Show_Hint(GM_ControlCenter::Touch_Area_Hint);
             return {f.gm().m_UI->Ingame->Tutorial};
         }},
        {"the lesson's last step",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().GameStart();
             // Steps count from zero, so the last one is Step_Count - 1.
             f.gm().Lesson_Open(Lesson::Step_Count - 1);
             return {f.gm().m_UI->Ingame->Tutorial};
         }},
        {"the banner",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::vector<host::Node*> {
             f.gm().m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
             f.gm().Game_StagePlay_Ready(200, GM_ControlCenter::Stage_Monsters::Fresh);
             return {&f.gm().m_UI->Start->Owner()};
         }},
        {"play, with a hint, a monster's card and a toast",
         [](Game_Fixture& f, std::optional<Play_Setup>& play) -> std::vector<host::Node*> {
             // The setup is built inside the test's optional, so it outlives this function and the
             // board is still in play when the labels are measured.
             play.emplace(f, std::vector<Monster_Setup>{{1, 300}, {2, 4000}, {3, 50}});
             GM_ControlCenter& gm = f.gm();
             // Each monster gets one skill with a power and a turn count, so that there are skill
             // texts to measure. Match_Show comes after the change to bring it to the screen.
             for (Monster_Slot& s : gm.m_Match.Monsters) {
                 s.Skill = {3};
                 s.Skill_Power = {7};
                 s.Skill_Turn = {4};
             }
             gm.Match_Show();
             gm.Show_Toast("Trophy: Stage 100 cleared");
             f.backend.Run_Frames(2); // the hints come, the badges fill
             // The pointer is placed over the second monster's block, turned from world to screen
             // coordinates, to bring up its card.
             const host::Vec3 at =
                 f.scene().ui_camera->World_To_Screen(gm.Block_Stage_GameObjectList[1]->World_Position());
             f.backend.Hover(true, at.x, at.y);
             return {&gm.m_UI->Ingame->Owner(), gm.m_UI->Toast};
         }},
        {"a question",
         [](Game_Fixture& f, std::optional<Play_Setup>&) -> std::
                                                             vector<host::Node*> {
                                                                 f.gm().m_PlayerProperty.Level_Max = 40;
                                                                 f.gm().Ask_Confirm("GameStart");
                                                                 return {&f.gm().m_UI->Confirm->Owner()};
                                                             }},
        {"a win, its stars and its notes",
         [](Game_Fixture& f, std::optional<Play_Setup>& play) -> std::vector<host::Node*> {
             play.emplace(f);
             // Signing out before the result makes the win go unreported, which adds that note to
             // the screen.
             f.gm().Google_LogOut();
             f.gm().m_Match.Stage = 3;
             f.gm().m_Stage_Turns = 40;
             f.gm().Game_Result(Match_Rules::Stage_End(f.gm().m_Match, true, f.gm().Rules_Setup()));
             return {&f.gm().m_UI->Result->Owner()};
         }},
        {"a loss with its continue",
         [](Game_Fixture& f, std::optional<Play_Setup>& play) -> std::vector<host::Node*> {
             play.emplace(f);
             // The offer is set before Stage_End, which is handed this match to work out the loss.
             f.gm().m_Match.Continue_Offer = true;
             f.gm().Game_Result(Match_Rules::Stage_End(f.gm().m_Match, false, f.gm().Rules_Setup()));
             f.backend.Run_Seconds(1.2);
             return {&f.gm().m_UI->Result->Owner()};
         }},
    };
    std::vector<Screen_Case> all(std::begin(screens), std::end(screens));
    all.insert(all.end(), std::begin(Account_Screens), std::end(Account_Screens));
    // The starting values are beyond any real result, so the first label measured replaces both.
    Text_Seen smallest{"", "", 1e9f, 0}, faintest{"", "", 0, 1e9};
    for (const Screen_Case& s : all) {
        SCOPED_TRACE(s.name);
        // A new game for each case keeps one screen's changes out of the next. f is declared
        // before play, so play is destroyed first, while its game still exists.
        Game_Fixture f{1, true};
        std::optional<Play_Setup> play;
        // The size is set before the first frame, so the screen is laid out for the phone from the
        // start.
        f.backend.Set_Screen(Screen_W, Screen_H);
        f.backend.Run_Frames(1);
        const std::vector<host::Node*> roots = s.show(f, play);
        f.backend.Run_Seconds(0.7); // every entrance has played
        const std::vector<Text_Seen> seen = Measure(f, roots);
        // Without this a case whose roots show no label would pass with nothing measured.
        EXPECT_FALSE(seen.empty());
        for (const Text_Seen& t : seen) {
            // The 0.01 allows for float rounding in the product of scales: 13.99 still passes.
            EXPECT_GE(t.css_px, Least_Css_Px - 0.01f) << t.path << " \"" << t.text << "\"";
            EXPECT_GE(t.contrast, Least_Contrast) << t.path << " \"" << t.text << "\"";
            if (t.css_px < smallest.css_px) smallest = t;
            if (t.contrast < faintest.contrast) faintest = t;
        }
    }
    // Each extreme is kept as a whole record, so the printout also gives the smallest text's
    // contrast and the faintest text's size.
    std::printf("smallest text: %.2f CSS px (%s \"%s\"), contrast %.1f : 1\n", smallest.css_px,
                smallest.path.c_str(), smallest.text.c_str(), smallest.contrast);
    std::printf("lowest contrast: %.1f : 1 (%s \"%s\"), %.2f CSS px\n", faintest.contrast,
                faintest.path.c_str(), faintest.text.c_str(), faintest.css_px);
}

} // namespace
