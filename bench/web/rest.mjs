// The browser build at rest (its share of the "rest when nothing moves"), in Debian's headless
// Chromium on a phone's screen: a first game is started (Start, the lesson skipped, the stage's banner
// waited out), the option page opened as a player does (a tap on its control), and then the page's CPU
// over 10 s is read from Chromium's own metrics (Performance.getMetrics: TaskDuration, the main thread's
// busy time, and ScriptDuration, its JavaScript and wasm); the same over 10 s of play just before, for
// scale.
//
//   node bench/web/rest.mjs http://127.0.0.1:PORT/ [RUNS]
import { chromium } from 'playwright-core';

const base = process.argv[2];
const runs = Number(process.argv[3] || 2);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});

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
  const a = await metric();
  await page.waitForTimeout(ms);
  const b = await metric();
  return { task: b.task - a.task, script: b.script - a.script };
}

const results = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error: ' + e.message));
  await page.goto(base + 'index.html?stage=36');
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
  results.push({ play, rest });
  const f = (x) => x.toFixed(2);
  console.log(`run ${i + 1}/${runs}: play: main thread ${f(play.task)} s busy (script ${f(play.script)} s); ` +
              `paused on the option page: ${f(rest.task)} s busy (script ${f(rest.script)} s)`);
  await context.close();
}
await browser.close();
const mean = (k, p) => results.reduce((s, r) => s + r[k][p], 0) / results.length;
console.log(`mean over ${runs} runs, 10 s each: play ${mean('play', 'task').toFixed(2)} s of main thread, ` +
            `at rest on the option page ${mean('rest', 'task').toFixed(2)} s ` +
            `(${(mean('rest', 'task') / mean('play', 'task')).toFixed(2)} x play)`);
