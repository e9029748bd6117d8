// The first lines of the game's JavaScript (emcc --pre-js). The save directory starts loading from
// IndexedDB as soon as this code runs, while the wasm and the data package are still downloading, and
// main() waits for it (a run dependency): by the time the game starts, its files are there. The result
// is left in Module.shapefallStorage ({ok: true, held: each file the storage holds, by path, with its
// time of change} loaded, {ok: false} no usable storage, the directory then plain memory), where
// Web_Storage picks it up.
// The directory is the game's data directory (Data_Dir in src/app/Web_Main.cpp).
//
// One game per browser: two tabs of the game would each keep the record they loaded and write it whole,
// so that the last to save wins. The first tab holds a Web Lock for its life (the browser lets it go
// when the tab is closed); a second tab loads nothing, says that the game is open in another tab, and
// starts once that tab is closed. Where the page has no Web Locks (an http page reached over the network,
// which is no secure context) the tabs ask each other on a BroadcastChannel instead, and a second tab
// says so and waits to be reloaded.
Module['preInit'] = [].concat(Module['preInit'] || [], function () {
  'use strict';
  var dir = '/save';
  var state = Module['shapefallStorage'] = {ok: null, dir: dir, held: null};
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
        // What the storage holds now: the files just loaded, with their times (Web_Storage writes back
        // what differs from it).
        IDBFS.getLocalSet(FS.lookupPath(dir).node.mount, function (e, set) {
          if (e) return;
          state.held = {};
          for (var p in set.entries) state.held[p] = set.entries[p].timestamp;
        });
      }
      removeRunDependency('shapefall-save');
    });
  };

  var elsewhere = 'shapefall is open in another tab of this browser. Play on there: this tab starts the ' +
                  'game as soon as that one is closed.';
  var locks = null;
  try { locks = navigator.locks && typeof navigator.locks.request === 'function' ? navigator.locks : null; } catch (e) {}
  if (locks) {
    // The lock is held as long as the promise given back is pending: for the page's life.
    var hold = function () { return new Promise(function () {}); };
    locks.request('shapefall-game', {ifAvailable: true}, function (lock) {
      if (lock) { load(); return hold(); }
      Module['shapefallElsewhere'] = true;
      if (Module['showWaiting']) Module['showWaiting'](elsewhere);
      locks.request('shapefall-game', function () {
        Module['shapefallElsewhere'] = false;
        if (Module['hideWaiting']) Module['hideWaiting']();
        load();
        return hold();
      });
    });
    return;
  }
  if (typeof BroadcastChannel !== 'function') { load(); return; }
  var channel = new BroadcastChannel('shapefall-game');
  var playing = false, answered = false;
  channel.onmessage = function (e) {
    if (e.data === 'open?' && playing) channel.postMessage('open');
    if (e.data === 'open') answered = true;
  };
  channel.postMessage('open?');
  setTimeout(function () {
    if (!answered) { playing = true; load(); return; }
    Module['shapefallElsewhere'] = true;
    if (Module['showWaiting'])
      Module['showWaiting']('shapefall is open in another tab of this browser. Play on there, or close it ' +
                            'and reload this page.');
  }, 250);
});
