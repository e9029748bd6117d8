// The monster slots on the real scene: the life draws, the markers, the target change and the
// damage step with its texts and death effect.
#include <gtest/gtest.h>

#include <set>

#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "support/Game_Fixture.h"
#include "util/GeneralClass.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;
// Violet marks the current target, yellow a living monster that is not the target, and grey a slot
// with no living monster.
const host::Color Violet = GeneralClass::HexToColor("8700FFFF");
const host::Color Yellow = GeneralClass::HexToColor("FFF800FF");
const host::Color Grey{0.5f, 0.5f, 0.5f, 1};

// The slot number k runs from 0 to 2 and matches the index into m_Match.Monsters, here and in the
// two helpers below.
host::Color Marker(Game_Fixture& f, int k) {
    return f.scene().ui->Ingame->Monster_PosList[static_cast<std::size_t>(k)]->Get<host::Sprite>()->color;
}
bool Arrow(Game_Fixture& f, int k) {
    return f.scene().ui->Ingame->Monster_PosEffectList[static_cast<std::size_t>(k)]->Active_Self();
}
// Dereferences the component directly, so the slot's object must carry a Controller_Tile.
Controller_Tile& Tile(Game_Fixture& f, int k) {
    return *f.gm().Block_Stage_GameObjectList[static_cast<std::size_t>(k)]->Get<Controller_Tile>();
}

// A stage row of our own for the set-up.
void Set_Stage(GM_ControlCenter& gm, int monsters, std::vector<int> chances, int basic_life) {
    // This only writes the settings. Stage_Block_Init_Setting has to run afterwards, because that
    // call draws the monsters from them. A chance list with a single entry leaves kind 0 as the
    // only kind to draw.
    gm.m_Match.Monster_Count = monsters;
    gm.m_Stage_Property.Tile_Probability = std::move(chances);
    gm.m_Stage_Property.StageTile_BasicLife = basic_life;
}

TEST(Monster_Tiles, LivesRunFromTheBasicLifeOverTheKindsWidth) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    // Life_Max of a kind is the width of the draw, not a ceiling: a basic life of 20 with width 5
    // gives 20 + 0 to 20 + 4.
    gm.DataLoad().Tile_PropertyList.at(0).Life_Max = 5;
    Set_Stage(gm, 3, {100000}, 20);
    std::set<int> seen;
    // Sixty rounds of three monsters make 180 draws. If the five lives are equally likely, the
    // chance that one of them never appears is negligible, so the count of distinct lives below is
    // stable.
    for (int round = 0; round < 60; ++round) {
        gm.Stage_Block_Init_Setting();
        for (const auto& s : gm.m_Match.Monsters) {
            ASSERT_GE(s.Life, 20);
            ASSERT_LE(s.Life, 24);
            EXPECT_EQ(s.Life_Max, s.Life);
            EXPECT_EQ(s.Type, 1); // kind 0: a circle monster
            seen.insert(s.Life);
        }
    }
    EXPECT_EQ(seen.size(), 5u) << "every life from 20 to 24 is drawn";

    // With width 0 there is nothing to add, so the draw has to give exactly the basic life.
    gm.DataLoad().Tile_PropertyList.at(0).Life_Max = 0;
    gm.Stage_Block_Init_Setting();
    for (const auto& s : gm.m_Match.Monsters)
        EXPECT_EQ(s.Life, 20);
}

TEST(Monster_Tiles, TwoMonstersLeaveTheThirdSlotEmptyAndMarkSlotZero) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    Set_Stage(gm, 2, {100000}, 10);
    gm.Stage_Block_Init_Setting();
    EXPECT_EQ(gm.m_Match.Target, 0);
    EXPECT_EQ(Marker(f, 0), Violet);
    EXPECT_TRUE(Arrow(f, 0));
    EXPECT_EQ(Marker(f, 1), Yellow);
    EXPECT_FALSE(Arrow(f, 1));
    EXPECT_EQ(Marker(f, 2), Grey);
    EXPECT_FALSE(Arrow(f, 2));
    EXPECT_TRUE(gm.Block_Stage_GameObjectList[1]->Active_Self());
    EXPECT_FALSE(gm.Block_Stage_GameObjectList[2]->Active_Self());
    // Life 0 is what makes a slot count as empty; the target rule in the next test relies on the
    // same value.
    EXPECT_EQ(gm.m_Match.Monsters[2].Life, 0);
    EXPECT_EQ(Tile(f, 1).Character_Life->text, std::to_string(gm.m_Match.Monsters[1].Life));
    // The shipped circle kind has skills: the badge shows the turns of the skill in preparation.
    const auto& s = gm.m_Match.Monsters[0];
    // A first skill of -1 means the kind has none, and then the badge is not checked. Otherwise
    // Select_Number picks which entry of Skill_Turn the badge must show.
    if (s.Skill[0] != -1) {
        EXPECT_TRUE(Tile(f, 0).Character_Skill_Count->Owner().Active_Self());
        EXPECT_EQ(Tile(f, 0).Character_Skill_Count->text,
                  std::to_string(s.Skill_Turn[static_cast<std::size_t>(s.Select_Number)]));
    }
    EXPECT_TRUE(Tile(f, 0).Background_EffectList[0]->Active_Self()); // the circle's glow
}

TEST(Monster_Tiles, TheTargetMovesOnlyWhileThePlayerChoosesAMove) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    Set_Stage(gm, 3, {100000}, 10);
    gm.Stage_Block_Init_Setting();

    // Slot 2 is alive at this point, so the state alone can be the reason the change is refused.
    gm.m_Match.State = GS::Game_Playing_BlockCheck;
    gm.Change_Tile_Pivot(2);
    EXPECT_EQ(gm.m_Match.Target, 0);
    EXPECT_EQ(Marker(f, 0), Violet);

    gm.m_Match.State = GS::Game_Playing_BlockSelect;
    // Through the slot's own button, as a touch reaches it.
    gm.Block_Stage_GameObjectList[2]->Get<host::Button>()->Click();
    EXPECT_EQ(gm.m_Match.Target, 2);
    EXPECT_EQ(Marker(f, 0), Yellow);
    EXPECT_FALSE(Arrow(f, 0));
    EXPECT_EQ(Marker(f, 2), Violet);
    EXPECT_TRUE(Arrow(f, 2));

    // A slot without life cannot become the target.
    gm.m_Match.Monsters[1].Life = 0;
    // Only the life was set to 0 and the slot's object was not hidden, so the refusal has to come
    // from the life value. The state still allows a change.
    gm.Change_Tile_Pivot(1);
    EXPECT_EQ(gm.m_Match.Target, 2);
}

// The damage is the sum of the three counts plus the count of the monster's own shape once more,
// where type 1 is circle, 2 triangle and 3 square. In the first row type 3 takes 1 + 0 + 4 + 4 =
// 9, so life 10 falls to 1. Life stops at 0, while text and score use the full damage.
TEST(Monster_Tiles, TheDamageStepDoublesTheTargetsShapeAndKillsAtZero) {
    struct Case {
        int type, life, circle, triangle, square;
        int damage; // shown as "-damage" and added to the stage score; 0 shows nothing
        int life_after;
        bool alive;
        const char* color;
    } cases[] = {
        {3, 10, 1, 0, 4, 9, 1, true, "68FF00FF"},   // 4 squares doubled, 1 circle
        {3, 10, 0, 0, 5, 10, 0, false, "68FF00FF"}, // exactly its life: dead
        {2, 3, 20, 0, 0, 20, 0, false, "FF4F4FFF"}, // overkill: the whole 20 counts
        {2, 3, 0, 20, 0, 40, 0, false, "FF4F4FFF"}, // its own shape, doubled
        {1, 7, 0, 3, 3, 6, 1, true, "FFF800FF"},    {1, 7, 0, 0, 0, 0, 7, true, nullptr}, // nothing due
    };
    for (const Case& c : cases) {
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        Set_Stage(gm, 1, {100000}, 10);
        gm.Stage_Block_Init_Setting();
        // A reference to the live slot, so the checks after Block_Move read what the damage step
        // left there. Type and life are overwritten after the set-up, which would otherwise
        // replace them with drawn values.
        auto& s = gm.m_Match.Monsters[0];
        s.Type = c.type;
        s.Life = c.life;
        gm.m_Match.Account = {c.circle, c.triangle, c.square};
        // A start other than 0 shows that damage is added to the score and does not replace it:
        // the overkill row ends at 5 + 20 = 25.
        gm.m_Match.Stage_Score = 5;
        std::vector<std::string> texts;
        std::vector<std::string> colors;
        std::vector<std::string> effects;
        gm.m_Watch.text = [&](const GM_ControlCenter::Text_Note& t) {
            texts.push_back(t.Message);
            EXPECT_EQ(t.Font_Size, 50);
            EXPECT_FALSE(t.Combo);
            EXPECT_EQ(t.Align, GM_ControlCenter::Text_Alignment::Center);
            // A row without a colour expects no text, so black merely keeps a null pointer out of
            // HexToColor; a text that did appear would fail the check for an empty list.
            colors.push_back(t.Color == GeneralClass::HexToColor(c.color ? c.color : "000000FF") ? "ok"
                                                                                                 : "wrong");
        };
        gm.m_Watch.effect = [&](const GM_ControlCenter::Effect_Note& e) {
            // Packs kind, number and sound into one string, so a type 3 death with sound reads
            // "Tile3+".
            effects.push_back(Effect_Kind_Name(e.Kind) + std::to_string(e.Number) + (e.Sound ? "+" : ""));
        };
        SCOPED_TRACE("type " + std::to_string(c.type) + " life " + std::to_string(c.life));
        // A drop of nothing on a board without runs: the turn reaches its damage step at once.
        gm.m_Match.Piece = {};
        // Block_Move acts only in this state. The results are checked without running any frames,
        // so the damage step must finish inside the call.
        gm.m_Match.State = GM_ControlCenter::GameState::Game_Playing_BlockSelect;
        gm.Block_Move("Down");
        EXPECT_EQ(s.Life, c.life_after);
        // The life was written straight into the slot, so the label is compared only where a hit
        // should have rewritten it.
        if (c.damage > 0) {
            EXPECT_EQ(Tile(f, 0).Character_Life->text, std::to_string(c.life_after));
        }
        EXPECT_EQ(gm.m_Match.Stage_Score, 5 + c.damage);
        // The counts are used up by the step; left in place, they would be dealt again on the next
        // turn.
        EXPECT_EQ(gm.m_Match.Account.Circle + gm.m_Match.Account.Triangle + gm.m_Match.Account.Square, 0);
        if (c.damage > 0) {
            EXPECT_EQ(texts, std::vector<std::string>{std::to_string(-c.damage)});
            EXPECT_EQ(colors, std::vector<std::string>{"ok"});
        } else {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(gm.Block_Stage_GameObjectList[0]->Active_Self(), c.alive);
        if (c.alive) {
            EXPECT_TRUE(effects.empty());
            EXPECT_EQ(Marker(f, 0), Violet);
        } else {
            EXPECT_EQ(effects, std::vector<std::string>{
                                   std::string("Tile").append(std::to_string(c.type)).append("+")});
            // The only monster is dead, so no living slot remains to take over the target marker.
            EXPECT_EQ(Marker(f, 0), Grey);
            EXPECT_FALSE(Arrow(f, 0));
        }
    }
}

} // namespace
