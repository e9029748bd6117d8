/*
 * Turns the scene into a finished draw list and decides whether that list needs showing at all.
 * Build_Frame fits the view, then fills the canvas between Begin and Finish. Repeat_Check compares
 * the finished canvas with the state stored for the last shown frame, so it must run after Finish.
 */
#include "platform/render/Frame.h"

#include "platform/Engine.h"
#include "platform/render/Atlas.h"
#include "platform/render/Renderer.h"
#include "platform/text/Font.h"

namespace host {

Screen_View Build_Frame(Engine& engine, Canvas& canvas, int width, int height, Node* overlay) {
    const Screen_View view = Ui_Camera::Fit(width, height, engine.Input().safe);
    Transform2D world_to_pixels = Ui_Camera::World_To_Pixels(view);
    if (const Ui_Camera* cam = engine.Scene().Get_In_Children<Ui_Camera>())
        world_to_pixels = world_to_pixels * cam->Owner().World_Transform().Inverse();
    // The page's size follows the target's (its pieces baked again at the new size).
    engine.Texture_Atlas().Fit(width, height);
    engine.Fonts().Begin_Frame();
    const float time = static_cast<float>(engine.Time());
    canvas.Begin(width, height, world_to_pixels, &engine.Texture_Atlas());
    const Text_Context text = engine.Text();
    Draw_Scene(engine.Scene(), canvas, time, text);
    if (overlay) Draw_Scene(*overlay, canvas, time, text);
    canvas.Finish();
    return view;
}

bool Repeat_Check::Repeats(const Canvas& canvas, const Atlas& atlas, std::optional<int> cover) {
    const std::uint64_t digest = canvas.Digest();
    // The digest covers geometry, not texels, so a changed atlas version rules out both shortcuts
    // below.
    const bool same_atlas = m_Valid && atlas.Version() == m_Atlas_Version;
    if (same_atlas && digest == m_Digest) return true;
    const std::uint64_t covering = cover ? canvas.Digest_From(*cover) : 0;
    // Nothing is stored here: with cover 10, a change at order 3 returns true and m_Digest still
    // describes the frame on screen.
    if (same_atlas && cover && cover == m_Cover && covering == m_Cover_Digest) return true;
    m_Valid = true;
    m_Digest = digest;
    m_Atlas_Version = atlas.Version();
    m_Cover = cover;
    m_Cover_Digest = covering;
    return false;
}

std::optional<int> Rest_Cover(Engine& engine) {
    const App_Services& s = engine.Services();
    // Either callback may be unset; at_rest is called only when both exist.
    if (!s.rest_cover || !s.at_rest || !s.at_rest()) return std::nullopt;
    return s.rest_cover();
}

} // namespace host
