// The first lines of the game's JavaScript (emcc --pre-js). The save directory starts loading from
// IndexedDB as soon as this code runs, while the wasm and the data package are still downloading, and
// main() waits for it (a run dependency): by the time the game starts, its files are there. The result
// is left in Module.shapefallStorage ({ok: true} loaded, {ok: false} no usable storage, the directory
// then plain memory), where Web_Storage picks it up. The directory is the game's data directory
// (Data_Dir in src/app/Web_Main.cpp).
Module['preInit'] = [].concat(Module['preInit'] || [], function () {
  'use strict';
  var dir = '/save';
  var state = Module['shapefallStorage'] = {ok: null, dir: dir};
  try { FS.mkdir(dir); } catch (e) {}
  var usable = false;
  try { usable = typeof indexedDB !== 'undefined' && indexedDB !== null; } catch (e) {}
  if (!usable) { state.ok = false; return; }
  try {
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    state.ok = false;
    return;
  }
  addRunDependency('shapefall-save');
  // A load can fail for a moment (the page just left may still be writing to the same database, as on a
  // reload): it is tried again before the saves are given up for this visit.
  var tries = 0;
  var load = function () {
    FS.syncfs(true, function (err) {
      if (err && ++tries < 4) {
        console.warn('shapefall: the saves could not be loaded yet (' + err + '); trying again');
        setTimeout(load, 150 * tries);
        return;
      }
      if (err) {
        // A database the browser refuses (a private window, storage switched off): plain memory instead.
        try { FS.unmount(dir); } catch (e) {}
        try { FS.mkdir(dir); } catch (e) {}
        state.ok = false;
      } else {
        state.ok = true;
      }
      removeRunDependency('shapefall-save');
    });
  };
  load();
});
