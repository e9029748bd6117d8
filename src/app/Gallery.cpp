// The gallery scene. Rows are built top to bottom by small functions, one per kind of thing shown; the
// idle motion comes from the widgets' own tweens, so the gallery also shows that they run.
#include "app/Gallery.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Skeleton.h"
#include "platform/audio/Audio_Player.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/audio/Synth.h"
#include "platform/fx/Particle_System.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Ui_Camera.h"

namespace app {

using host::Color;
using host::Node;
using host::Vec3;
namespace Palette = host::Palette;

namespace {

constexpr Color Heading{1.0f, 0.84f, 0.25f, 1};
constexpr Color Caption{0.78f, 0.81f, 0.92f, 1};
constexpr Color Shadow{0, 0, 0, 0.45f};

// The position is relative to the parent: a button's label placed at (0, 4, 0) sits 4 units above
// the button's centre, wherever the button is.
Node& Place(Node& parent, const std::string& name, Vec3 at) {
    Node& n = parent.Create_Child(name);
    n.local_position = at;
    return n;
}

// The art's name also becomes the node's name. The gallery's orders form layers: -10 for the
// background, 1 for boards and rules, 2 or 3 for figures, 4 and 5 for text.
host::Sprite& Add_Sprite(Node& parent, const std::string& art, Vec3 at, float w, float h,
                         Color c = {1, 1, 1, 1}, int order = 0) {
    auto& s = Place(parent, art, at).Add<host::Sprite>(art, w, h, c);
    s.order = order;
    return s;
}

// The pivot says which point of the text lies at the given position: with Left the text starts
// there, with Center it spreads to both sides.
host::Label& Add_Label(Node& parent, const std::string& text, Vec3 at, int size, Color c,
                       host::Text_Align pivot = host::Text_Align::Center) {
    auto& l = Place(parent, "Label", at).Add<host::Label>(text, size, c);
    l.pivot = pivot;
    l.order = 5;
    return l;
}

void Heading_Row(Node& root, const std::string& text, float y) {
    auto& l = Add_Label(root, "[b]" + text + "[/b]", {-330, y, 0}, 26, Heading, host::Text_Align::Left);
    l.shadow = Shadow;
    l.shadow_offset = 2;
    // The rule is 500 wide and centred at x = 40, so it runs from -210 to 290 and leaves room for
    // the heading, which starts at -330.
    Add_Sprite(root, "Rect", {40, y - 1, 0}, 500, 2, Color{1, 1, 1, 0.12f}, 1);
}

// A gentle back-and-forth of scale, started part-way so that neighbours do not move in step.
void Breathe(Node& n, Vec3 to, float seconds, float phase) {
    auto& t = n.Add<host::Tween_Scale>(Vec3{1, 1, 1}, to, seconds);
    t.style = host::Tween::Style::Ping_Pong;
    t.ease = host::Ease::In_Out;
    // The phase is a share of the way from scale 1 to the target. It is set before playing starts,
    // so the motion goes on from that point.
    t.Set_Factor(phase);
    t.Play_Forward();
}

void Title(Node& root) {
    auto& t = Add_Label(root, "[b]shapefall[/b]", {0, 578, 0}, 60, Palette::Text);
    t.shadow = Shadow;
    t.outline = Color{0.23f, 0.17f, 0.45f, 1};
    t.outline_width = 3;
    Add_Label(root, "every shape, face, text and widget", {0, 528, 0}, 22, Caption);
}

void Cells(Node& root) {
    Heading_Row(root, "Cells", 482);
    Add_Sprite(root, "Board", {0, 400, 0}, 660, 150, Palette::Board, 1);
    const char* names[] = {"Box", "Circle", "Triangle", "Square", "Disturb"};
    for (int i = 0; i < 5; ++i) {
        // Gives -256, -128, 0, 128 and 256; with cells 100 wide that leaves gaps of 28, and the
        // row stays inside the board, which reaches from -330 to 330.
        float x = -256.0f + 128.0f * static_cast<float>(i);
        auto& cell = Add_Sprite(root, names[i], {x, 410, 0}, 100, 100, {1, 1, 1, 1}, 2);
        // The first cell keeps still; the others start at 0.2, 0.4, 0.6 and 0.8 of the way.
        if (i > 0) Breathe(cell.Owner(), {1.06f, 1.06f, 1}, 0.9f, 0.2f * static_cast<float>(i));
        Add_Label(root, names[i], {x, 344, 0}, 18, Caption);
    }
}

void Monsters(Node& root) {
    Heading_Row(root, "Monsters", 296);
    const char* bodies[] = {"Character_Circle", "Character_Triangle", "Character_Square"};
    const char* names[] = {"Circle", "Triangle", "Square"};
    // The slot markers: the target's violet and the gold of the next skill, and a plain one.
    const Color markers[] = {host::Palette::Square, Color{0.53f, 0, 1, 1}, Color{1, 0.97f, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        float x = -220.0f + 220.0f * static_cast<float>(i);
        Add_Sprite(root, "Marker", {x, 118, 0}, 170, 44, markers[i], 1);
        // Only the body hangs on this node. Marker and caption are children of the root, so the
        // breathing, which makes the body wider as it gets lower, does not scale them.
        Node& m = Place(root, names[i], {x, 198, 0});
        m.Add<host::Sprite>(bodies[i], 170, 170).order = 3;
        Breathe(m, {1.05f, 0.95f, 1}, 1.1f, 0.33f * static_cast<float>(i));
        Add_Label(root, names[i], {x, 80, 0}, 20, Caption);
    }
}

void Texts(Node& root) {
    Heading_Row(root, "Text", 30);
    using host::Text_Align;
    Add_Label(root, "Left aligned, 28", {-320, -14, 0}, 28, Palette::Text, Text_Align::Left);
    Add_Label(root, "Right, 22", {320, -14, 0}, 22, Caption, Text_Align::Right);
    auto& mixed = Add_Label(root, "Regular and [b]bold[/b] in one line", {0, -62, 0}, 30, Palette::Text);
    mixed.shadow = Shadow;
    auto& two = Add_Label(root, "Stage 12\n[b]Clear![/b]", {-200, -140, 0}, 30, Palette::Text);
    // The pivot places the block of text as a whole; the alignment sets how its two lines of
    // unequal length lie to each other.
    two.alignment = Text_Align::Center;
    auto& combo = Add_Label(root, "[b]3 Combo![/b]", {40, -136, 0}, 44, Color{1, 0.84f, 0.25f, 1});
    combo.outline = Color{0.55f, 0.2f, 0.05f, 1};
    combo.outline_width = 3;
    Breathe(combo.Owner(), {1.12f, 1.12f, 1}, 0.5f, 0);
    // The heal and damage colours of the game.
    Add_Label(root, "[b]+120[/b]", {220, -112, 0}, 30, Color{0.259f, 0.796f, 0.322f, 1});
    Add_Label(root, "[b]-35[/b]", {300, -112, 0}, 30, Color{1, 0.388f, 0.388f, 1});
    Add_Label(root, "[b]+48[/b]", {260, -160, 0}, 30, Color{0.118f, 0.718f, 0.945f, 1});
}

// The timer bar, running down and starting again.
class Timer_Demo : public host::Component {
public:
    float seconds = 6;
    unsigned Phases() const override { return host::Phase_Animate; }
    void Animate(float dt) override {
        m_Left -= dt;
        // Adding the period instead of setting it keeps the overshoot: with 0.01 s left and a
        // frame of 0.03 s the rest is -0.02, and the next run starts at 5.98. One addition is
        // enough while a frame is shorter than the period.
        if (m_Left <= 0) m_Left += seconds;
        // The bar is expected on the same node and takes a share from 0 to 1; without a bar the
        // countdown runs on unseen.
        if (auto* bar = Owner().Get<host::Progress_Bar>()) bar->Set_Value(m_Left / seconds);
    }

private:
    // Starts at 4.5 of 6 seconds, so the bar is first seen about three quarters full.
    float m_Left = 4.5f;
};

// Picture and touch area share one size, and the two have to be changed together. The label is a
// child of the button's node, so it follows it. The button is returned for a caller that wants to
// add a click function; "Start" gets none here.
host::Button& Add_Button(Node& root, const std::string& text, Vec3 at, Color tint) {
    Node& n = Place(root, "Button " + text, at);
    n.Add<host::Sprite>("Button", 230, 84, tint).order = 3;
    auto& b = n.Add<host::Button>(230.0f, 84.0f);
    b.order = 3;
    auto& l = Place(n, "Label", {0, 4, 0}).Add<host::Label>("[b]" + text + "[/b]", 32, Palette::Text);
    l.order = 4;
    l.shadow = Color{0, 0, 0, 0.3f};
    l.shadow_offset = 2;
    return b;
}

void Widgets(Node& root) {
    Heading_Row(root, "Widgets", -212);
    Add_Sprite(root, "Panel", {0, -380, 0}, 660, 290, Color{0.22f, 0.25f, 0.45f, 1}, 1);
    Add_Button(root, "Start", {-160, -292, 0}, Color{0.95f, 0.55f, 0.15f, 1});
    // A button that toggles the sound icon beside the bar: the pressed look shows while it is held.
    auto& sound = Add_Button(root, "Sound", {160, -292, 0}, Color{0.2f, 0.62f, 0.95f, 1});
    auto& icon = Add_Sprite(root, "Icon_Sound_On", {-270, -382, 0}, 64, 64, Palette::Text, 3);
    // The click function belongs to the button and may outlive the icon, so it holds a weak
    // reference and does nothing once the icon is gone.
    host::Weak<host::Sprite> weak(&icon);
    sound.on_click_functions.push_back([weak] {
        if (host::Sprite* s = weak.Get())
            s->name = s->name == "Icon_Sound_On" ? "Icon_Sound_Off" : "Icon_Sound_On";
    });
    Node& bar = Place(root, "Timer", {30, -382, 0});
    auto& pb = bar.Add<host::Progress_Bar>();
    pb.width = 460;
    pb.height = 30;
    pb.order = 3;
    pb.low = Color{1, 0.39f, 0.39f, 1};
    bar.Add<Timer_Demo>();

    Add_Sprite(root, "Icon_Sound_Off", {-270, -462, 0}, 64, 64, Caption, 3);
    Add_Sprite(root, "Star", {-160, -462, 0}, 60, 60, Heading, 3);
    Add_Sprite(root, "Heart", {-70, -462, 0}, 56, 56, Color{1, 0.39f, 0.45f, 1}, 3);
    Node& arrow = Place(root, "Arrow", {20, -448, 0});
    arrow.Add<host::Sprite>("Marker_Arrow", 44, 40, Color{1, 0.97f, 0, 1}).order = 3;
    // The tween sets the whole position, so both ends repeat the x of 20; while it plays, it
    // replaces the height given to Place above.
    auto& bob = arrow.Add<host::Tween_Position>(Vec3{20, -440, 0}, Vec3{20, -462, 0}, 0.45f);
    bob.style = host::Tween::Style::Ping_Pong;
    bob.ease = host::Ease::In_Out;
    bob.Play_Forward();
    Node& glow = Place(root, "Glow", {120, -462, 0});
    glow.Add<host::Sprite>("Glow", 80, 80, Color{0.55f, 0.85f, 1, 1}).order = 3;
    auto& fade = glow.Add<host::Tween_Alpha>(1.0f, 0.25f, 0.8f);
    fade.style = host::Tween::Style::Ping_Pong;
    fade.Play_Forward();
    Add_Sprite(root, "Box", {220, -462, 0}, 70, 70, {1, 1, 1, 1}, 3);
    Add_Sprite(root, "Ring", {290, -462, 0}, 50, 50, Caption, 3);
}

// The effect stage: each entry of every kind in turn, shown for `turn` seconds (emission stops a little
// before the turn ends, so that looping entries end too), its name on the caption. An entry whose
// particles stay in the world (a trail) is carried round a small circle so that the trail shows. Its
// sound plays with it while `sounds` is on.
class Effect_Stage : public host::Component {
public:
    // Emission ends at 1.1 s of a 1.6 s turn, which leaves 0.5 s for the last particles to fade.
    static constexpr float Turn = 1.6f, Emit = 1.1f;
    static constexpr float Start = 0.6f; // the first entry waits until the gallery has settled
    bool sounds = true;

    Effect_Stage(host::Weak<host::Label> caption) : m_Caption(caption) {}
    unsigned Phases() const override { return host::Phase_Update; }

    // Waits, then shows one child at a time. An index below 0 means that no entry has been shown
    // yet, so the first change comes after Start and each later one after Turn.
    void Update(float dt) override {
        Node& n = Owner();
        // Keeps Next from taking the index modulo a child count of zero.
        if (n.Child_Count() == 0) return;
        m_Time += dt;
        if (m_Time >= (m_Index < 0 ? Start : Turn)) Next();
        if (m_Index < 0) return;
        Node& shown = n.Child(static_cast<std::size_t>(m_Index));
        auto* ps = shown.Get<host::Particle_System>();
        if (ps && ps->Is_Emitting() && m_Time >= Emit) ps->Stop();
        if (m_Trail) {
            // Five radians a second make 8 radians in a full turn, about one and a quarter rounds
            // of an ellipse 68 wide and 40 high.
            const float a = m_Time * 5.0f;
            shown.local_position = {std::cos(a) * 34.0f, std::sin(a) * 20.0f, 0};
        }
    }

    int Index() const { return m_Index; }

private:
    // Hides the entry shown so far, then readies the next one and only then starts it: the node is
    // made active before its particles and sound are played.
    void Next() {
        Node& n = Owner();
        if (m_Index >= 0) n.Child(static_cast<std::size_t>(m_Index)).Set_Active(false);
        // The first call turns -1 into 0, and after the last child the index returns to 0, so the
        // show repeats without end.
        m_Index = (m_Index + 1) % static_cast<int>(n.Child_Count());
        m_Time = 0;
        Node& shown = n.Child(static_cast<std::size_t>(m_Index));
        // A trail entry was left somewhere on its ellipse in the round before, so it goes back to
        // the centre.
        shown.local_position = {};
        shown.Set_Active(true);
        m_Trail = false;
        if (auto* ps = shown.Get<host::Particle_System>()) {
            // One emitter whose particles stay in the world is enough to have the whole entry
            // carried round.
            for (const host::Emitter_Settings& e : ps->Emitters())
                m_Trail = m_Trail || e.world_space;
            ps->Play();
        }
        // An entry without a sound has no player. The switch is read only here, so turning sounds
        // off takes effect with the next entry and does not cut the one playing.
        if (auto* player = shown.Get<host::Audio_Player>(); player && sounds) player->Play();
        if (host::Label* caption = m_Caption.Get()) caption->text = shown.Name();
    }

    host::Weak<host::Label> m_Caption;
    int m_Index = -1;
    float m_Time = 0;
    bool m_Trail = false;
};

// The skeleton data is shared between the views; skin and phase are what set neighbours apart. The
// data is set first, as skin and animation are chosen by name from it.
void Add_Skeleton(Node& parent, const std::shared_ptr<const host::Skeleton_Data>& data,
                  const std::string& skin, Vec3 at, float scale, float phase) {
    Node& n = Place(parent, skin, at);
    n.local_scale = {scale, scale, 1};
    auto& v = n.Add<host::Skeleton_View>();
    v.Set_Data(data);
    v.Set_Skin(skin);
    v.Set_Animation(0, "animation", true);
    v.Animate(phase); // neighbours out of step
    v.order = 3;
}

// A small button with a caption that reads `on` or `off` as its state, which it flips on a click and
// hands to `apply`.
template <class F>
void Add_Switch(Node& parent, Vec3 at, const std::string& on, const std::string& off, F apply) {
    Node& n = Place(parent, "Switch " + on, at);
    n.Add<host::Sprite>("Button", 128, 44, Color{0.36f, 0.42f, 0.75f, 1}).order = 3;
    auto& b = n.Add<host::Button>(128.0f, 44.0f);
    b.order = 3;
    auto& l = Place(n, "Label", {0, 2, 0}).Add<host::Label>("[b]" + on + "[/b]", 18, Palette::Text);
    l.order = 4;
    host::Weak<host::Label> caption(&l);
    // The state has to last from click to click and be the same for every copy of the click
    // function, so it lives in shared storage. It starts as on, so whatever the switch controls
    // must be on when the switch is made.
    auto state = std::make_shared<bool>(true);
    b.on_click_functions.push_back([caption, state, on, off, apply] {
        *state = !*state;
        if (host::Label* c = caption.Get()) c->text = "[b]" + (*state ? on : off) + "[/b]";
        apply(*state);
    });
}

// Needs the skeletons and sounds to be registered already. Positions are relative to the strip's
// centre, so y = 12 here is -558 on the screen.
void Extras(Node& root, host::Engine& engine) {
    host::Resources& res = engine.Assets();
    Node& extras = Place(root, "Extras", {0, -570, 0});
    auto block = res.Get_Object<host::Skeleton_Data>("Anim/Block");
    auto tile = res.Get_Object<host::Skeleton_Data>("Anim/Tile");
    const char* cells[] = {"Box", "Circle", "Triangle", "Square", "Disturb"};
    // The cells stand at -326, -282, -238, -194 and -150, so the caption at x = -238 is centred
    // under the third.
    for (int i = 0; i < 5; ++i)
        Add_Skeleton(extras, block, cells[i], {-326.0f + 44.0f * static_cast<float>(i), 12, 0}, 0.8f,
                     0.17f * static_cast<float>(i));
    Add_Label(extras, "cells, skeletons", {-238, -32, 0}, 16, Caption);
    const char* monsters[] = {"Circle", "Triangle", "Square"};
    for (int i = 0; i < 3; ++i)
        Add_Skeleton(extras, tile, monsters[i], {-92.0f + 70.0f * static_cast<float>(i), -18, 0}, 0.42f,
                     0.4f * static_cast<float>(i));
    Add_Label(extras, "monsters", {-22, -50, 0}, 16, Caption);

    // The effect stage, its caption below it.
    auto& caption = Add_Label(extras, "", {132, -50, 0}, 16, Caption);
    Node& stage = Place(extras, "Effects", {132, 8, 0});
    // Loads the effects only if they are not registered yet; the library is fetched again below
    // because this line may just have made it.
    if (!res.Get_Object<host::Effect_Library>("Effect/Settings")) host::Load_Effects(res, res.Asset_Root());
    auto effects = res.Get_Object<host::Effect_Library>("Effect/Settings");
    for (const auto& kind : effects->kinds)
        for (const auto& entry : kind.entries) {
            // The order in which children are added is the order of the show. Effect_Stage finds
            // its entries by child index, so this node must hold nothing but entries.
            Node& n = stage.Add_Child(host::Make_Effect_Node(entry, res, engine.Audio()));
            n.Set_Name(kind.name + "/" + entry.name);
            // Every entry starts hidden; Effect_Stage makes one active at a time.
            n.Set_Active(false);
        }
    auto& shows = stage.Add<Effect_Stage>(host::Weak<host::Label>(&caption));

    auto& music = extras.Add<host::Audio_Player>(engine.Audio());
    music.clip = res.Get_Object<host::Clip>("Audio/Music_0");
    music.loop = true;
    music.volume = 0.8f;
    music.Play();
    host::Weak<host::Audio_Player> weak_music(&music);
    // The music already plays at this point, which matches the switch's first state.
    Add_Switch(extras, {280, 24, 0}, "Music on", "Music off", [weak_music](bool on) {
        if (host::Audio_Player* m = weak_music.Get()) on ? m->Play() : m->Stop();
    });
    host::Weak<Effect_Stage> weak_shows(&shows);
    Add_Switch(extras, {280, -32, 0}, "Sounds on", "Sounds off", [weak_shows](bool on) {
        if (Effect_Stage* s = weak_shows.Get()) s->sounds = on;
    });
}

// The back key leaves the gallery (and, while the gallery is all there is, the program).
class Back_Quits : public host::Component {
public:
    // Keeps a reference to the engine, which therefore has to outlive this component.
    explicit Back_Quits(host::Engine& engine) : m_Engine(engine) {}
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float) override {
        if (m_Engine.Input().Key_Down(host::Key::Escape)) m_Engine.Request_Quit();
    }

private:
    host::Engine& m_Engine;
};

} // namespace

Node& Build_Gallery(host::Engine& engine, const std::filesystem::path& sound_cache) {
    host::Resources& res = engine.Assets();
    // The three loads come before any row is built, because the bottom strip looks up skeletons,
    // effects and clips by name while it is being made.
    host::Load_Skeletons(res, res.Asset_Root());
    host::Load_Effects(res, res.Asset_Root());
    host::Load_Sounds(res, res.Asset_Root(), sound_cache);
    // Camera and input sit on a node of their own beside the gallery's root, so the returned root
    // holds only what is shown.
    Node& camera = engine.Scene().Create_Child("Camera");
    camera.Add<host::Ui_Camera>(engine.Input());
    camera.Add<host::Ui_Input>(engine.Input(), engine.Scene());
    camera.Add<Back_Quits>(engine);
    Node& root = engine.Scene().Create_Child("Gallery");
    Add_Sprite(root, "Background", {0, 0, 0}, host::Ui_Camera::Design_Width, host::Ui_Camera::Design_Height,
               Palette::Background, -10);
    Title(root);
    Cells(root);
    Monsters(root);
    Texts(root);
    Widgets(root);
    Extras(root, engine);
    return root;
}

Node& Gallery_Extras(Node& gallery_root) {
    // The result of the search is dereferenced at once, so pass the root that Build_Gallery
    // returned, which has this child.
    return *gallery_root.Find("Extras");
}

} // namespace app
