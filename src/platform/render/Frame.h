#pragma once
// One frame of the scene as a draw list: what every backend does before it submits triangles.
#include "platform/render/Canvas.h"
#include "platform/ui/Ui_Camera.h"

namespace host {

class Engine;
class Node;

// Fills `canvas` with the engine's scene as seen by its interface camera (the first Ui_Camera in the
// scene; without one the design area is fitted to the target), then `overlay` on top of it when given,
// for a target of width × height pixels with the safe area of the engine's input. Returns the view. The
// whole target is drawn: what the scene leaves uncovered shows the clear colour.
Screen_View Build_Frame(Engine& engine, Canvas& canvas, int width, int height, Node* overlay = nullptr);

} // namespace host
