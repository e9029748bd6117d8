// The browser test: the game's page in Debian's headless Chromium with a phone's screen (390 x 844 CSS
// pixels, 3 device pixels each, touch, mobile), driven by playwright-core.
//
//   node tests/web/browser.test.mjs http://127.0.0.1:PORT/ OUTPUT_DIR
//
// A table of gestures, each a touch a player makes and what it must do to the game, checked through the
// page's test hook (Module.shapefall_state(): the scenario runner's report of the running game); then a
// reload keeps the record (IndexedDB) and Continue then resumes the stage in progress, Save and Quit
// goes back to the lobby with both saved, a save made just before the page is closed or the browser
// killed is kept, a second tab waits for the first, an offline reload
// still starts the game (the service worker), the console shows no error, and the lobby drawn by WebGL
// agrees with the desktop's software picture; the picture fills two phones' screens, a notch and a home
// bar too. The figures of the note are printed as they are measured.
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
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`${label}: ${m.text()}`);
    else if (m.type() === 'warning' && m.text().startsWith('shapefall:')) console.log(`${label} warned: ${m.text()}`);
  });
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

// The lobby's notice panel (its text while it is open) and whether it holds `words` exactly once.
const notice = (page) => page.evaluate(() => Module.shapefall_notice());
async function noticeSaysOnce(page, words, ms = 8000) {
  const end = Date.now() + ms;
  for (;;) {
    const text = await notice(page).catch(() => '');
    const times = text.split(words).length - 1;
    if (times > 1) return false;
    if (times === 1) return true;
    if (Date.now() > end) return false;
    await page.waitForTimeout(50);
  }
}

// Whether a node (any, not only a button) of that name is on the screen.
const onScreen = (page, name) => page.evaluate((n) => Module.shapefall_shown(n), name);
// Whether a button of that name is shown (a tap could reach it).
const shown = (page, name) => page.evaluate((n) => Module.shapefall_locate(n) !== null, name);
const cells = (s) => s.board.join('').replace(/\./g, '').length;

// In the touch area (the middle half of the width, 5 % to 60 % of the height from the bottom).
const X = 195, Y = 600;

// The lesson's step on screen (its count, "3 / 6"), 0 when it is not up.
async function lessonStep(page) {
  if (!(await onScreen(page, 'Tutorial'))) return 0;
  return Number((await page.evaluate(() => Module.shapefall_text('Tutorial/Panel/Page_Count'))).split(' ')[0]);
}
// Waits until the lesson shows step `k`; whether it did within `ms`.
async function stepIs(page, k, ms = 3000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if ((await lessonStep(page)) === k) return true;
    await page.waitForTimeout(30);
  }
  return false;
}

// The gestures: what the player does, and what the hook must show afterwards (given the state before).
const gestures = [
  {
    name: 'the lobby appears',
    act: async () => {},
    expect: async (page, s) => s.mode === 'Game_Menu' && (await shown(page, 'Game_Start_Button')),
  },
  {
    name: 'a tap on Start opens the lesson',
    act: (page) => tapButton(page, 'Game_Start_Button'),
    expect: async (page, s) => s.mode === 'Game_Ingame' && (await shown(page, 'Skip')) &&
      (await lessonStep(page)) === 1,
  },
  {
    name: 'the lesson done by hand to Play!: drags there and back, a tap, a swipe, the chain, a monster aimed at',
    act: async (page) => {
      // Two columns at the game's drag step (16 CSS px on this screen), 8 px a frame to 40 px, there and
      // back.
      await touch(page, [[X, Y], [X - 8, Y], [X - 16, Y], [X - 24, Y], [X - 32, Y], [X - 40, Y]]);
      await touch(page, [[X, Y], [X + 8, Y], [X + 16, Y], [X + 24, Y], [X + 32, Y], [X + 40, Y]]);
      // A drag that went further or shorter than meant brings the question of the drag step: No.
      await page.waitForTimeout(100);
      if (await shown(page, 'Offer/No')) await tapButton(page, 'Offer/No');
      if (!(await stepIs(page, 2))) return;
      await touch(page, [[X, Y]]);
      if (!(await stepIs(page, 3))) return;
      await touch(page, [[X, 420], [X, 460], [X, 500], [X, 540], [X, 580]]);
      if (!(await stepIs(page, 5, 10000))) return;
      await tapButton(page, 'Monsters/Monster_0');
      await stepIs(page, 6, 5000);
    },
    expect: async (page, s) => s.mode === 'Game_Ingame' && (await shown(page, 'Close')) &&
      (await lessonStep(page)) === 6,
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

// The table's gestures in order (the first `count` of them).
async function playGestures(page, count = gestures.length) {
  for (const g of gestures.slice(0, count)) {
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

// The page's sound as the speakers would get it: every node that plays into an audio context's output
// also plays into a tap of that context, which keeps the loudest sample of each block it hears.
function listenToSound() {
  const connect = AudioNode.prototype.connect;
  const taps = new Map();
  window.heard = { contexts: 0, blocks: [] }; // blocks: [context time, peak]
  const tapOf = (ctx) => {
    if (taps.has(ctx)) return taps.get(ctx);
    window.heard.contexts++;
    const tap = ctx.createScriptProcessor(2048, 2, 1);
    tap.onaudioprocess = (e) => {
      let peak = 0;
      for (let c = 0; c < e.inputBuffer.numberOfChannels; c++) {
        const d = e.inputBuffer.getChannelData(c);
        for (let i = 0; i < d.length; i++) peak = Math.max(peak, Math.abs(d[i]));
      }
      window.heard.blocks.push([ctx.currentTime, peak]);
    };
    connect.call(tap, ctx.destination);
    taps.set(ctx, tap);
    return tap;
  };
  AudioNode.prototype.connect = function (target, ...rest) {
    const made = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode && !(this instanceof ScriptProcessorNode))
      connect.call(this, tapOf(this.context));
    return made;
  };
}

// The page put away (another tab, the phone's home screen) and brought back, as its visibility events.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// A phone's vibrator that keeps what it was asked to do.
function recordVibrations() {
  window.vibrations = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true,
    value: (pattern) => { window.vibrations.push(pattern); return true; },
  });
}

const QUIET = 1e-3; // a block whose loudest sample stays below this is silence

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

  // Save and Quit: a page cannot close itself, so the game saves and the lobby comes back, the record and
  // the stage in progress in IndexedDB, and Continue resumes the stage.
  await tapButton(page, 'Option_Button');
  for (let i = 0; i < 100 && !(await shown(page, 'Option_Page/Quit')); i++) await page.waitForTimeout(30);
  const leftAt = await state(page);
  await tapButton(page, 'Option_Page/Quit');
  if (!(await until(page, (s) => s.mode === 'Game_Menu') && (await shown(page, 'Game_Continue_Button'))))
    await fail(page, 'Save and Quit lands on the lobby');
  let quitSaved = false;
  for (let i = 0; i < 200 && !quitSaved; i++) {
    quitSaved = (await savedRecord(page)) &&
      JSON.stringify(await savedMatchBoard(page)) === JSON.stringify(leftAt.board);
    if (!quitSaved) await page.waitForTimeout(25);
  }
  if (!quitSaved) await fail(page, 'Save and Quit keeps the record and the stage in IndexedDB');
  else console.log('ok: Save and Quit lands on the lobby with the record and the stage saved');
  await tapButton(page, 'Game_Continue_Button');
  if (!(await until(page, (s) => s.mode === 'Game_Ingame' && s.stage === leftAt.stage &&
                    JSON.stringify(s.board) === JSON.stringify(leftAt.board))))
    await fail(page, 'Continue after Save and Quit resumes the stage');

  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  if (!(await until(page, (s) => s.mode === 'Game_Menu'))) await fail(page, 'an offline reload starts the game');
  else console.log('ok: an offline reload starts the game');
  await context.close();
}

// ---- A save made just before the page goes: kept, whether the page is closed or the browser killed -----
// Each round plays a drop, and as soon as the piece is the player's again (the game keeps the match at
// that turn boundary) the page is closed, or the whole browser killed (SIGKILL, on a profile of its own),
// within 40 ms; the next page must find the match after the drop in IndexedDB. Then Save and Quit, the
// page closed the moment the lobby shows.
{
  const profile = fs.mkdtempSync(path.join(out, 'profile-'));
  const launch = () => chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'], ...phone,
  });
  // The profile's browser process (not its renderers and helpers, which carry --type=), killed at once.
  const killBrowser = () => {
    for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
      let cmd = '';
      try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch (e) { continue; }
      if (cmd.includes(`--user-data-dir=${profile}`) && !cmd.includes('--type=')) process.kill(Number(pid), 'SIGKILL');
    }
  };
  let context = await launch();
  const open = async () => {
    const page = await context.newPage();
    watch(page, 'closed early');
    await page.goto(base + 'index.html');
    await firstFrame(page);
    return page;
  };
  let page = await open();
  await playGestures(page, 4); // the lobby, Start, the lesson, stage 1
  const rounds = 16;
  let lost = 0, played = 0;
  for (let round = 0; round < rounds; round++) {
    const kill = round % 2 === 1;
    if (await until(page, (s) => s.mode === 'Game_Menu', 3000)) await tapButton(page, 'Game_Continue_Button');
    if (!(await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect', 15000))) {
      await fail(page, `round ${round}: the stage resumes`);
      break;
    }
    const before = await state(page);
    await touch(page, [[X, 420], [X, 460], [X, 500], [X, 540], [X, 580]]);
    await until(page, (s) => s.state === 'Game_Playing_BlockSelect' && JSON.stringify(s.board) !== JSON.stringify(before.board), 15000);
    const after = await state(page);
    if (after.mode !== 'Game_Ingame' || after.state !== 'Game_Playing_BlockSelect') {
      // The drop ended the stage: a fresh one for the rounds that follow.
      await tapButton(page, 'Fail_Retry_Button').catch(() => tapButton(page, 'Clear').catch(() => {}));
      continue;
    }
    await page.waitForTimeout((round * 7) % 40);
    if (kill) {
      killBrowser();
      await context.close().catch(() => {});
      context = await launch();
    } else {
      await page.close();
    }
    page = await open();
    ++played;
    if (JSON.stringify(await savedMatchBoard(page)) !== JSON.stringify(after.board)) lost++;
  }
  console.log(`figure: a drop's save, the page closed or the browser killed within 40 ms of it: ${lost} of ` +
              `${played} lost (${Math.ceil(played / 2)} closed, ${Math.floor(played / 2)} killed)`);
  if (lost > 0 || played < rounds / 2)
    await fail(page, 'a save made just before the page is closed or the browser killed is kept', `${lost} of ${played} lost`);
  else console.log('ok: a save made just before the page is closed or the browser killed is kept');

  if (await until(page, (s) => s.mode === 'Game_Menu', 3000)) await tapButton(page, 'Game_Continue_Button');
  await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect', 15000);
  await touch(page, [[X, Y], [X + 8, Y], [X + 16, Y], [X + 24, Y]]); // the piece moved: the quit keeps it
  await until(page, (s) => s.state === 'Game_Playing_BlockSelect');
  await tapButton(page, 'Option_Button');
  for (let i = 0; i < 100 && !(await shown(page, 'Option_Page/Quit')); i++) await page.waitForTimeout(30);
  const leftAt = await state(page);
  await tapButton(page, 'Option_Page/Quit');
  if (!(await until(page, (s) => s.mode === 'Game_Menu'))) await fail(page, 'Save and Quit lands on the lobby');
  killBrowser(); // at once: the lobby said it was saved
  await context.close().catch(() => {});
  context = await launch();
  page = await open();
  const quitKept = (await savedRecord(page)) &&
    JSON.stringify(await savedMatchBoard(page)) === JSON.stringify(leftAt.board);
  await tapButton(page, 'Game_Continue_Button');
  const resumed = await until(page, (s) => s.mode === 'Game_Ingame' && s.pivot === leftAt.pivot &&
                              JSON.stringify(s.board) === JSON.stringify(leftAt.board), 15000);
  if (!quitKept || !resumed) await fail(page, 'Save and Quit, the browser killed as the lobby shows, keeps the stage');
  else console.log('ok: Save and Quit, the browser killed as the lobby shows, keeps the stage and the piece where it was');
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// ---- Two tabs of the game: the second says so and saves nothing until the first is closed -------------
{
  const context = await browser.newContext(phone);
  const first = await context.newPage();
  watch(first, 'first tab');
  await first.goto(base + 'index.html');
  await firstFrame(first);
  await playGestures(first, 4);
  await until(first, (s) => s.state === 'Game_Playing_BlockSelect');
  const record = (await state(first)).record;
  const second = await context.newPage();
  watch(second, 'second tab');
  await second.goto(base + 'index.html');
  const says = async () => second.evaluate(() => {
    const m = document.getElementById('message');
    return document.body.classList.contains('waiting') && getComputedStyle(m).display !== 'none' ? m.textContent : '';
  });
  let text = '';
  for (let i = 0; i < 100 && !text; i++) {
    text = await says();
    if (!text) await second.waitForTimeout(50);
  }
  await second.screenshot({ path: path.join(out, 'phone-second-tab.png') });
  const started = await second.evaluate(() => performance.getEntriesByName('shapefall-first-frame').length > 0);
  const loaded = await second.evaluate(() => Module.shapefallStorage && Module.shapefallStorage.ok);
  if (!text.includes('open in another tab') || started || loaded !== null)
    await fail(second, 'a second tab says the game is open in another tab, and neither starts nor loads',
               JSON.stringify({ text, started, loaded }));
  else console.log(`ok: a second tab says "${text}" and loads nothing`);
  // The first tab plays on and saves; then it is closed, and the second starts on what it saved.
  const dropped = (await state(first)).board;
  await touch(first, [[X, 420], [X, 460], [X, 500], [X, 540], [X, 580]]);
  await until(first, (s) => s.state === 'Game_Playing_BlockSelect' && JSON.stringify(s.board) !== JSON.stringify(dropped), 15000);
  const leftAt = await state(first);
  await first.close();
  await firstFrame(second);
  await tapButton(second, 'Game_Continue_Button');
  if (!(await until(second, (s) => s.mode === 'Game_Ingame' && JSON.stringify(s.record) === JSON.stringify(record) &&
                    JSON.stringify(s.board) === JSON.stringify(leftAt.board), 15000)))
    await fail(second, 'once the first tab is closed the second starts on its saves');
  else console.log('ok: once the first tab is closed the second starts on its saves');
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
  if (!(await noticeSaysOnce(page, 'progress will not be kept')))
    await fail(page, 'without storage the lobby says once that progress will not be kept',
               JSON.stringify(await notice(page)));
  else console.log('ok: without storage the lobby says once that progress will not be kept');
  await page.screenshot({ path: path.join(out, 'phone-no-storage.png') });
  await playGestures(page, 4); // the lobby, Start, the lesson to Play!, stage 1
  if (!(await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect')))
    await fail(page, 'without storage the game plays');
  else console.log('ok: without storage the game plays');
  await context.close();
}

// ---- The rest of the code late: the lobby played before the code cut off it has come -------------------
// The page fetches the rest of the code after the first frame (web/split_code.mjs); here that fetch is
// held, so that the first calls into it (the test's hook, the first touches) find functions that are not
// there yet: the rest is fetched then, and the page waits for it.
{
  const context = await browser.newContext(phone);
  const held = [];
  await context.route('**/shapefall.deferred.wasm', (route) => {
    // The page's own after the first frame, and the service worker's copy for offline play.
    if (route.request().resourceType() === 'fetch') held.push(route);
    else route.continue(); // asked for at the moment it is needed
  });
  const page = await context.newPage();
  watch(page, 'late code');
  await page.goto(base + 'index.html');
  await firstFrame(page);
  if (!(await until(page, (s) => s.mode === 'Game_Menu'))) await fail(page, 'with the rest of the code late the lobby appears');
  await playGestures(page, 4); // the lobby, Start, the lesson to Play!, stage 1
  const joined = await page.evaluate(() => performance.getEntriesByName('shapefall-rest-joined').length);
  if (!(await until(page, (s) => s.mode === 'Game_Ingame')) || joined !== 1 || held.length < 1)
    await fail(page, 'with the rest of the code late the game plays', `joined ${joined}, held ${held.length}`);
  else console.log('ok: with the rest of the code late the game plays (it came when first called)');
  for (const route of held) await route.continue().catch(() => {});
  await page.waitForTimeout(300);
  if (await page.evaluate(() => performance.getEntriesByName('shapefall-rest-joined').length) !== 1)
    await fail(page, 'the rest of the code joins once');
  await context.close();
}

// ---- A browser whose storage is full: every write-back is refused --------------------------------------
// The saves load (there are none), then each write to IndexedDB fails as a full quota does. The game plays
// on, the lobby says once that progress may not be kept, and nothing tells of a kept save: the database
// holds no record, and a reload starts from a fresh one.
{
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (this.name === 'FILE_DATA') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.apply(this, args);
    };
  });
  const page = await context.newPage();
  watch(page, 'full storage');
  await page.goto(base + 'index.html');
  await firstFrame(page);
  const fresh = (await state(page)).record;
  const refused = 'refused to keep the last save';
  const told = async () => noticeSaysOnce(page, refused);
  if (!(await until(page, (s) => s.mode === 'Game_Menu'))) await fail(page, 'with full storage the lobby appears');
  await playGestures(page, 4); // the first lesson done: the record is saved, and its write-back refused
  if (!(await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect')))
    await fail(page, 'with full storage the game plays');
  else console.log('ok: with full storage the game plays');
  await setHidden(page, true); // the page put away: everything goes back to storage (refused again)
  await page.waitForTimeout(300);
  await setHidden(page, false);
  const said = await told();
  if (!said) await fail(page, 'with full storage the lobby says once that progress may not be kept',
                        JSON.stringify(await notice(page)));
  else console.log('ok: with full storage the lobby says once that progress may not be kept');
  if (await savedRecord(page)) await fail(page, 'a refused write-back keeps no record');
  await page.reload();
  await firstFrame(page);
  if (!(await until(page, (s) => s.mode === 'Game_Menu' && JSON.stringify(s.record) === JSON.stringify(fresh))))
    await fail(page, 'with full storage a reload starts from a fresh record', JSON.stringify(fresh));
  else console.log('ok: with full storage nothing was kept: a reload starts from a fresh record');
  await context.close();
}

// ---- Sound: none before the first touch, heard after it, stopped while the page is put away ------------
{
  const context = await browser.newContext(phone);
  await context.addInitScript(listenToSound);
  const page = await context.newPage();
  watch(page, 'sound');
  await page.goto(base + 'index.html');
  await firstFrame(page);
  await page.waitForTimeout(300);
  const heard = (since) => page.evaluate(([t, quiet]) => {
    const blocks = window.heard.blocks.filter((b) => b[0] > t);
    return { blocks: blocks.length, loud: blocks.filter((b) => b[1] > quiet).length,
             peak: Math.max(0, ...blocks.map((b) => b[1])), last: window.heard.blocks.length ?
               window.heard.blocks[window.heard.blocks.length - 1][0] : 0 };
  }, [since, QUIET]);
  const before = await heard(-1);
  if (before.loud > 0) await fail(page, 'no sound before the first touch', JSON.stringify(before));
  await tapButton(page, 'Game_Start_Button');
  let now = null;
  for (let i = 0; i < 80 && !(now && now.loud >= 20); i++) {
    await page.waitForTimeout(100);
    now = await heard(-1);
  }
  if (!(now.loud >= 20)) await fail(page, 'the first touch starts the sound', JSON.stringify(now));
  else console.log(`ok: the first touch starts the sound (${now.loud} of ${now.blocks} blocks of 2048 ` +
                   `samples heard, loudest sample ${now.peak.toFixed(3)})`);
  await setHidden(page, true);
  await page.waitForTimeout(400); // what the speakers had already been given plays out
  const hiddenAt = (await heard(-1)).last;
  await page.waitForTimeout(1200);
  const hidden = await heard(hiddenAt);
  const suspended = await page.evaluate(() => Object.values(AL.contexts).every((c) => c.audioCtx.state !== 'running'));
  if (!(suspended || (hidden.blocks >= 10 && hidden.loud === 0)))
    await fail(page, 'the sound stops while the page is hidden', JSON.stringify(hidden));
  else console.log(`ok: the sound stops while the page is hidden (${hidden.blocks} blocks, none heard)`);
  await setHidden(page, false);
  let back = null;
  for (let i = 0; i < 50 && !(back && back.loud >= 5); i++) {
    await page.waitForTimeout(100);
    back = await heard(hiddenAt);
  }
  if (!(back.loud >= 5)) await fail(page, 'the sound comes back with the page', JSON.stringify(back));
  else console.log('ok: the sound comes back with the page');
  await context.close();
}

// ---- The bot for a while: the game's work per frame and the heap; the vibrator on clears --------------
{
  const context = await browser.newContext(phone);
  await context.addInitScript(recordVibrations);
  const page = await context.newPage();
  watch(page, 'bot');
  await page.goto(base + 'index.html?bot=1');
  await firstFrame(page);
  await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect', 15000);
  // The vibrator switched on in the settings (the bot waits while the option page is open): a taste of it
  // at once, then a buzz on every clear of the bot's play.
  const buzzes = () => page.evaluate(() => window.vibrations.length);
  await page.keyboard.press('Escape');
  for (const button of ['Option_Page/Settings', 'Vibration/Switch']) {
    for (let i = 0; i < 100 && !(await shown(page, button)); i++) await page.waitForTimeout(30);
    await tapButton(page, button);
  }
  for (let i = 0; i < 100 && !(await buzzes()); i++) await page.waitForTimeout(30);
  const taste = await page.evaluate(() => window.vibrations.slice());
  if (taste.length !== 1 || !(taste[0] > 0)) await fail(page, 'switching the vibrator on buzzes once', JSON.stringify(taste));
  else console.log(`ok: switching the vibrator on buzzes once (${taste[0]} ms)`);
  await tapButton(page, 'Settings_Page/Close');
  for (let i = 0; i < 100 && !(await shown(page, 'Option_Page/Close')); i++) await page.waitForTimeout(30);
  await tapButton(page, 'Option_Page/Close');
  if (!(await until(page, (s) => s.state === 'Game_Playing_BlockSelect')))
    await fail(page, 'the option page closes and the bot plays on');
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
  const vibrations = await page.evaluate(() => window.vibrations.slice(1));
  if (!vibrations.length || vibrations.some((v) => v !== taste[0]))
    await fail(page, 'the vibrator buzzes on the bot\'s clears', JSON.stringify(vibrations));
  else console.log(`ok: the vibrator buzzed ${vibrations.length} times in the bot's play`);
  if (s.mode !== 'Game_Ingame') await fail(page, 'the bot is still playing');
  await page.screenshot({ path: path.join(out, 'phone-bot.png') });
  await context.close();
}

// ---- A desktop browser with a mouse: clicks are touches, a resting mouse shows a monster's card --------
{
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  watch(page, 'desktop');
  await page.goto(base + 'index.html');
  await firstFrame(page);
  const click = async (name) => {
    const at = await page.evaluate((n) => Module.shapefall_locate(n), name);
    if (!at) throw new Error(`no shown button ${name}`);
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.click(box.x + at.x, box.y + at.y);
  };
  await until(page, (s) => s.mode === 'Game_Menu');
  await click('Game_Start_Button');
  for (let j = 0; j < 50 && !(await shown(page, 'Skip')); j++) await page.waitForTimeout(30);
  await click('Skip');
  if (!(await until(page, (s) => s.stage === 0 && s.state === 'Game_Playing_BlockSelect')))
    await fail(page, 'on a desktop, clicks start stage 1');
  else console.log('ok: on a desktop, clicks start stage 1');
  const box = await page.locator('#canvas').boundingBox();
  // The monsters come on with a short animation: the mouse goes where a monster stands once it stands still.
  let monster = null;
  for (let i = 0; i < 100; i++) {
    let at = null;
    for (let k = 0; k < 3 && !at; k++) at = await page.evaluate((n) => Module.shapefall_locate(n), `Monster_Pos_${k}/*`);
    if (at && monster && at.x === monster.x && at.y === monster.y) break;
    monster = at;
    await page.waitForTimeout(100);
  }
  if (!monster) {
    await fail(page, 'stage 1 shows a monster');
  } else {
    const card = async (want) => {
      for (let i = 0; i < 100; i++) {
        if ((await onScreen(page, 'Monster_Card')) === want) return true;
        await page.waitForTimeout(30);
      }
      return false;
    };
    const before = await onScreen(page, 'Monster_Card');
    await page.mouse.move(box.x + monster.x, box.y + monster.y - 10, { steps: 4 });
    const overIt = await card(true);
    await page.screenshot({ path: path.join(out, 'desktop-hover.png') });
    await page.mouse.move(box.x + 20, box.y + box.height - 20, { steps: 4 });
    const away = await card(false);
    if (before || !overIt || !away)
      await fail(page, 'a mouse resting on a monster shows its card, and moving away hides it',
                 `before: ${before}, over: ${overIt}, away: ${away}`);
    else console.log('ok: a mouse resting on a monster shows its card, and moving away hides it');
  }
  await context.close();
}

// ---- The whole screen of a phone: no bar, the controls clear of a notch --------------------------------
// A page's picture on two phones' screens, in the lobby and in play: the share of its pixels left at the
// clear colour (what shows where the game draws nothing) must be none, and no row at the top or the foot
// may be all of it. With a notch and a home bar (the safe area's insets given to the page), the option
// control stays below the notch.
{
  const clearShare = (page, shot) => page.evaluate(async (src) => {
    const img = await new Promise((resolve) => { const i = new Image(); i.onload = () => resolve(i); i.src = src; });
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const bare = (i) => Math.abs(d[i] - 10) <= 1 && Math.abs(d[i + 1] - 11) <= 1 && Math.abs(d[i + 2] - 22) <= 1;
    let count = 0, bareRows = 0;
    for (let y = 0; y < img.height; y++) {
      let row = 0;
      for (let x = 0; x < img.width; x++) if (bare((y * img.width + x) * 4)) row++;
      count += row;
      if (row === img.width) bareRows++;
    }
    return { share: count / (img.width * img.height), bareRows, width: img.width, height: img.height };
  }, 'data:image/png;base64,' + shot.toString('base64'));

  for (const [w, h] of [[390, 844], [412, 915]]) {
    const context = await browser.newContext({ ...phone, viewport: { width: w, height: h } });
    const page = await context.newPage();
    watch(page, `${w} x ${h}`);
    await page.goto(base + 'index.html');
    await firstFrame(page);
    await page.waitForTimeout(800); // the lobby's title fades in
    for (const where of ['lobby', 'play']) {
      if (where === 'play') {
        await tapButton(page, 'Game_Start_Button');
        for (let i = 0; i < 100 && !(await shown(page, 'Skip')) && !(await shown(page, 'Close')); i++)
          await page.waitForTimeout(30);
        await tapButton(page, (await shown(page, 'Skip')) ? 'Skip' : 'Close');
        await until(page, (s) => s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect');
        await page.waitForTimeout(300);
      }
      const shot = await page.screenshot({ path: path.join(out, `phone-${w}x${h}-${where}.png`) });
      const c = await clearShare(page, shot);
      console.log(`figure: ${w} x ${h} CSS px, ${where}: the game draws on ${(100 * (1 - c.share)).toFixed(2)} % ` +
                  `of the screen's ${c.width} x ${c.height} pixels`);
      if (c.share > 0 || c.bareRows > 0)
        await fail(page, `the picture fills a ${w} x ${h} screen (${where})`, JSON.stringify(c));
      else console.log(`ok: the picture fills a ${w} x ${h} screen with no band (${where})`);
    }
    await context.close();
  }

  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const style = document.createElement('style');
      style.textContent = '#safe { padding: 47px 0 34px 0 !important; }';
      document.head.appendChild(style);
    });
  });
  const page = await context.newPage();
  watch(page, 'notch');
  await page.goto(base + 'index.html?stage=3');
  await firstFrame(page);
  await tapButton(page, 'Game_Start_Button');
  for (let i = 0; i < 100 && !(await shown(page, 'Skip')) && !(await shown(page, 'Close')); i++)
    await page.waitForTimeout(30);
  await tapButton(page, (await shown(page, 'Skip')) ? 'Skip' : 'Close');
  await until(page, (s) => s.mode === 'Game_Ingame');
  const option = await page.evaluate(() => Module.shapefall_locate('Option_Button'));
  await page.screenshot({ path: path.join(out, 'phone-notch-play.png') });
  // The control is 110 units across, 0.52 CSS px each on this phone's safe area (390 x 763).
  if (!option || option.y - 30 < 47) await fail(page, 'the option control stays below the notch', JSON.stringify(option));
  else console.log(`ok: with a notch of 47 CSS px the option control's top is at ${(option.y - 30).toFixed(0)} px`);
  const c = await clearShare(page, await page.screenshot());
  if (c.share > 0) await fail(page, 'with a notch the picture still fills the screen', JSON.stringify(c));
  else console.log('ok: with a notch and a home bar the picture still fills the screen, under them too');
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
