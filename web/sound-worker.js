// The page's sound worker (src/platform/backend/web/Web_Sounds.h is the page's side). It takes the game's
// scores in the order they come ({id, name, text, key, clips}) and posts back each clip's samples as it is
// ready ({id, clip, pcm}: an Int16Array, interleaved stereo at the game's rate, handed over, not copied),
// then the score's end ({id, error}: null, or why its clips could not be made).
//
// Rendered clips are kept in this origin's IndexedDB (the database shapefall-sounds), by the score's name
// with the key the game gave it: a score whose key and clips match is answered from there without
// rendering (a returning player's sounds cost no synthesis); any other is rendered by the game's own
// synthesiser (shapefall-sound.js and .wasm) and kept anew. Where IndexedDB is not usable (a private
// window, storage switched off) every visit renders.
'use strict';
importScripts('shapefall-sound.js');

const synthesiser = Shapefall_Sound();

const database = new Promise((done) => {
  try {
    const open = indexedDB.open('shapefall-sounds', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('scores');
    open.onsuccess = () => done(open.result);
    open.onerror = () => done(null);
    open.onblocked = () => done(null);
  } catch (e) {
    done(null);
  }
});

// The kept value for a score ({key, clips, pcm}), or null; a store that fails is as good as empty.
function kept(db, name) {
  return new Promise((done) => {
    try {
      const get = db.transaction('scores', 'readonly').objectStore('scores').get(name);
      get.onsuccess = () => done(get.result || null);
      get.onerror = () => done(null);
    } catch (e) {
      done(null);
    }
  });
}

// Kept for the next visit; the value is copied when it is put, so its buffers may be handed on after.
function keep(db, name, value) {
  try {
    db.transaction('scores', 'readwrite').objectStore('scores').put(value, name);
  } catch (e) {
    // full, or refused: the next visit renders again
  }
}

function matches(value, job) {
  return value && value.key === job.key && Array.isArray(value.clips) && Array.isArray(value.pcm) &&
         value.clips.length === job.clips.length && value.clips.every((c, i) => c === job.clips[i]) &&
         value.pcm.every((p) => p instanceof Int16Array && p.length % 2 === 0);
}

function render(m, job) {
  const text = m.allocateUTF8(job.text), file = m.allocateUTF8(job.name);
  const pcm = [];
  let error = null;
  try {
    for (const clip of job.clips) {
      const name = m.allocateUTF8(clip);
      const frames = m._sound_render(text, file, name);
      m._free(name);
      if (frames < 0) {
        error = m.UTF8ToString(m._sound_error());
        break;
      }
      const at = m._sound_samples() >> 1;
      pcm.push(m.HEAP16.slice(at, at + 2 * frames));
    }
  } finally {
    m._free(text);
    m._free(file);
  }
  return { pcm, error };
}

async function answer(job) {
  const db = await database;
  let value = db ? await kept(db, job.name) : null;
  let error = null;
  if (!matches(value, job)) {
    const made = render(await synthesiser, job);
    error = made.error;
    value = { key: job.key, clips: job.clips, pcm: made.pcm };
    if (db && !error) keep(db, job.name, value);
  }
  value.pcm.forEach((pcm, clip) => postMessage({ id: job.id, clip, pcm }, [pcm.buffer]));
  postMessage({ id: job.id, error });
}

let queue = Promise.resolve();
onmessage = (e) => {
  const job = e.data;
  queue = queue.then(() => answer(job)).catch((err) => postMessage({ id: job.id, error: String(err) }));
};
