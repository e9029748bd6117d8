// The browser test: the game's page in Debian's headless Chromium with a phone's screen (390 x 844 CSS
// pixels, 3 device pixels each, touch, mobile), driven by playwright-core.
//
//   node tests/web/browser.test.mjs http://127.0.0.1:PORT/ OUTPUT_DIR
//
// A table of gestures, each a touch a player makes and what it must do to the game, checked through the
// page's test hook (Module.shapefall_state(): the scenario runner's report of the running game); then a
// reload keeps the record (IndexedDB) and Continue then resumes the stage in progress, an offline reload
// still starts the game (the service worker), the console shows no error, and the lobby drawn by WebGL
// agrees with the desktop's software picture. The figures of the note are printed as they are measured.
// A failure prints the hook's JSON and leaves a screenshot in OUTPUT_DIR.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';

const base = process.argv[2];
const out = process.argv[3] || '.';
const playSeconds = Number(process.env.SHAPEFALL_PLAY_SECONDS || 120);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});

let failures = 0;
const errors = [];
function watch(page, label) {
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`${label}: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`${label}: ${e.message}`));
}

async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.shapefall_state()));
}

async function fail(page, what, extra) {
  failures++;
  const shot = path.join(out, `failure-${failures}.png`);
  console.error(`FAIL: ${what}${extra ? ' (' + extra + ')' : ''}`);
  try {
    console.error('hook: ' + JSON.stringify(await state(page)));
    await page.screenshot({ path: shot });
    console.error('screenshot: ' + shot);
  } catch (e) {
    console.error('(no hook or screenshot: ' + e.message + ')');
  }
}

// Polls the hook until `check(state)` holds; false after `ms`.
async function until(page, check, ms = 8000) {
  const end = Date.now() + ms;
  for (;;) {
    const s = await state(page).catch(() => null);
    if (s && check(s)) return true;
    if (Date.now() > end) return false;
    await page.waitForTimeout(30);
  }
}

async function firstFrame(page) {
  await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                             { timeout: 20000 });
  return page.evaluate(() => performance.getEntriesByName('shapefall-first-frame')[0].startTime);
}

const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

// Fingers, through the DevTools protocol's touch events (CSS pixels of the page).
async function touch(page, points) {
  const cdp = await page.context().newCDPSession(page);
  const [first, ...rest] = points;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: first[0], y: first[1] }] });
  await nextFrame(page);
  for (const [x, y] of rest) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
    await nextFrame(page);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await nextFrame(page);
  await cdp.detach();
}

async function tapButton(page, name) {
  const at = await page.evaluate((n) => Module.shapefall_locate(n), name);
  if (!at) throw new Error(`no shown button ${name}`);
  await touch(page, [[at.x, at.y]]);
}

const shown = (page, name) => page.evaluate((n) => Module.shapefall_locate(n) !== null, name);
const cells = (s) => s.board.join('').replace(/\./g, '').length;

// In the touch area (the middle half of the width, 5 % to 60 % of the height from the bottom).
const X = 195, Y = 600;

// The gestures: what the player does, and what the hook must show afterwards (given the state before).
const gestures = [
  {
    name: 'the lobby appears',
    act: async () => {},
    expect: async (page, s) => s.mode === 'Game_Menu' && (await shown(page, 'Game_Start_Button')),
  },
  {
    name: 'a tap on Start opens the tutorial',
    act: (page) => tapButton(page, 'Game_Start_Button'),
    expect: async (page, s) => s.mode === 'Game_Ingame' && ((await shown(page, 'Next')) || (await shown(page, 'Close'))),
  },
  {
    name: 'taps on Next page through the tutorial to Play!',
    act: async (page) => {
      for (let i = 0; i < 20 && !(await shown(page, 'Close')); i++) {
        await tapButton(page, 'Next');
        await page.waitForTimeout(100);
      }
    },
    expect: async (page, s) => s.mode === 'Game_Ingame' && (await shown(page, 'Close')),
  },
  {
    name: 'a tap on Play! starts stage 1',
    act: (page) => tapButton(page, 'Close'),
    expect: async (page, s) => s.stage === 0 && s.state === 'Game_Playing_BlockSelect' && !(await shown(page, 'Close')),
  },
  {
    name: 'a drag sideways moves the piece one column',
    act: (page) => touch(page, [[X, Y], [X + 8, Y], [X + 16, Y], [X + 24, Y]]),
    expect: async (page, s, before) => s.pivot === before.pivot + 1 &&
      JSON.stringify(s.piece) === JSON.stringify(before.piece) && cells(s) === cells(before),
  },
  {
    name: 'a tap turns the piece',
    act: (page) => touch(page, [[X, Y]]),
    expect: async (page, s, before) => JSON.stringify(s.piece) !== JSON.stringify(before.piece) &&
      cells(s) === cells(before),
  },
  {
    name: 'a swipe down drops the piece',
    act: (page) => touch(page, [[X, 420], [X, 460], [X, 500], [X, 540], [X, 580]]),
    expect: async (page, s, before) => JSON.stringify(s.board) !== JSON.stringify(before.board),
  },
];

async function playGestures(page) {
  for (const g of gestures) {
    // A move is taken only while the player holds the piece.
    if (g.name.startsWith('a drag') || g.name.startsWith('a tap turns') || g.name.startsWith('a swipe'))
      await until(page, (s) => s.state === 'Game_Playing_BlockSelect');
    const before = await state(page);
    await g.act(page);
    const end = Date.now() + 8000;
    let ok = false;
    while (!ok && Date.now() < end) {
      ok = await g.expect(page, await state(page), before);
      if (!ok) await page.waitForTimeout(30);
    }
    if (ok) console.log(`ok: ${g.name}`);
    else await fail(page, g.name);
  }
}

// A file of the data directory in IndexedDB (emscripten's IDBFS keeps one database per mount point).
const savedFile = (page, name) => page.evaluate((file) => new Promise((resolve) => {
  const open = indexedDB.open('/save');
  open.onerror = () => resolve(false);
  open.onsuccess = () => {
    const db = open.result;
    try {
      const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA')
        .get('/save/Data/Test/' + file);
      get.onsuccess = () => resolve(!!get.result);
      get.onerror = () => resolve(false);
    } catch (e) { resolve(false); }
  };
}), name);
const savedRecord = (page) => savedFile(page, 'PlayerData.dat');
// The board of the match in progress as IndexedDB holds it (its 91 cell codes follow the 24 bytes of the
// header), as the hook's rows; null while there is none.
const savedMatchBoard = (page) => page.evaluate(() => new Promise((resolve) => {
  const open = indexedDB.open('/save');
  open.onerror = () => resolve(null);
  open.onsuccess = () => {
    try {
      const get = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA')
        .get('/save/Data/Test/Match.dat');
      get.onsuccess = () => {
        const bytes = get.result && get.result.contents;
        if (!bytes || bytes.length < 24 + 91) return resolve(null);
        const rows = [];
        for (let r = 0; r < 13; r++)
          rows.push(Array.from(bytes.slice(24 + 7 * r, 31 + 7 * r), (c) => '.CTSX'[c]).join(''));
        resolve(rows);
      };
      get.onerror = () => resolve(null);
    } catch (e) { resolve(null); }
  };
}));

// Transferred bytes (as sent, gzipped) of every response, page and service worker alike.
function countBytes(context) {
  const seen = { bytes: 0, requests: 0 };
  context.on('requestfinished', async (request) => {
    try {
      const sizes = await request.sizes();
      seen.bytes += sizes.responseBodySize + sizes.responseHeadersSize;
      seen.requests++;
    } catch (e) {}
  });
  return seen;
}

// ---- The phone: gestures, reload, offline ---------------------------------------------------------------
{
  const context = await browser.newContext(phone);
  const transferred = countBytes(context);
  const page = await context.newPage();
  watch(page, 'phone');
  await page.goto(base + 'index.html');
  const first = await firstFrame(page);
  console.log(`figure: navigation to the first lobby frame, first visit: ${first.toFixed(0)} ms`);
  await page.screenshot({ path: path.join(out, 'phone-lobby.png') });
  await playGestures(page);
  await page.screenshot({ path: path.join(out, 'phone-play.png') });

  // The record as the game keeps it: saved, written back to IndexedDB, there after a reload.
  const record = (await state(page)).record;
  let saved = false;
  for (let i = 0; i < 200 && !saved; i++) {
    saved = await savedRecord(page);
    if (!saved) await page.waitForTimeout(25);
  }
  if (!saved) await fail(page, 'the save reaches IndexedDB');
  // The stage in progress, kept at the turn boundary after the drop, and written back too.
  await until(page, (s) => s.state === 'Game_Playing_BlockSelect');
  const inPlay = await state(page);
  let kept = false;
  for (let i = 0; i < 200 && !kept; i++) {
    kept = JSON.stringify(await savedMatchBoard(page)) === JSON.stringify(inPlay.board);
    if (!kept) await page.waitForTimeout(25);
  }
  if (!kept) await fail(page, 'the match in progress reaches IndexedDB');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(200); // the offline copy finishes its install
  console.log(`figure: a first visit transfers ${transferred.bytes} bytes in ${transferred.requests} responses ` +
              `(gzipped, page and service worker)`);

  await page.reload();
  const cached = await firstFrame(page);
  console.log(`figure: navigation to the first lobby frame, reload from the service worker: ${cached.toFixed(0)} ms`);
  if (!(await until(page, (s) => s.mode === 'Game_Menu' && JSON.stringify(s.record) === JSON.stringify(record))))
    await fail(page, 'a reload keeps the record', JSON.stringify(record));
  else console.log('ok: a reload keeps the record ' + JSON.stringify(record));
  await tapButton(page, 'Game_Continue_Button');
  const same = (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect' && s.stage === inPlay.stage &&
    JSON.stringify([s.board, s.piece, s.pivot, s.monsters]) ===
      JSON.stringify([inPlay.board, inPlay.piece, inPlay.pivot, inPlay.monsters]);
  if (!(await until(page, same))) await fail(page, 'Continue after a reload resumes the stage in progress');
  else console.log('ok: Continue after a reload resumes the stage in progress');

  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  if (!(await until(page, (s) => s.mode === 'Game_Menu'))) await fail(page, 'an offline reload starts the game');
  else console.log('ok: an offline reload starts the game');
  await context.close();
}

// ---- A browser that keeps no storage (a private window): the game plays and says so on the lobby ------
{
  const context = await browser.newContext(phone);
  await context.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  const page = await context.newPage();
  watch(page, 'no storage');
  await page.goto(base + 'index.html');
  await firstFrame(page);
  if (!(await until(page, (s) => s.mode === 'Game_Menu'))) await fail(page, 'without storage the lobby appears');
  else console.log('ok: without storage the lobby appears');
  await page.screenshot({ path: path.join(out, 'phone-no-storage.png') });
  await tapButton(page, 'Game_Start_Button');
  if (!(await until(page, (s) => s.mode === 'Game_Ingame'))) await fail(page, 'without storage the game starts');
  else console.log('ok: without storage the game starts');
  await context.close();
}

// ---- The bot for a while: the game's work per frame and the heap ---------------------------------------
{
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  watch(page, 'bot');
  await page.goto(base + 'index.html?bot=1');
  await firstFrame(page);
  await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect', 15000);
  await page.evaluate(() => {
    window.frameMs = [];
    const sample = () => { window.frameMs.push(Module.shapefall_frame_ms()); requestAnimationFrame(sample); };
    requestAnimationFrame(sample);
  });
  const heapStart = await page.evaluate(() => Module.shapefall_heap_bytes());
  const stageStart = (await state(page)).stage;
  const heapSamples = [];
  // At least the time asked for, and at least 600 frames (a headless browser draws few a second).
  const started = Date.now();
  while (Date.now() - started < playSeconds * 1000 || (await page.evaluate(() => window.frameMs.length)) < 601) {
    const left = playSeconds * 1000 - (Date.now() - started);
    await page.waitForTimeout(left > 0 ? Math.min(15000, left) : 15000);
    heapSamples.push(Math.round((await page.evaluate(() => Module.shapefall_heap_bytes())) / 1024));
    if (Date.now() - started > (playSeconds + 180) * 1000) break;
  }
  const played = ((Date.now() - started) / 1000).toFixed(0);
  console.log(`figure: heap in use about every 15 s of ${played} s of play (KiB): ${heapSamples.join(' ')}`);
  const heapEnd = await page.evaluate(() => Module.shapefall_heap_bytes());
  const frames = await page.evaluate(() => window.frameMs.slice(-600));
  const all = await page.evaluate(() => window.frameMs.length);
  const s = await state(page);
  frames.sort((a, b) => a - b);
  const median = frames[Math.floor(frames.length / 2)];
  const p95 = frames[Math.floor(frames.length * 0.95)];
  console.log(`figure: the game's work per frame over the last ${frames.length} of ${all} frames of the bot's play: ` +
              `median ${median.toFixed(2)} ms, 95th percentile ${p95.toFixed(2)} ms`);
  console.log(`figure: heap in use after the bot's first move ${heapStart} bytes, after ${played} s ` +
              `${heapEnd} bytes (stage ${stageStart + 1} to ${s.stage + 1})`);
  if (frames.length < 600) await fail(page, 'the bot plays 600 frames', String(frames.length));
  if (s.mode !== 'Game_Ingame') await fail(page, 'the bot is still playing');
  await page.screenshot({ path: path.join(out, 'phone-bot.png') });
  await context.close();
}

// ---- The lobby drawn by WebGL and by the desktop's software renderer ----------------------------------
// At 360 x 640 CSS pixels and 2 device pixels each, the canvas is the design's 720 x 1280: the page stops
// after its first frame (?frames=1), the frame that `shapefall --screenshot` draws (1/60 s of game time).
{
  const desktop = path.join(out, 'desktop-lobby.png');
  if (fs.existsSync(desktop)) {
    const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    const page = await context.newPage();
    watch(page, 'picture');
    await page.goto(base + 'index.html?frames=1');
    await firstFrame(page);
    const shot = await page.locator('#canvas').screenshot({ path: path.join(out, 'browser-lobby.png') });
    const compare = await page.evaluate(async ([a, b]) => {
      const load = (src) => new Promise((resolve) => { const i = new Image(); i.onload = () => resolve(i); i.src = src; });
      const pixels = (img) => {
        const c = document.createElement('canvas');
        c.width = img.width; c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height);
      };
      const [ia, ib] = [await load(a), await load(b)];
      if (ia.width !== ib.width || ia.height !== ib.height) return { size: [ia.width, ia.height, ib.width, ib.height] };
      const [pa, pb] = [pixels(ia).data, pixels(ib).data];
      let over0 = 0, over2 = 0, over16 = 0, over64 = 0, max = 0;
      for (let i = 0; i < pa.length; i += 4) {
        const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
        if (d > 0) over0++;
        if (d > max) max = d;
        if (d > 2) over2++;
        if (d > 16) over16++;
        if (d > 64) over64++;
      }
      return { total: pa.length / 4, over0, over2, over16, over64, max };
    }, ['data:image/png;base64,' + shot.toString('base64'),
        'data:image/png;base64,' + fs.readFileSync(desktop).toString('base64')]);
    if (compare.size) {
      await fail(page, 'the pictures have the same size', JSON.stringify(compare.size));
    } else {
      const pct = (n) => (100 * n / compare.total).toFixed(3) + ' %';
      console.log(`figure: browser and desktop lobby: ${compare.over0} of ${compare.total} pixels differ at all ` +
                  `(at most by ${compare.max} levels of 255); by more than 2 levels in ${pct(compare.over2)} of the ` +
                  `pixels, more than 16 in ${pct(compare.over16)}, more than 64 in ${pct(compare.over64)}`);
      // Edges differ by a level or a few where WebGL's rasteriser rounds otherwise than ours; a wrong
      // layout, colour or missing shape moves thousands of pixels by far more.
      if (compare.over16 / compare.total > 0.01) await fail(page, 'the browser draws the lobby as the desktop does');
      else console.log('ok: the browser draws the lobby as the desktop does');
    }
    await context.close();
  }
}

if (errors.length) {
  failures++;
  console.error('FAIL: the console shows errors:\n  ' + errors.join('\n  '));
} else {
  console.log('ok: no error on the console');
}
await browser.close();
if (failures) {
  console.error(`${failures} failure(s); screenshots in ${out}`);
  process.exit(1);
}
console.log('browser test: all passed');
