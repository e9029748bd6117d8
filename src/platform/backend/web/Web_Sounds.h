#pragma once
// The page's sound worker: the game's scores are rendered into clips away from the page's thread, where a
// frame would otherwise pay for them (a page has no threads; a phone that renders the music in its frames
// drops them for seconds).
//
// Install sets App_Services::render_score. Each score handed over is posted to a worker of the page's
// (web/sound-worker.js, which runs the synthesiser built for it: src/app/Sound_Worker_Main.cpp); the worker
// answers from its own cache of rendered clips (IndexedDB, by the score's key) or renders them, and posts
// each clip back as it is ready. On the page's thread a clip costs one copy into the game's memory, in a
// task of its own between frames. The worker is made with the first score and ended once every score has
// finished, so that its memory goes back; a worker that cannot start or fails finishes what it had with
// an error, and those clips stay silent.
namespace host {
struct App_Services;
}

namespace host::web {

void Install_Sound_Worker(App_Services& services);

} // namespace host::web
