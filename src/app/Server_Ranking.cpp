// The games server's Ranking screen (see Server_Ranking.h). The panel is the services' own (Service_Panel):
// under the title the status line, then the top ten, then the player's neighbourhood, each row a rank, a
// name and the stage reached; the player's row has the gold mark behind it and bold text.
#include "app/Server_Ranking.h"

#include <algorithm>

#include "app/Scene_Parts.h"
#include "app/Service_Screens.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"

using namespace host;
using namespace Scene_Parts;

namespace {

constexpr Color Caption{0.80f, 0.84f, 1, 1};
constexpr Color Mark{1.00f, 0.84f, 0.25f, 0.28f};
constexpr Color Switch_Color{0.30f, 0.56f, 0.95f, 1};
constexpr float Row_Step = 40;
constexpr float Top_First = 295; // the top's first row

Server_Ranking::Row Make_Row(Node& panel, const std::string& name, float y) {
    Server_Ranking::Row r;
    r.node = &panel.Create_Child(name);
    r.node->local_position = {0, y, 0};
    r.mark = Make_Sprite(*r.node, "Mark", "Rect", {0, 0}, 560, 36, Mark, 2).Get<Sprite>();
    r.rank = &Make_Label(*r.node, "Rank", "", {-200, 0}, 28, {1, 1, 1, 1}, 3);
    r.rank->pivot = Text_Align::Right;
    r.name = &Make_Label(*r.node, "Name", "", {-175, 0}, 28, {1, 1, 1, 1}, 3);
    r.name->pivot = Text_Align::Left;
    r.name->max_width = 330;
    r.stage = &Make_Label(*r.node, "Stage", "", {260, 0}, 28, Palette::Accent, 3);
    r.stage->pivot = Text_Align::Right;
    r.node->Set_Active(false);
    return r;
}

void Show_Row(const Server_Ranking::Row& row, const Server_Api::Board_Entry* e) {
    row.node->Set_Active(e != nullptr);
    if (!e) return;
    row.rank->text = std::to_string(e->rank) + ".";
    row.name->text = e->name;
    row.stage->text = std::to_string(e->stage);
    row.mark->Owner().Set_Active(e->me);
    for (Label* l : {row.rank, row.name, row.stage})
        l->bold = e->me;
}

} // namespace

Server_Ranking Build_Server_Ranking(Node& ui_root) {
    Server_Ranking s;
    s.screen = &Service_Panel(ui_root, "Server_Leaderboard", "Ranking");
    Node& panel = *s.screen->Find("Panel");
    s.status = &Make_Label(panel, "Ranking_Status", "", {0, 385}, 24, Caption, 2);
    s.top_caption = &Make_Label(panel, "Top_Caption", "Top ten", {-260, 340}, 30, Caption, 2);
    s.top_caption->pivot = Text_Align::Left;
    Label& header = Make_Label(panel, "Stage_Caption", "stage", {260, 340}, 24, Caption, 2);
    header.pivot = Text_Align::Right;
    for (int i = 0; i < Server_Ranking::Top_Rows; ++i)
        s.top[static_cast<std::size_t>(i)] =
            Make_Row(panel, "Top_" + std::to_string(i), Top_First - Row_Step * static_cast<float>(i));
    // The neighbourhood follows the top's last row (Fill places it).
    s.around_caption = &Make_Label(panel, "Around_Caption", "Around you", {-260, 0}, 30, Caption, 2);
    s.around_caption->pivot = Text_Align::Left;
    for (int i = 0; i < Server_Ranking::Around_Rows; ++i)
        s.around[static_cast<std::size_t>(i)] = Make_Row(panel, "Around_" + std::to_string(i), 0);
    s.empty = &Make_Label(panel, "Empty", "", {0, 200}, 28, {1, 1, 1, 1}, 2);
    s.close = &Make_Button(panel, "Close", {0, -410}, 300, 96, "Close", {0.42f, 0.45f, 0.66f, 1}, 32);
    s.board_switch = &Make_Button(panel, "Board_Switch", {205, 436}, 170, 80, "This week", Switch_Color, 26);
    s.board_switch->Add<Ranking_Switch>();
    return s;
}

bool Ranking_Switch::Call(std::string_view method, const host::Args&) {
    if (method != "Switch_Board") return false;
    if (on_switch) on_switch();
    return true;
}

void Server_Ranking::Fill(const Server_Copy& all, const std::string& status_text, bool offline) const {
    // The board in view, as the copy of one board.
    Server_Copy copy = all;
    if (weekly) {
        copy.top = all.weekly_top;
        copy.around = all.weekly_around;
    }
    status->text = status_text;
    status->color = offline ? Status_Offline : Caption;
    top_caption->text = weekly ? "Top ten this week" : "Top ten";
    board_switch->Find("Caption")->Get<Label>()->text = weekly ? "All time" : "This week";
    for (std::size_t i = 0; i < top.size(); ++i)
        Show_Row(top[i], i < copy.top.size() ? &copy.top[i] : nullptr);
    // The neighbourhood stands below the top's last row shown; a player in the top ten is marked there,
    // and the line below says only their rank.
    const std::size_t top_shown = std::min(copy.top.size(), top.size());
    bool in_top = false;
    for (std::size_t i = 0; i < top_shown; ++i)
        in_top = in_top || copy.top[i].me;
    const float below = Top_First - Row_Step * static_cast<float>(top_shown) - 15;
    around_caption->Owner().local_position.y = below;
    for (std::size_t i = 0; i < around.size(); ++i) {
        around[i].node->local_position.y = below - 45 - Row_Step * static_cast<float>(i);
        Show_Row(around[i], !in_top && i < copy.around.entries.size() ? &copy.around.entries[i] : nullptr);
    }
    const bool anyone = !copy.top.empty();
    top_caption->Owner().Set_Active(anyone);
    const std::string rank = copy.around.my_rank ? "rank " + std::to_string(*copy.around.my_rank) : "";
    around_caption->text = in_top ? "You: " + rank : "Around you" + (rank.empty() ? "" : ": " + rank);
    around_caption->Owner().Set_Active(!copy.around.entries.empty() && !(in_top && rank.empty()));
    empty->text = copy.fetched.empty() ? ""
                  : weekly             ? "No one is ranked this week yet.\nWin a stage to be the first."
                                       : "No one is ranked yet.\nWin a stage to be the first.";
    empty->Owner().Set_Active(!anyone);
}
