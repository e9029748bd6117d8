// The browser build's start-up, measured (make bench-web): navigation to the lobby's first drawn frame in
// Debian's headless Chromium on a phone's screen (bench/web/browser.mjs), RUNS times in a fresh browser
// profile each (no HTTP cache, no service worker, no IndexedDB: a first visit), and each followed by a
// reload once the service worker has taken the page (the returning player: page, code and data from the
// worker's cache, the saves from IndexedDB). The game's first frame is the whole lobby: the first useful one.
//
//   node bench/web/startup.mjs [--runs N] [--out OUT.json] LABEL=http://127.0.0.1:PORT/ [LABEL=URL ...]
//
// Several sites (a before and an after) are measured by turns, run by run, so that they share the
// machine's load. PROFILES=loopback,9mbps,mobile (the default) chooses the networks, through Chromium's own
// network emulation and CPU throttling (the DevTools protocol):
//     loopback   the network as it is (127.0.0.1), the CPU as it is
//     9mbps      9 Mbit/s down, 2 Mbit/s up, 40 ms round trip, the CPU as it is
//     mobile     1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip, the CPU 4 times slower (the usual
//                slow phone on a mobile network)
//
// Every figure is milliseconds from the start of the navigation, read from the page's performance marks:
//   page           the page's HTML received; FILE asked / received: the request and the last byte of each
//   wasm-compiled  the code compiled and instantiated
//   loaded         the data package is in the file system too: the runtime calls main()
//   main           main() begins; engine: the engine and the WebGL backend made
//   storage        the save directory loaded from IndexedDB
//   game           the game built (tables, fonts, the scene)
//   first-frame    the lobby's first frame submitted to WebGL: the figure the targets are about
// and, on the first visit:
//   bytes before the first frame   what the page, its code and its data cost on the network before
//                                  first-frame (as sent: compressed, headers included), and all that a
//                                  first visit has fetched 10 s after it (the sound worker's code and the
//                                  service worker's copies too)
//   sounds ready   every sound loaded (made by the sound worker on a first visit)
//   rest-joined    the rest of the code joined (web/split_code.mjs): on a reload before main, on a first
//                  visit after its first frame ("rest of the code joined")
//   the lobby's frames in the 10 s after the first: the times between the browser's animation frames
//   (its 95th percentile, the worst, how many took over 33 ms and over 50 ms), while the sounds load
//   and the service worker installs. An animation frame comes every 16.7 ms on this display; one that
//   misses a single refresh is 33.3 ms, "over 33 ms".
// Printed as the median and the worst of the runs, site by site.
import fs from 'node:fs';
import { compositing, launch, load, phone } from './browser.mjs';

const args = process.argv.slice(2);
let runs = 7, outFile = null;
const sites = [];
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--runs') runs = Number(args[++i]);
  else if (a === '--out') outFile = args[++i];
  else if (a.includes('=')) sites.push({ label: a.slice(0, a.indexOf('=')), url: a.slice(a.indexOf('=') + 1) });
  else {
    console.error(`not understood: ${a}`);
    process.exit(2);
  }
}
if (!sites.length) {
  console.error('usage: node bench/web/startup.mjs [--runs N] [--out OUT.json] LABEL=URL ...');
  process.exit(2);
}
const Profiles = {
  loopback: null,
  '9mbps': { down: 9e6, up: 2e6, rtt: 40, cpu: 1 },
  mobile: { down: 1.6e6, up: 750e3, rtt: 150, cpu: 4 },
};
const profiles = (process.env.PROFILES || 'loopback,9mbps,mobile').split(',').filter((p) => p);
for (const p of profiles) if (!(p in Profiles)) throw new Error('no such profile: ' + p);
const steps = ['wasm-compiled', 'rest-joined', 'loaded', 'main', 'engine', 'storage', 'game', 'first-frame'];

const browser = await launch();

async function marks(page) {
  await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                             { timeout: 60000 });
  return page.evaluate((names) => {
    const at = {};
    for (const n of names) {
      const e = performance.getEntriesByName('shapefall-' + n)[0];
      at[n] = e ? e.startTime : null;
    }
    const nav = performance.getEntriesByType('navigation')[0];
    at['page'] = nav ? nav.responseEnd : null;
    for (const r of performance.getEntriesByType('resource')) {
      const m = /\/(shapefall\.(js|wasm|data))$/.exec(r.name);
      if (m && !((m[1] + ' asked') in at)) {
        at[m[1] + ' asked'] = r.startTime;
        at[m[1] + ' received'] = r.responseEnd;
      }
    }
    return at;
  }, steps);
}

// The lobby's frames for 10 s after the first, then what the page has fetched: before its first frame and
// in all.
function frames() {
  return new Promise((done) => {
    const gaps = [];
    let last = performance.now(), sounds = null;
    const until = last + 10000;
    const tick = (now) => {
      gaps.push(now - last);
      last = now;
      // The page's mark; a page of an older build without it is asked (a build whose code is split would
      // fetch the rest of its code to answer, before it has come).
      const mark = performance.getEntriesByName('shapefall-sounds-ready')[0];
      if (mark) sounds = mark.startTime;
      else if (sounds === null && !Module.loadSplitModule && Module.shapefall_sounds_ready()) sounds = now;
      if (now < until) {
        requestAnimationFrame(tick);
        return;
      }
      const first = performance.getEntriesByName('shapefall-first-frame')[0].startTime;
      const at = (name) => (performance.getEntriesByName(name)[0] || { startTime: null }).startTime;
      const entries = [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')];
      const bytes = (list) => list.reduce((s, e) => s + (e.transferSize || 0), 0);
      const sorted = [...gaps].sort((a, b) => a - b);
      done({ 'frame p95': sorted[Math.floor(sorted.length * 0.95)], 'frame worst': sorted[sorted.length - 1],
             'frames over 33 ms': gaps.filter((g) => g > 33).length,
             'frames over 50 ms': gaps.filter((g) => g > 50).length,
             'bytes before the first frame': bytes(entries.filter((e) => e.responseEnd <= first)),
             'sounds ready': sounds, 'rest of the code joined': at('shapefall-rest-joined'), gaps });
    };
    requestAnimationFrame(tick);
  });
}

async function Visit(site, profile) {
  const context = await browser.newContext(phone);
  let bytes = 0; // everything the visit fetched: the page's, its workers' (as sent, headers included)
  context.on('requestfinished', async (request) => {
    try {
      const sizes = await request.sizes();
      bytes += sizes.responseBodySize + sizes.responseHeadersSize;
    } catch (e) {}
  });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error: ' + e.message));
  const shape = Profiles[profile];
  if (shape) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: shape.rtt, downloadThroughput: shape.down / 8, uploadThroughput: shape.up / 8 });
    if (shape.cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: shape.cpu });
  }
  await page.goto(site.url + 'index.html');
  const first = await marks(page);
  Object.assign(first, await page.evaluate(frames));
  first['bytes in 10 s'] = bytes;
  // The worker installs after the first frame; the reload is the first load it serves.
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null,
                             { timeout: 30000 });
  await page.waitForTimeout(500); // the saves reach IndexedDB
  await page.reload();
  const cached = await marks(page);
  await context.close();
  return { first, cached };
}

const results = {};
for (const profile of profiles) {
  results[profile] = Object.fromEntries(sites.map((s) => [s.label, { first: [], cached: [] }]));
  for (let i = 0; i < runs; i++) {
    const order = i % 2 ? [...sites].reverse() : sites; // neither site always goes first
    for (const site of order) {
      const { first, cached } = await Visit(site, profile);
      results[profile][site.label].first.push(first);
      results[profile][site.label].cached.push(cached);
      console.log(`${profile} run ${i + 1}/${runs} ${site.label}: first visit ${first['first-frame'].toFixed(0)} ms, ` +
                  `cached reload ${cached['first-frame'].toFixed(0)} ms, ${first['frames over 33 ms']} frames ` +
                  `over 33 ms`);
    }
  }
}
await browser.close();

function summary(list, step, digits = 0) {
  const v = list.map((m) => m[step]).filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
  if (!v.length) return '      -        -';
  const median = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  return `${median.toFixed(digits).padStart(7)}  ${v[v.length - 1].toFixed(digits).padStart(7)}`;
}
console.log(`${load()} at the end; compositing: ${compositing}`);
for (const profile of profiles) {
  const shape = Profiles[profile];
  const said = shape ? `${shape.down / 1e6} Mbit/s, ${shape.rtt} ms round trip, CPU ${shape.cpu}x slower`
                     : 'loopback, the CPU as it is';
  for (const site of sites) {
    const { first, cached } = results[profile][site.label];
    console.log(`\n== ${profile} (${said}): ${site.label}`);
    console.log(`ms from navigation, over ${runs} runs   first visit       cached reload`);
    console.log(`${''.padEnd(32)}median    worst   median    worst`);
    const files = [];
    for (const f of ['shapefall.js', 'shapefall.wasm', 'shapefall.data']) files.push(f + ' asked', f + ' received');
    for (const step of ['page', ...files, ...steps])
      console.log(`  ${step.padEnd(30)}${summary(first, step)}  ${summary(cached, step)}`);
    console.log('first visit: the lobby\'s frames in the 10 s after the first (ms between animation frames), bytes');
    for (const step of ['rest of the code joined', 'sounds ready', 'frame p95', 'frame worst', 'frames over 33 ms', 'frames over 50 ms',
                        'bytes before the first frame', 'bytes in 10 s'])
      console.log(`  ${step.padEnd(30)}${summary(first, step)}`);
  }
}
if (outFile) fs.writeFileSync(outFile, JSON.stringify({ runs, compositing, profiles: results }, null, 1) + '\n');
