// The hand a player brings, measured in the browser build (make bench-web-drags): Debian's headless
// Chromium on a phone's screen (390 × 844 CSS pixels at 3 ×, touch, mobile; browser.mjs, compositing as
// the other web benchmarks do), touches sent with real timing through the DevTools protocol
// (Input.dispatchTouchEvent): each event goes when its time comes, whatever the page's frames, as a
// phone's touch events do.
//
//   node bench/web/drags.mjs http://127.0.0.1:PORT/ [--reach PX] [--count N] [--seed S] [--shots DIR]
//
// The player: a two-column drag is a smooth move of REACH CSS px (default 54, two of the board's 27 px
// columns on this screen) over 180 to 320 ms, a touchmove every 16 ± 4 ms, then a rest of 0 to 60 ms and
// the lift; a flick is a move of 150 to 250 px down in 50 to 110 ms; a tap lifts after 40 to 120 ms
// within 2 px. Times and wobbles are drawn from a generator seeded by --seed.
//
// The pace. The game reads the touches once a frame, so what a gesture does depends on how many frames
// see it: a phone draws a frame every 16.7 ms, a headless Chromium on a busy machine may take 30 or 50.
// With --pace (the default) every gesture's times are stretched by the page's frame interval of the
// moment over 16.7 ms (the median of its last 30 frames, at least 1), so that the game sees each gesture
// in as many frames, and as far between frames, as on a phone at 60 frames a second; --no-pace sends
// them as they are. The stretch is printed with the figures.
//
// Two sessions, each a fresh browser profile:
//   1. the game's own drag step: the lesson skipped, COUNT two-column drags in play;
//   2. the lesson: its first step (two columns to the left, and back) done with the same drag; what it
//      asks, Yes, the drags again at the step it offered (No to any later question), the rest of the
//      lesson by hand; then COUNT two-column drags, COUNT flicks and COUNT taps in play at that step.
// A drag is exact when the piece moved two columns (the piece stands where one column more still fits,
// so a drag one column too far shows); a flick when it dropped the piece, a tap when it turned it.
// The figures: exact drags, drops and turns out of COUNT, what the lesson said and offered, and the
// page's frame interval (the touches of one frame are read together, so it shapes every gesture).
import path from 'node:path';
import { launch, load, phone } from './browser.mjs';

const args = process.argv.slice(2);
const opt = { reach: 54, count: 30, seed: 1, shots: null, pace: true };
let base = null;
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--reach' || a === '--count' || a === '--seed') opt[a.slice(2)] = Number(args[++i]);
  else if (a === '--shots') opt.shots = args[++i];
  else if (a === '--pace' || a === '--no-pace') opt.pace = a === '--pace';
  else if (!base) base = a;
  else {
    console.error(`not understood: ${a}`);
    process.exit(2);
  }
}
if (!base) {
  console.error('usage: node bench/web/drags.mjs URL [--reach PX] [--count N] [--seed S] [--shots DIR]');
  process.exit(2);
}

// A small seeded generator (mulberry32), so that a seed gives the same hand every time.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const rng = generator(opt.seed);
const between = (lo, hi) => lo + (hi - lo) * rng();
const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));
const smooth = (f) => f * f * (3 - 2 * f);
const paces = []; // every stretch a gesture was sent with

const browser = await launch();

// In the touch area (the middle half of the width, 5 % to 60 % of the height from the bottom).
const X = 150, Y = 600;

// Runs in the page before its scripts: the times of its last frames.
function frame_clock() {
  const times = [];
  window.__frames = times;
  const tick = (ts) => {
    times.push(ts);
    if (times.length > 31) times.shift();
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

async function session(label) {
  const context = await browser.newContext(phone);
  await context.addInitScript(frame_clock);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error(`${label}: page error: ${e.message}`));
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                             { timeout: 30000 });
  const cdp = await context.newCDPSession(page);
  const s = {
    page,
    state: async () => JSON.parse(await page.evaluate(() => Module.shapefall_state())),
    shown: (name) => page.evaluate((n) => Module.shapefall_locate(n) !== null, name),
    text: (p) => page.evaluate((n) => Module.shapefall_text(n), p),
    send: (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points }),
    close: () => context.close(),
  };
  s.until = async (check, ms = 10000) => {
    const end = Date.now() + ms;
    for (;;) {
      if (await check()) return true;
      if (Date.now() > end) return false;
      await sleep(25);
    }
  };
  s.tap = async (name) => {
    const at = await page.evaluate((n) => Module.shapefall_locate(n), name);
    if (!at) throw new Error(`${label}: no shown button ${name}`);
    await s.send('touchStart', [{ x: at.x, y: at.y }]);
    await sleep(60);
    await s.send('touchEnd', []);
    await sleep(60);
  };
  // The lesson's step on screen (its count, "3 / 6"), 0 when it is not up.
  s.step = async () => {
    if (!(await page.evaluate(() => Module.shapefall_shown('Tutorial')))) return 0;
    return Number((await s.text('Tutorial/Panel/Page_Count')).split(' ')[0]);
  };
  // The page's frame interval of the moment: the median of its last 30 frames (ms).
  s.frame_ms = () => page.evaluate(() => {
    const t = window.__frames;
    const d = t.slice(1).map((v, i) => v - t[i]).sort((a, b) => a - b);
    return d.length ? d[d.length >> 1] : 16.7;
  });
  // How much a gesture's times are stretched now.
  s.pace = async () => {
    if (!opt.pace) return 1;
    const k = Math.max(1, (await s.frame_ms()) / 16.7);
    paces.push(k);
    return k;
  };
  // A screenshot holds the page's frames up for a moment: the hand waits until they run again.
  s.shot = async (name) => {
    if (!opt.shots) return;
    await page.screenshot({ path: path.join(opt.shots, `${name}.png`) });
    await sleep(800);
  };
  await s.until(async () => (await s.state()).mode === 'Game_Menu', 20000);
  // A first visit renders the sounds a few milliseconds a frame: the hand is measured after.
  await s.until(() => page.evaluate(() => Module.shapefall_sounds_ready()), 60000);
  return s;
}

// The player's gestures, as the times of their events: each event is sent when its time comes, without
// waiting for the browser to take the one before (the protocol keeps their order), as a phone's touch
// screen sends them whatever the page is doing.
async function send_at(s, events) {
  const t0 = Date.now(), sent = [];
  for (const e of events) {
    await sleep(t0 + e.t - Date.now());
    sent.push(s.send(e.type, e.points));
  }
  await Promise.all(sent);
}
async function drag(s, x, y, dx) {
  const k = await s.pace();
  const ms = k * between(180, 320), rest = k * between(0, 60), wobble = between(-1.5, 1.5);
  const events = [{ t: 0, type: 'touchStart', points: [{ x, y }] }];
  for (let t = 0; t < ms;) {
    t = Math.min(t + k * (16 + between(-4, 4)), ms);
    const f = t / ms;
    events.push({ t, type: 'touchMove', points: [{ x: x + dx * smooth(f), y: y + wobble * f }] });
  }
  events.push({ t: ms + rest, type: 'touchEnd', points: [] });
  await send_at(s, events);
}
async function flick(s, x, y) {
  const k = await s.pace();
  const ms = k * between(50, 110), dy = between(150, 250);
  const events = [{ t: 0, type: 'touchStart', points: [{ x, y }] }];
  for (let t = 0; t < ms;) {
    t = Math.min(t + k * (16 + between(-4, 4)), ms);
    events.push({ t, type: 'touchMove', points: [{ x, y: y + dy * (t / ms) }] });
  }
  events.push({ t: ms, type: 'touchEnd', points: [] });
  await send_at(s, events);
}
async function tap(s, x, y) {
  const k = await s.pace();
  const held = k * between(40, 120);
  await send_at(s, [{ t: 0, type: 'touchStart', points: [{ x, y }] },
                    { t: held, type: 'touchMove', points: [{ x: x + between(-2, 2), y: y + between(-2, 2) }] },
                    { t: held, type: 'touchEnd', points: [] }]);
}

// Play as it stands once the player holds the piece: a result answered (Next, or Retry), the banner over.
async function ready(s) {
  for (let i = 0; i < 400; i++) {
    const st = await s.state();
    const banner = await s.page.evaluate(() => Module.shapefall_shown('Start'));
    if (st.state === 'Game_Playing_BlockSelect' && !banner) return st;
    if (await s.shown('Clear')) await s.tap('Clear');
    else if (await s.shown('Fail_Retry_Button')) await s.tap('Fail_Retry_Button');
    await sleep(50);
  }
  throw new Error('the game never handed the piece over');
}
// The piece brought to `pivot` with the arrow keys, and left there: a key let go late repeats, so the
// piece must stand still a moment before a gesture is measured from it.
async function place(s, pivot) {
  for (let i = 0; i < 20; i++) {
    const st = await ready(s);
    if (st.pivot !== pivot) {
      await s.page.keyboard.press(st.pivot < pivot ? 'ArrowRight' : 'ArrowLeft');
      continue;
    }
    await sleep(250);
    const still = await ready(s);
    if (still.pivot === pivot) return still;
  }
  return ready(s);
}

// COUNT two-column drags in play, right from pivot 1 and left from pivot 3 by turns: the piece as it
// comes steps from -1 to 4, so a column too far shows either way.
async function drags_in_play(s) {
  let exact = 0;
  const moved = [];
  for (let k = 0; k < opt.count; k++) {
    const right = k % 2 === 0;
    const before = await place(s, right ? 1 : 3);
    await drag(s, X, Y, right ? opt.reach : -opt.reach);
    await sleep(120);
    const after = await s.state();
    // A piece the timer dropped meanwhile is no drag's: that one is made again.
    if (JSON.stringify(after.piece) !== JSON.stringify(before.piece) || after.state !== 'Game_Playing_BlockSelect') {
      k--;
      continue;
    }
    const columns = (after.pivot - before.pivot) * (right ? 1 : -1);
    moved.push(columns);
    exact += columns === 2;
  }
  return { exact, moved };
}
async function flicks_in_play(s) {
  let dropped = 0;
  for (let k = 0; k < opt.count; k++) {
    const before = await place(s, Math.floor(between(-1, 5)));
    await flick(s, X, Y - 200);
    const left = await s.until(async () => (await s.state()).state !== 'Game_Playing_BlockSelect', 1500);
    // A piece the timer dropped is no flick's: that one is made again.
    if (!left && JSON.stringify((await s.state()).piece) !== JSON.stringify(before.piece)) k--;
    else dropped += left;
  }
  return dropped;
}
async function taps_in_play(s) {
  let turned = 0;
  for (let k = 0; k < opt.count; k++) {
    const before = await ready(s);
    await tap(s, X, Y);
    let after = before;
    await s.until(async () => JSON.stringify((after = await s.state()).piece) !== JSON.stringify(before.piece), 2000);
    // A piece the timer dropped meanwhile (the board changed) is no tap's: that one is made again.
    if (JSON.stringify(after.board) !== JSON.stringify(before.board)) k--;
    else turned += JSON.stringify(after.piece) !== JSON.stringify(before.piece);
  }
  return turned;
}
// The frames and the stretch of the gestures since the last call, for the figures.
function pace_note() {
  const p = paces.splice(0).sort((a, b) => a - b);
  if (!p.length) return 'no gesture';
  return `gestures stretched ${p[0].toFixed(2)} to ${p[p.length - 1].toFixed(2)} times, median ` +
    `${p[p.length >> 1].toFixed(2)} (page frames every ${(16.7 * p[p.length >> 1]).toFixed(1)} ms)`;
}
const spread = (moved) => [0, 1, 2, 3, 4].map((n) => `${n}: ${moved.filter((m) => m === n).length}`).join(', ');

console.log(load());
console.log(`player: two-column drags of ${opt.reach} CSS px, seed ${opt.seed}, ${opt.count} of each gesture`);

// ---- 1. the game's own step ------------------------------------------------------------------------
{
  const s = await session('default');
  await s.tap('Game_Start_Button');
  await s.until(() => s.shown('Skip'));
  await s.tap('Skip');
  await ready(s);
  const d = await drags_in_play(s);
  console.log(`figure: at the game's drag step (Normal): ${d.exact} of ${opt.count} two-column drags exact ` +
              `(columns moved ${spread(d.moved)}; ${pace_note()})`);
  await s.close();
}

// ---- 2. the lesson, and play at the step it offered -------------------------------------------------
{
  const s = await session('lesson');
  await s.tap('Game_Start_Button');
  await s.until(async () => (await s.step()) === 1);
  await sleep(600);
  await s.shot('lesson-1-drag');
  // The move step: two columns to the left onto the outline, then back; a drag that leaves the piece
  // beside its outline is mended by a drag of one column, as the line says.
  const asked = [], lines = [];
  let step = 'Normal', way = -1;
  for (let k = 0; k < 12 && (await s.step()) === 1; k++) {
    if (await s.shown('Offer/Yes')) {
      asked.push((await s.text('Offer/Text')).replace('\n', ' '));
      if (asked.length === 1) await s.shot('lesson-1-question');
      await s.tap(asked.length === 1 ? 'Offer/Yes' : 'Offer/No');
      step = await s.text('Settings_Page/Panel/Drag/Value');
      way = -1;
      continue;
    }
    const line = await s.text('Tutorial/Panel/Line');
    lines.push(line);
    if (line.startsWith('Now two columns back')) way = 1;
    const dx = line.startsWith('Too far') ? -way * opt.reach / 2
      : line.startsWith('Not far') ? way * opt.reach / 2 : way * opt.reach;
    await drag(s, X + 40, Y, dx);
    await sleep(250);
  }
  console.log(`figure: the lesson asked: ${asked.length ? asked.map((a) => `"${a}"`).join(', then ') : 'nothing'}; ` +
              `the drag step taken: ${step} (${pace_note()}; the lines before each drag: ${lines.join(' / ')})`);
  await s.shot('lesson-2-turn');
  await tap(s, X, Y);
  await s.until(async () => (await s.step()) === 3, 2000);
  await s.shot('lesson-3-drop');
  await flick(s, X, Y - 200);
  await sleep(900);
  await s.shot('lesson-4-chain');
  await s.until(async () => (await s.step()) === 5, 10000);
  await s.shot('lesson-5-aim');
  await s.tap('Monsters/Monster_0');
  await s.until(async () => (await s.step()) === 6, 5000);
  await sleep(1200);
  await s.shot('lesson-6-goal');
  await s.tap('Close');
  await ready(s);
  await s.shot('play-stage-1');
  pace_note();
  const d = await drags_in_play(s);
  console.log(`figure: at the step the lesson offered (${step}): ${d.exact} of ${opt.count} two-column drags exact ` +
              `(columns moved ${spread(d.moved)}; ${pace_note()})`);
  const flicks = await flicks_in_play(s), taps = await taps_in_play(s);
  console.log(`figure: at that step: ${flicks} of ${opt.count} flicks dropped the piece, ${taps} of ${opt.count} ` +
              `taps turned it (${pace_note()})`);
  await s.close();
}
console.log(load());
await browser.close();
