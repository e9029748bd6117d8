// The browser build's play frames, counted (make bench-web-frames): the game's bot playing a stage with
// three monsters in Debian's headless Chromium on a phone's screen (390 × 844 CSS pixels at 3 ×, touch),
// and for every animation frame of FRAMES frames of play what the page asked of WebGL and how long the
// game worked. Several sites may be given (label=URL), each played ROUNDS times, the sites taking turns in
// every round, so that a before and an after are measured side by side on the same machine at the same
// time.
//
//   node bench/web/frames.mjs [--rounds N] [--frames N] [--stage N] [--out OUT.json] [--shots DIR] \
//        LABEL=http://127.0.0.1:PORT/ [LABEL=URL ...]
//
// Counted per frame (a frame: every animation-frame callback that ran with the same timestamp), by
// wrapping the WebGL context's methods before the page's code runs:
//   draw calls        drawArrays, drawElements and their instanced and ranged forms
//   triangles         the triangles those calls submitted (from their count argument and mode)
//   texture uploads   texImage2D / texSubImage2D / compressed forms: calls and bytes of texels
//   buffer uploads    bufferData / bufferSubData: bytes (an allocation without data counts its size)
//   game work ms      the game's own measure of its last frame (Module.shapefall_frame_ms(): input, the
//                     engine's fixed steps, the draw list and the WebGL calls, the sound fed), read when
//                     the frame's callbacks are over, less the bot's part of it
//   bot ms            the bot's planning and moves in that frame (Module.shapefall_bot_ms()), which a
//                     player's frame does not have
//   callback ms       performance.now() around the page's animation-frame callbacks of the frame (the
//                     game's work and the bot's, and emscripten's main loop around them)
// The page's clock has a resolution of 0.1 ms (the browser coarsens it).
// Each is printed as the median, the 90th and 99th percentile and the maximum over all the rounds'
// frames, with the median per round beside it.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = { rounds: 3, frames: 300, stage: 40, warm: 60 };
const sites = [];
let outFile = null, shots = null;
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--rounds' || a === '--frames' || a === '--stage' || a === '--warm') opt[a.slice(2)] = Number(args[++i]);
  else if (a === '--out') outFile = args[++i];
  else if (a === '--shots') shots = args[++i];
  else if (a.includes('=')) {
    const at = a.indexOf('=');
    sites.push({ label: a.slice(0, at), url: a.slice(at + 1) });
  } else {
    console.error(`not understood: ${a}`);
    process.exit(2);
  }
}
if (!sites.length) {
  console.error('usage: node bench/web/frames.mjs [--rounds N] [--frames N] [--stage N] LABEL=URL ...');
  process.exit(2);
}
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// Runs in the page before any of its scripts.
function counters() {
  const c = { draws: 0, triangles: 0, texCalls: 0, texBytes: 0, bufCalls: 0, bufBytes: 0 };
  window.__glCount = c;
  const texelBytes = (format, type) => {
    // Enough for what a game uploads: 8-bit channels by format, packed 16-bit types as 2, floats as 4.
    const gl = WebGLRenderingContext;
    if (type === gl.UNSIGNED_SHORT_5_6_5 || type === gl.UNSIGNED_SHORT_4_4_4_4 || type === gl.UNSIGNED_SHORT_5_5_5_1)
      return 2;
    const channels = format === gl.RGBA ? 4 : format === gl.RGB ? 3 : format === gl.LUMINANCE_ALPHA ? 2 : 1;
    return channels * (type === gl.FLOAT ? 4 : 1);
  };
  const triangles = (mode, count) => {
    const gl = WebGLRenderingContext;
    if (mode === gl.TRIANGLES) return Math.floor(count / 3);
    if (mode === gl.TRIANGLE_STRIP || mode === gl.TRIANGLE_FAN) return Math.max(0, count - 2);
    return 0;
  };
  const byteLength = (d) => (d && typeof d.byteLength === 'number' ? d.byteLength : 0);
  for (const name of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const proto = window[name] && window[name].prototype;
    if (!proto) continue;
    const wrap = (method, count) => {
      const real = proto[method];
      if (typeof real !== 'function') return;
      proto[method] = function (...a) {
        count(a);
        return real.apply(this, a);
      };
    };
    wrap('drawArrays', (a) => { c.draws++; c.triangles += triangles(a[0], a[2]); });
    wrap('drawElements', (a) => { c.draws++; c.triangles += triangles(a[0], a[1]); });
    wrap('drawArraysInstanced', (a) => { c.draws++; c.triangles += triangles(a[0], a[2]) * a[3]; });
    wrap('drawElementsInstanced', (a) => { c.draws++; c.triangles += triangles(a[0], a[1]) * a[4]; });
    wrap('drawRangeElements', (a) => { c.draws++; c.triangles += triangles(a[0], a[3]); });
    wrap('texImage2D', (a) => {
      c.texCalls++;
      if (a.length >= 9) c.texBytes += a[3] * a[4] * texelBytes(a[6], a[7]);
      else { const s = a[5]; c.texBytes += (s.width || 0) * (s.height || 0) * texelBytes(a[3], a[4]); }
    });
    wrap('texSubImage2D', (a) => {
      c.texCalls++;
      if (a.length >= 9) c.texBytes += a[4] * a[5] * texelBytes(a[6], a[7]);
      else { const s = a[6]; c.texBytes += (s.width || 0) * (s.height || 0) * texelBytes(a[4], a[5]); }
    });
    wrap('compressedTexImage2D', (a) => { c.texCalls++; c.texBytes += byteLength(a[6]); });
    wrap('compressedTexSubImage2D', (a) => { c.texCalls++; c.texBytes += byteLength(a[7]); });
    wrap('bufferData', (a) => {
      c.bufCalls++;
      if (typeof a[1] === 'number') c.bufBytes += a[1];
      else if (a.length >= 5 && a[4]) c.bufBytes += a[4] * (a[1].BYTES_PER_ELEMENT || 1);
      else c.bufBytes += byteLength(a[1]) - (a[3] || 0) * ((a[1] && a[1].BYTES_PER_ELEMENT) || 1);
    });
    wrap('bufferSubData', (a) => {
      c.bufCalls++;
      if (a.length >= 5 && a[4]) c.bufBytes += a[4] * (a[2].BYTES_PER_ELEMENT || 1);
      else c.bufBytes += byteLength(a[2]) - (a[3] || 0) * ((a[2] && a[2].BYTES_PER_ELEMENT) || 1);
    });
  }
  // A frame is every animation-frame callback with the same timestamp; its record is closed when the
  // next frame's first callback runs (the game's measure of its frame is read then).
  const frames = [];
  window.__frames = frames;
  window.__recording = false;
  let current = null, startAt = null;
  const close = () => {
    if (!current) return;
    if (typeof Module !== 'undefined' && Module.shapefall_frame_ms) {
      current.frameMs = Module.shapefall_frame_ms();
      current.botMs = Module.shapefall_bot_ms ? Module.shapefall_bot_ms() : 0;
      current.gameMs = current.frameMs - current.botMs;
    }
    for (const k of Object.keys(startAt)) current[k] = c[k] - startAt[k];
    frames.push(current);
    current = null;
  };
  const realRaf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => realRaf((ts) => {
    if (!current || current.ts !== ts) {
      close();
      if (window.__recording) {
        current = { ts, callbackMs: 0 };
        startAt = { ...c };
      }
    }
    const t0 = performance.now();
    try {
      return callback(ts);
    } finally {
      if (current) current.callbackMs += performance.now() - t0;
    }
  });
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});

async function play(site, round) {
  const context = await browser.newContext(phone);
  await context.addInitScript(counters);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error(`${site.label}: page error: ${e.message}`));
  await page.goto(`${site.url}index.html?bot=1&stage=${opt.stage}`);
  const state = async () => JSON.parse(await page.evaluate(() => Module.shapefall_state()));
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.shapefall_state, null, { timeout: 60000 });
  // Into play: the bot starts the game from the lobby; the stage's banner and any hint come and go.
  const end = Date.now() + 60000;
  let s = null;
  for (;;) {
    s = await state().catch(() => null);
    if (s && s.mode === 'Game_Ingame' && s.state === 'Game_Playing_BlockSelect') break;
    if (Date.now() > end) throw new Error(`${site.label}: the bot did not start playing: ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
  const monsters = (s.monsters || []).length;
  // A first visit renders the sounds a few milliseconds a frame: the frames counted come after (a build
  // that cannot tell has rendered them before its first frame).
  await page.waitForFunction(() => !Module.shapefall_sounds_ready || Module.shapefall_sounds_ready(), null,
                             { timeout: 120000 });
  const atlas = () => page.evaluate(() => (Module.shapefall_atlas ? Module.shapefall_atlas() : null));
  await page.evaluate(() => { window.__frames.length = 0; window.__recording = true; });
  let atlasFrom = null;
  const want = opt.warm + opt.frames;
  const effects = [];
  for (const until = Date.now() + 600000; (await page.evaluate(() => window.__frames.length)) < want;) {
    if (Date.now() > until) throw new Error(`${site.label}: ${want} frames took over 10 minutes`);
    await page.waitForTimeout(500);
    if (!atlasFrom && (await page.evaluate(() => window.__frames.length)) >= opt.warm) atlasFrom = await atlas();
    const now = await state().catch(() => null);
    if (now && Array.isArray(now.effects)) effects.push(now.effects.length);
  }
  await page.evaluate(() => { window.__recording = false; });
  const atlasTo = await atlas();
  const frames = (await page.evaluate(() => window.__frames.slice())).slice(opt.warm, want);
  const last = await state();
  if (shots) {
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `${site.label}-round${round + 1}.png`) });
  }
  await context.close();
  return { frames, monsters, effects, stage: s.stage + 1, stageAtEnd: last.stage + 1, atlasFrom, atlasTo };
}

const fields = [
  ['draws', 'draw calls'],
  ['triangles', 'triangles'],
  ['texCalls', 'texture uploads (calls)'],
  ['texBytes', 'texture upload bytes'],
  ['bufBytes', 'buffer upload bytes'],
  ['gameMs', 'game work ms'],
  ['botMs', 'bot ms'],
  ['callbackMs', 'callback ms'],
];
const results = Object.fromEntries(sites.map((s) => [s.label, []]));
for (let round = 0; round < opt.rounds; round++) {
  // The sites take turns, the first one changing every round.
  const order = sites.map((_, i) => sites[(i + round) % sites.length]);
  for (const site of order) {
    const r = await play(site, round);
    results[site.label].push(r);
    const med = (k) => quantile(r.frames.map((f) => f[k]), 0.5);
    console.log(`round ${round + 1} ${site.label}: stage ${r.stage} (${r.monsters} monsters) to ${r.stageAtEnd}, ` +
                `${r.frames.length} frames, median ${med('draws')} draws, ${med('triangles')} triangles, ` +
                `${fmt(med('gameMs'))} ms of game work`);
  }
}
await browser.close();

function quantile(values, q) {
  const v = values.filter((x) => typeof x === 'number').sort((a, b) => a - b);
  if (!v.length) return NaN;
  return v[Math.min(v.length - 1, Math.floor(q * v.length))];
}
function fmt(x) {
  if (Number.isNaN(x)) return '-';
  return Number.isInteger(x) ? String(x) : x.toFixed(2);
}

console.log(`\nper frame of play (stage ${opt.stage}, the bot playing), ${opt.frames} frames × ${opt.rounds} rounds` +
            ` after ${opt.warm} frames of warm-up; load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
console.log(`${''.padEnd(26)}${''.padEnd(10)}${'median'.padStart(10)}${'p90'.padStart(10)}${'p99'.padStart(10)}` +
            `${'max'.padStart(11)}   medians by round`);
const summary = {};
for (const [key, name] of fields) {
  for (const site of sites) {
    const rounds = results[site.label];
    const all = rounds.flatMap((r) => r.frames.map((f) => f[key]));
    const row = { median: quantile(all, 0.5), p90: quantile(all, 0.9), p99: quantile(all, 0.99), max: quantile(all, 1) };
    (summary[site.label] ||= {})[key] = row;
    const byRound = rounds.map((r) => fmt(quantile(r.frames.map((f) => f[key]), 0.5))).join(' ');
    console.log(`${name.padEnd(26)}${site.label.padEnd(10)}${fmt(row.median).padStart(10)}${fmt(row.p90).padStart(10)}` +
                `${fmt(row.p99).padStart(10)}${fmt(row.max).padStart(11)}   ${byRound}`);
  }
}
for (const site of sites) {
  const e = results[site.label].flatMap((r) => r.effects);
  const intervals = results[site.label].flatMap((r) => r.frames.slice(1).map((f, i) => f.ts - r.frames[i].ts));
  const a = results[site.label].filter((r) => r.atlasFrom && r.atlasTo);
  if (a.length)
    console.log(`${site.label}: the atlas (${a[0].atlasTo.size} texels square) cleared ` +
                `${a.map((r) => r.atlasTo.clears - r.atlasFrom.clears).join(' ')} times in the rounds' counted frames ` +
                `(about), ${a.map((r) => r.atlasTo.baked).join(' ')} pieces baked at the end, taking ` +
                `${a.map((r) => (100 * r.atlasTo.baked_texels / (r.atlasTo.size * r.atlasTo.size)).toFixed(0) + ' %').join(' ')}`);
  console.log(`${site.label}: effects playing (sampled every 0.5 s) median ${fmt(quantile(e, 0.5))}, max ` +
              `${fmt(quantile(e, 1))}; time between frames median ${fmt(quantile(intervals, 0.5))} ms`);
}
if (outFile) fs.writeFileSync(outFile, JSON.stringify({ opt, sites, summary, results }, null, 1) + '\n');
