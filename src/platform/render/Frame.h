#pragma once
// One frame of the scene as a draw list: what every backend does before it submits triangles.
#include <optional>

#include "platform/render/Canvas.h"
#include "platform/ui/Ui_Camera.h"

namespace host {

class Atlas;
class Engine;
class Node;

// Fills `canvas` with the engine's scene as seen by its interface camera (the first Ui_Camera in the
// scene; without one the design area is fitted to the target), then `overlay` on top of it when given,
// for a target of width × height pixels with the safe area of the engine's input. Returns the view. The
// whole target is drawn: what the scene leaves uncovered shows the clear colour.
Screen_View Build_Frame(Engine& engine, Canvas& canvas, int width, int height, Node* overlay = nullptr);

// Whether a frame would show what the last one shown did: the same draw list (Canvas::Digest) over the
// same atlas. A backend then leaves the screen as it is, submits nothing and presents nothing.
class Repeat_Check {
public:
    // True when `canvas` repeats the frame last shown; else the frame counts as shown from now on. With
    // a `cover` (a drawing order: Rest_Cover) it is also true when only what is drawn under that order
    // changed since a frame shown with the same cover: the screen keeps what lies under the panel as it
    // was.
    bool Repeats(const Canvas& canvas, const Atlas& atlas, std::optional<int> cover = std::nullopt);
    // The next frame is shown whatever it holds (the screen's contents were lost or read back).
    void Forget() { m_Valid = false; }

private:
    bool m_Valid = false;
    std::uint64_t m_Digest = 0, m_Atlas_Version = 0;
    std::optional<int> m_Cover;       // the cover of the frame last shown
    std::uint64_t m_Cover_Digest = 0; // and its part from the cover up
};

// The cover of the frame that `engine` is to draw: App_Services::rest_cover while the game rests.
std::optional<int> Rest_Cover(Engine& engine);

} // namespace host
