/*
 * Builds the ranking and trophy screens as hidden panels over the lobby and writes their contents
 * on request. Build_Service_Screens makes the nodes once and hands back pointers to the labels and
 * badges that change; the Fill methods write through those pointers, so they are const yet alter
 * the screen, and they must come after the build. Trophies come from two sources, a local state
 * keyed by service id and a server list keyed by stage. Both are turned into one array of optional
 * dates, indexed like the milestone table, which a single method draws.
 */
#include "app/Service_Screens.h"

#include "app/Scene.h"
#include "app/Scene_Parts.h"
#include "platform/render/Art.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

using namespace host;
using namespace Scene_Parts;

namespace {

// Equal to Layer::Tutorial; it lies above Layer::Option (140) and below Layer::Confirm (180) and
// Layer::Toast (200), so questions and toasts still draw over these screens.
constexpr int Layer_Service = 160; // over the lobby and its record panel
constexpr Color Panel_Color{0.20f, 0.22f, 0.40f, 0.97f};
constexpr Color Locked{0.45f, 0.47f, 0.60f, 1};
constexpr Color Status_Online{0.80f, 0.84f, 1, 1};

// Carries both keys of a trophy: `id` is a pointer to member, resolved against the
// Games_Service_Ids passed to a fill, and `stage` is matched with the server's entries.
struct Milestone {
    const std::string Games_Service_Ids::*id;
    int stage;
    const char* name;
};
// The position here is also the index into `badges`, `rows` and the date arrays, and the order
// down the screen. The length 7 is repeated in the loops and array types below, so a new milestone
// means changing them all.
const Milestone Milestones[7] = {
    {&Games_Service_Ids::achievement_10_stage_clear, 10, "Stage 10 cleared"},
    {&Games_Service_Ids::achievement_20_stage_clear, 20, "Stage 20 cleared"},
    {&Games_Service_Ids::achievement_40_stage_clear, 40, "Stage 40 cleared"},
    {&Games_Service_Ids::achievement_60_stage_clear, 60, "Stage 60 cleared"},
    {&Games_Service_Ids::achievement_80_stage_clear, 80, "Stage 80 cleared"},
    {&Games_Service_Ids::achievement_100_stage_clear, 100, "Stage 100 cleared"},
    {&Games_Service_Ids::achievement_max_stage_clear, 200, "Stage 200 cleared"},
};

} // namespace

// Returns the screen, not the panel: callers fetch the child "Panel" by name and place their parts
// relative to its centre, where the 1000-unit height runs from -500 to 500. The Draw_Group adds
// its offset to the local orders, giving 160 for the dim, 161 for the panel and 162 for the title.
Node& Service_Panel(Node& ui_root, const char* name, const char* title) {
    Node& screen = ui_root.Create_Child(name);
    screen.Add<Draw_Group>().order_offset = Layer_Service;
    Make_Dim(screen, {0.03f, 0.03f, 0.08f, 0.72f}); // takes the touches meant for the lobby beneath
    Node& panel = Make_Sprite(screen, "Panel", "Panel", {0, 20}, 600, 1000, Panel_Color, 1);
    Make_Label(panel, "Title", std::string("[b]") + title + "[/b]", {0, 430}, 50, {1, 1, 1, 1}, 2);
    screen.Set_Active(false);
    return screen;
}

Service_Screens Build_Service_Screens(Node& ui_root) {
    Service_Screens s;
    Node& board = Service_Panel(ui_root, "Leaderboard", "Ranking");
    Node& bp = *board.Find("Panel");
    Make_Label(bp, "Best_Caption", "Best stage reached", {0, 340}, 30, {0.80f, 0.84f, 1, 1}, 2);
    s.best = &Make_Label(bp, "Best", "0", {0, 280}, 64, Palette::Accent, 2);
    s.best->bold = true;
    Make_Label(bp, "Latest_Caption", "Latest wins", {0, 190}, 30, {0.80f, 0.84f, 1, 1}, 2);
    s.entries = &Make_Label(bp, "Entries", "", {0, -40}, 28, {1, 1, 1, 1}, 2);
    s.entries->line_spacing = 6;
    s.leaderboard_close =
        &Make_Button(bp, "Close", {0, -410}, 300, 96, "Close", {0.42f, 0.45f, 0.66f, 1}, 32);
    s.leaderboard = &board;

    Node& ach = Service_Panel(ui_root, "Achievements", "Trophies");
    Node& ap = *ach.Find("Panel");
    // Empty for the local service: the games server's screen says here whether its copy is the last.
    s.achievements_status = &Make_Label(ap, "Trophies_Status", "", {0, 385}, 24, Status_Online, 2);
    for (int i = 0; i < 7; ++i) {
        // Rows run from y = 320 down to -280, which keeps the last one above the close button,
        // whose top edge is at -362.
        float y = 320.0f - 100.0f * static_cast<float>(i);
        Node& badge = Make_Sprite(ap, "Badge", "Star", {-220, y}, 64, 64, Locked, 2);
        s.badges[static_cast<std::size_t>(i)] = badge.Get<Sprite>();
        Label& row = Make_Label(ap, "Row", Milestones[i].name, {-170, y}, 30, {1, 1, 1, 1}, 2);
        row.pivot = Text_Align::Left;
        s.rows[static_cast<std::size_t>(i)] = &row;
    }
    s.achievements_close =
        &Make_Button(ap, "Close", {0, -410}, 300, 96, "Close", {0.42f, 0.45f, 0.66f, 1}, 32);
    s.achievements = &ach;
    return s;
}

void Service_Screens::Fill_Leaderboard(const Local_Games_State& state, const Games_Service_Ids& ids) const {
    // A board that is missing and one without entries are treated alike. The early return means
    // the code below has at least one entry to show.
    auto it = state.leaderboards.find(ids.leaderboard_ranking);
    if (it == state.leaderboards.end() || it->second.entries.empty()) {
        best->text = std::string(1, '-'); // (GCC 12 warns wrongly on assigning the literal)
        entries->text = "No stage won yet.";
        entries->Owner().local_position.y = 130;
        return;
    }
    best->text = std::to_string(it->second.best);
    std::string text;
    const auto& list = it->second.entries;
    // Reads from the back and stops at ten, so "Latest wins" holds as long as new entries are
    // appended at the end. The count is kept because it also sets the height of the label: one
    // line puts it at 130, like the message for no wins, and ten lines put it at -50.
    int shown = 0;
    for (auto e = list.rbegin(); e != list.rend() && shown < 10; ++e, ++shown)
        text += Short_Date(e->date) + "   stage " + std::to_string(e->score) + "\n";
    // The last newline would count as an extra blank line and push the centred text off its place.
    if (!text.empty()) text.pop_back();
    entries->text = text;
    // The list hangs below its caption: a label is centred on its node, so move it by half its lines.
    entries->Owner().local_position.y = 150.0f - 20.0f * static_cast<float>(shown);
}

// A date that is present means unlocked, whatever its text; an absent one means locked. Text and
// both colours are written in either case, so a refill can also turn a trophy back to locked.
void Service_Screens::Fill_Milestones(const std::array<std::optional<std::string>, 7>& dates) const {
    for (std::size_t i = 0; i < 7; ++i) {
        const bool unlocked = dates[i].has_value();
        badges[i]->color = unlocked ? Palette::Accent : Locked;
        rows[i]->text = std::string(Milestones[i].name) +
                        (unlocked ? "\n[b]" + Short_Date(*dates[i]) + "[/b]" : "\nlocked");
        rows[i]->color = unlocked ? Color{1, 1, 1, 1} : Color{0.70f, 0.72f, 0.85f, 1};
    }
}

// Looks up each milestone's id in the local state; an id not found leaves its date empty and so
// the row locked. The status line is not touched here.
void Service_Screens::Fill_Achievements(const Local_Games_State& state, const Games_Service_Ids& ids) const {
    std::array<std::optional<std::string>, 7> dates;
    for (std::size_t i = 0; i < 7; ++i)
        if (auto it = state.achievements.find(ids.*Milestones[i].id); it != state.achievements.end())
            dates[i] = it->second;
    Fill_Milestones(dates);
}

// Matches by stage number: an entry for stage 20 fills index 1, and a stage that is not in the
// table is passed over. Should a stage occur twice, the later entry's date is the one shown.
void Service_Screens::Fill_Achievements(const std::vector<Server_Api::Achievement>& unlocked,
                                        const std::string& status, bool offline) const {
    std::array<std::optional<std::string>, 7> dates;
    for (std::size_t i = 0; i < 7; ++i)
        for (const Server_Api::Achievement& a : unlocked)
            if (a.stage == Milestones[i].stage) dates[i] = a.date;
    Fill_Milestones(dates);
    achievements_status->text = status;
    achievements_status->color = offline ? Status_Offline : Status_Online;
}
