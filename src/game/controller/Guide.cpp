// What the game tells the player as play goes on: the hints the first time something new appears, and
// what each monster is about to do.
//
// Hints. Each frame while the player holds the piece, the things the player may not know yet are looked
// for: a second monster, a third, an obstacle on the board, a skill that a monster prepares. One that the
// settings have no flag for joins the queue; the first of the queue shows for Hint_Seconds at the foot of
// the screen, and its flag is kept at once, so that it never shows again, in this run or the next.
//
// A hint waits to be read: the drop timer stands still (Clock_Held) from the moment a hint shows until
// the player's next touch, or Hint_Hold_Seconds.
//
// Monsters. A badge shows the turns to the skill a monster prepares; beside it the icon of the skill's
// family. The target's marker has a heavy rim with a bright line as well as its colour, and the other
// markers are drawn at Other_Marker_Alpha, so that the target's is the strongest of the three. A touch that
// rests on a monster for Card_Hold_Seconds shows its card until the touch ends, and that touch no longer aims
// at the monster when it lifts; on the desktop a resting mouse shows it too.
#include <algorithm>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Ui_Camera.h"
#include "rules/Skill_Table.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

namespace {

// The skill a living monster prepares, or -1.
int Prepared_Skill(const Monster_Slot& slot) {
    if (slot.Life <= 0 || !slot.Skill_Ready()) return -1;
    return slot.Skill[static_cast<std::size_t>(slot.Select_Number)];
}

std::string Lower_First(std::string s) {
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

} // namespace

void GM_ControlCenter::Guide_Show() {
    if (!m_UI->Ingame->Dead_Line) return; // a scene without the guide's views
    Danger_Show();
    Touch_Area_Show();
    Hint_Check();
    Monster_Badges_Show();
    Monster_Card_Check();
}

std::vector<std::pair<std::string, std::string>> GM_ControlCenter::Hints_Due() const {
    std::vector<std::pair<std::string, std::string>> due;
    int living = 0;
    for (int i = 0; i < m_Match.Monster_Count && i < static_cast<int>(m_Match.Monsters.size()); ++i)
        if (m_Match.Monsters[static_cast<std::size_t>(i)].Life > 0) ++living;
    if (living >= 2)
        due.emplace_back("hint.monster_2", "Several monsters: tap the one your runs should hurt");
    if (living >= 3) due.emplace_back("hint.monster_3", "Three monsters: each counts down to its own skill");
    bool obstacle = false;
    for (int i = 0; i < Rules::Board::Size; ++i)
        obstacle = obstacle || m_Match.Board[i] == Rules::Code::Disturb;
    if (obstacle) due.emplace_back("hint.obstacles", "Obstacles never match: a run beside one breaks it");
    for (const Monster_Slot& slot : m_Match.Monsters) {
        const int skill = Prepared_Skill(slot);
        if (skill < 0) continue;
        const std::string line =
            Rules::Skill_Line(skill, slot.Skill_Power[static_cast<std::size_t>(slot.Select_Number)]);
        if (line.empty()) continue;
        due.emplace_back("hint.skill_" + std::to_string(skill), "New skill: " + Lower_First(line));
    }
    return due;
}

void GM_ControlCenter::Hint_Now(const std::string& flag, const std::string& text) {
    const bool queued =
        std::any_of(m_Hint_Queue.begin(), m_Hint_Queue.end(), [&](const auto& q) { return q.first == flag; });
    if (!queued) m_Hint_Queue.insert(m_Hint_Queue.begin(), {flag, text});
}

void GM_ControlCenter::Hint_Check() {
    Controller_Ingame& in = *m_UI->Ingame;
    const double now = m_Engine.Time();
    if (m_Hint_Until > 0 && now >= m_Hint_Until) {
        in.Hint->Set_Active(false);
        m_Hint_Until = 0;
    }
    // The first touch after a hint showed: it has been read.
    for (const host::Touch& touch : m_Engine.Input().touches)
        if (touch.phase == host::Touch_Phase::Began) m_Hint_Hold_Until = 0;
    if (m_GameMode != GameMode::Game_Ingame || m_Match.State != GameState::Game_Playing_BlockSelect) return;
    for (auto& hint : Hints_Due()) {
        const bool queued = std::any_of(m_Hint_Queue.begin(), m_Hint_Queue.end(),
                                        [&](const auto& q) { return q.first == hint.first; });
        if (!queued && !m_Settings.Flag(hint.first)) m_Hint_Queue.push_back(std::move(hint));
    }
    if (m_Hint_Until > 0 || m_Hint_Queue.empty()) return;
    auto [flag, text] = m_Hint_Queue.front();
    m_Hint_Queue.erase(m_Hint_Queue.begin());
    in.Hint_Text->text = text;
    // Two lines at the least text size; as many more as a larger one needs.
    if (host::Node* panel = in.Hint->Find("Panel"))
        panel->Get<host::Sprite>()->height =
            std::max(70.0f, in.Hint_Text->Layout(m_Engine.Text()).height + 12);
    in.Hint->Set_Active(true);
    if (auto* fade = in.Hint->Get<host::Tween_Alpha>()) fade->Restart();
    m_Hint_Until = now + Hint_Seconds;
    if (Hint_Reading) m_Hint_Hold_Until = now + Hint_Hold_Seconds;
    Settings_Mark(flag);
}

void GM_ControlCenter::Monster_Badges_Show() {
    Controller_Ingame& in = *m_UI->Ingame;
    for (std::size_t k = 0; k < m_Match.Monsters.size() && k < in.Monster_PosList.size(); ++k) {
        const Monster_Slot& slot = m_Match.Monsters[k];
        host::Node* view = k < Block_Stage_GameObjectList.size() ? Block_Stage_GameObjectList[k] : nullptr;
        if (!view) continue;
        if (auto* tile = view->Get<Controller_Tile>(); tile && tile->Skill_Icon) {
            const std::string_view icon = Rules::Skill_Icon(Prepared_Skill(slot));
            tile->Skill_Icon->Owner().Parent()->Set_Active(!icon.empty());
            if (!icon.empty()) tile->Skill_Icon->name = std::string(icon);
        }
        if (auto* marker = in.Monster_PosList[k]->Get<host::Sprite>()) {
            const bool target = static_cast<int>(k) == m_Match.Target && slot.Life > 0;
            marker->name = target ? "Marker_Bold" : "Marker";
            // The others' colours stay theirs, drawn fainter: a bright yellow must not outshine the target.
            marker->alpha = target ? 1.0f : Other_Marker_Alpha;
        }
    }
}

void GM_ControlCenter::Monster_Card_Check() {
    Controller_Ingame& in = *m_UI->Ingame;
    const host::Input_State& input = m_Engine.Input();
    const bool in_play =
        m_GameMode == GameMode::Game_Ingame && (m_Match.State == GameState::Game_Playing_BlockSelect ||
                                                m_Match.State == GameState::Game_Playing_BlockCheck);
    auto* ui = m_UICamera ? m_UICamera->Get<host::Ui_Input>() : nullptr;
    auto living = [&](int k) { return m_Match.Monsters[static_cast<std::size_t>(k)].Life > 0; };
    const int slots = std::min(m_Match.Monster_Count, static_cast<int>(m_Match.Monsters.size()));

    int shown = -1;
    const bool lifted = input.touches.empty() || input.touches.front().phase == host::Touch_Phase::Ended ||
                        input.touches.front().phase == host::Touch_Phase::Canceled;
    if (!in_play || lifted) m_Card_Held = -1;
    if (in_play && m_Card_Held >= 0 && living(m_Card_Held)) {
        shown = m_Card_Held;
    } else if (in_play && ui) {
        // A press on a monster's button that lasts becomes a hold: the card, and no aim on release.
        int pressed = -1;
        for (int k = 0; k < slots; ++k)
            if (living(k) && ui->Pressed_Button() &&
                ui->Pressed_Button() ==
                    Block_Stage_GameObjectList[static_cast<std::size_t>(k)]->Get<host::Button>())
                pressed = k;
        if (pressed != m_Card_Press_Slot) {
            m_Card_Press_Slot = pressed;
            m_Card_Press_Since = m_Engine.Time();
        }
        if (pressed >= 0 && m_Engine.Time() - m_Card_Press_Since >= Card_Hold_Seconds) {
            m_Card_Held = shown = pressed;
            ui->Forget_Press();
            m_Card_Press_Slot = -1;
        }
    }
    if (in_play && shown < 0 && input.hover && input.touches.empty()) {
        const auto* camera = m_UICamera->Get<host::Ui_Camera>();
        const host::Vec3 world =
            camera ? camera->Screen_To_World({input.hover_x, input.hover_y, 0}) : host::Vec3{};
        for (int k = 0; k < slots && camera; ++k) {
            host::Node* node = Block_Stage_GameObjectList[static_cast<std::size_t>(k)];
            auto* button = node->Get<host::Button>();
            if (living(k) && node->Active_In_Hierarchy() && button &&
                button->Contains(node->World_Transform(), world))
                shown = k;
        }
    }
    in.Monster_Card->Set_Active(shown >= 0);
    if (shown < 0) return;

    const Monster_Slot& slot = m_Match.Monsters[static_cast<std::size_t>(shown)];
    const std::string shape = Block_SpriteName(slot.Type);
    in.Card_Shape->name = shape;
    in.Card_Title->text = "[b]" + shape + "[/b]   Life " + std::to_string(slot.Life) + " / " +
                          std::to_string(slot.Life_Max) + (shown == m_Match.Target ? "   (aimed at)" : "");
    const int skill = Prepared_Skill(slot);
    const std::string line =
        skill < 0 ? std::string()
                  : Rules::Skill_Line(skill, slot.Skill_Power[static_cast<std::size_t>(slot.Select_Number)]);
    in.Card_Icon->Owner().Set_Active(!line.empty());
    if (line.empty()) {
        in.Card_Skill->text = "No skill";
    } else {
        in.Card_Icon->name = std::string(Rules::Skill_Icon(skill));
        const auto u = static_cast<std::size_t>(slot.Select_Number);
        const int turns = std::max(slot.Skill_Turn[u] - slot.CoolTime, 0);
        in.Card_Skill->text = line + "\nin " + std::to_string(turns) + (turns == 1 ? " turn" : " turns");
    }
    Monster_Card_Fit();
}

// The card hangs from its top edge (its node's place): the title's lines, then the skill's, each with its
// icon beside its first line, and the panel as tall as they make it.
void GM_ControlCenter::Monster_Card_Fit() {
    Controller_Ingame& in = *m_UI->Ingame;
    constexpr float Rim = 14, Gap = 8;
    const float title = in.Card_Title->Layout(m_Engine.Text()).height;
    const float skill = in.Card_Skill->Layout(m_Engine.Text()).height;
    const float line = in.Card_Title->Fitted_Size(m_Engine.Text()) * 1.2f;
    const float title_y = -Rim - title / 2, skill_y = -Rim - title - Gap - skill / 2;
    in.Card_Title->Owner().local_position.y = title_y;
    in.Card_Shape->Owner().local_position.y = -Rim - line / 2;
    in.Card_Skill->Owner().local_position.y = skill_y;
    in.Card_Icon->Owner().local_position.y = -Rim - title - Gap - line / 2;
    if (host::Node* panel = in.Monster_Card->Find("Panel")) {
        const float height = 2 * Rim + title + Gap + skill;
        panel->local_position.y = -height / 2;
        panel->Get<host::Sprite>()->height = height;
    }
}
