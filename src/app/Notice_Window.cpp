/*
 * Shows a message as a small scene and ends the program once the player dismisses it.
 * Build_Notice_Scene only creates the nodes and returns; from then on the OK button's callback and
 * the key component wait for input, and both finish in the same quit request to the engine.
 */
#include "app/Notice_Window.h"

#include "app/Scene_Parts.h"
#include "platform/Engine.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"

namespace {

// Escape or Enter closes the message, as OK does.
class Close_Keys : public host::Component {
public:
    explicit Close_Keys(host::Engine& engine) : m_Engine(engine) {}
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float) override {
        const host::Input_State& in = m_Engine.Input();
        if (in.Key_Down(host::Key::Escape) || in.Key_Down(host::Key::Enter)) m_Engine.Request_Quit();
    }

private:
    host::Engine& m_Engine;
};

} // namespace

void Build_Notice_Scene(host::Engine& engine, const std::string& title, const std::string& text) {
    using namespace Scene_Parts;
    host::Node& root = engine.Scene().Create_Child("Notice");
    host::Node& camera = root.Create_Child("UI_Camera");
    camera.Add<host::Ui_Camera>(engine.Input());
    camera.Add<host::Ui_Input>(engine.Input(), engine.Scene());
    camera.Add<Close_Keys>(engine);
    // The last argument is the draw order: -100 keeps the backdrop under the title and panel at 1,
    // and the panel's own contents sit above it at 2.
    Make_Sprite(root, "Backdrop", "Background", {0, 0}, 720, 1280, host::Palette::Background, -100);
    Make_Label(root, "Title", "shapefall", {0, 380}, 72, {1, 1, 1, 1}, 1);
    host::Node& panel =
        Make_Sprite(root, "Panel", "Panel", {0, 40}, 640, 480, {0.20f, 0.22f, 0.40f, 0.97f}, 1);
    Make_Label(panel, "Heading", title, {0, 170}, 36, host::Palette::Accent, 2);
    host::Label& words = Make_Label(panel, "Text", text, {0, 30}, 28, {1, 1, 1, 1}, 2);
    // The panel is 640 wide, so a limit of 580 leaves 30 on either side of long text.
    words.max_width = 580;
    words.line_spacing = 8;
    host::Node& ok = Make_Button(panel, "OK", {0, -160}, 250, 96, "OK", {0.30f, 0.56f, 0.95f, 1}, 32);
    // The callback outlives this function and holds the engine by reference, so the engine must
    // outlive the button.
    ok.Get<host::Button>()->on_click_functions.push_back([&engine] { engine.Request_Quit(); });
}
