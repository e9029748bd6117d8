// The browser build at rest (its share of the "rest when nothing moves"), in Debian's headless
// Chromium on a phone's screen (bench/web/browser.mjs): a first game is started (Start, the lesson
// skipped, the stage's banner waited out), the option page opened as a player does (a tap on its
// control), and then the page's CPU over 10 s is read from Chromium's own metrics (Performance.getMetrics:
// TaskDuration, the main thread's busy time, and ScriptDuration, its JavaScript and wasm), with the CPU
// that the whole browser spent meanwhile (all its processes: the GPU process draws the frames the page
// submits); the same over 10 s of play just before, for scale. Several sites (a before and an after) take
// turns, run by run.
//
//   node bench/web/rest.mjs [--runs N] LABEL=http://127.0.0.1:PORT/ [LABEL=URL ...]
import { compositing, cpuSeconds, launch, load, phone } from './browser.mjs';

const args = process.argv.slice(2);
let runs = 2;
const sites = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i].includes('=')) {
    const at = args[i].indexOf('=');
    sites.push({ label: args[i].slice(0, at), url: args[i].slice(at + 1) });
  } else {
    console.error(`not understood: ${args[i]}`);
    process.exit(2);
  }
}
if (!sites.length) {
  console.error('usage: node bench/web/rest.mjs [--runs N] LABEL=URL ...');
  process.exit(2);
}
const browser = await launch();

const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
async function tap(page, name) {
  const at = await page.evaluate((n) => Module.shapefall_locate(n), name);
  if (!at) throw new Error(`no shown button ${name}`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y }] });
  await nextFrame(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await nextFrame(page);
  await cdp.detach();
}

// The main thread's busy seconds and its script's over `ms` (nothing of the page's own is asked for
// meanwhile: an animation frame of the measurement's would make the browser draw frames too).
async function over(page, cdp, ms) {
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return { task: m.TaskDuration, script: m.ScriptDuration };
  };
  const a = await metric(), cpu = cpuSeconds();
  await page.waitForTimeout(ms);
  const b = await metric();
  return { task: b.task - a.task, script: b.script - a.script, cpu: cpuSeconds() - cpu };
}

async function Measure(site) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error: ' + e.message));
  await page.goto(site.url + 'index.html?stage=36');
  await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                             { timeout: 30000 });
  await page.waitForFunction(() => Module.shapefall_sounds_ready(), null, { timeout: 120000 });
  await tap(page, 'Game_Start_Button');
  await page.waitForTimeout(500);
  if (await page.evaluate(() => Module.shapefall_shown('Tutorial'))) await tap(page, 'Skip');
  await page.waitForTimeout(3000); // the banner
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const play = await over(page, cdp, 10000);
  await tap(page, 'Option_Button');
  await page.waitForTimeout(1000);
  if (!(await page.evaluate(() => Module.shapefall_shown('Option_Page')))) throw new Error('the option page did not open');
  const rest = await over(page, cdp, 10000);
  await context.close();
  return { play, rest };
}

const results = Object.fromEntries(sites.map((s) => [s.label, []]));
for (let i = 0; i < runs; i++) {
  for (const site of i % 2 ? [...sites].reverse() : sites) {
    const { play, rest } = await Measure(site);
    results[site.label].push({ play, rest });
    const f = (x) => x.toFixed(2);
    console.log(`run ${i + 1}/${runs} ${site.label}: play: main thread ${f(play.task)} s busy (script ` +
                `${f(play.script)} s), browser CPU ${f(play.cpu)} s; paused on the option page: main thread ` +
                `${f(rest.task)} s busy (script ${f(rest.script)} s), browser CPU ${f(rest.cpu)} s`);
  }
}
await browser.close();
console.log(`${load()} at the end; compositing: ${compositing}`);
for (const site of sites) {
  const r = results[site.label];
  const mean = (k, p) => r.reduce((s, x) => s + x[k][p], 0) / r.length;
  console.log(`${site.label}: mean over ${runs} runs, 10 s each: play ${mean('play', 'task').toFixed(2)} s of main ` +
              `thread (browser CPU ${mean('play', 'cpu').toFixed(2)} s), at rest on the option page ` +
              `${mean('rest', 'task').toFixed(2)} s (browser CPU ${mean('rest', 'cpu').toFixed(2)} s)`);
}
