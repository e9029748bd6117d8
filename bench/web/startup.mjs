// The browser build's start-up, measured (make bench-web): navigation to the lobby's first drawn frame in
// Debian's headless Chromium on a phone's screen, RUNS times in a fresh browser profile each (no HTTP
// cache, no service worker, no IndexedDB: a first visit), and each followed by a reload once the service
// worker has taken the page (the returning player: page, code and data from the worker's cache, the saves
// and the rendered sounds from IndexedDB). The game's first frame is the whole lobby: the first useful one.
//
//   node bench/web/startup.mjs http://127.0.0.1:PORT/ [RUNS] [OUT.json]
//   PROFILES=loopback,9mbps,mobile (the default): each profile's runs in turn, through Chromium's own
//   network emulation and CPU throttling (the DevTools protocol):
//     loopback   the network as it is (127.0.0.1), the CPU as it is
//     9mbps      9 Mbit/s down, 2 Mbit/s up, 40 ms round trip, the CPU as it is
//     mobile     1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip, the CPU 4 times slower (the usual
//                slow phone on a mobile network)
//
// Every figure is milliseconds from the start of the navigation, read from the page's performance marks:
//   page           the page's HTML received; FILE asked / received: the request and the last byte of each
//   wasm-fetched   the code downloaded (index.html fetches it; on a reload it comes from the worker)
//   wasm-compiled  the code compiled and instantiated
//   loaded         the data package is in the file system too: the runtime calls main()
//   main           main() begins; engine: the engine and the WebGL backend made
//   storage        the save directory loaded from IndexedDB
//   game           the game built (tables, fonts, sounds, the scene)
//   first-frame    the lobby's first frame submitted to WebGL: the figure the targets are about
// and, on the first visit, the lobby's frames in the 10 s after its first (the 95th percentile and the
// worst time between two animation frames, and how many took over 33 ms and over 50 ms; the sounds are
// made meanwhile on a first visit), with the bytes a first visit transfers.
// Printed as the median and the worst of the runs.
import { chromium } from 'playwright-core';
import fs from 'node:fs';

const base = process.argv[2];
const runs = Number(process.argv[3] || 7);
const outFile = process.argv[4];
const Profiles = {
  loopback: null,
  '9mbps': { down: 9e6, up: 2e6, rtt: 40, cpu: 1 },
  mobile: { down: 1.6e6, up: 750e3, rtt: 150, cpu: 4 },
};
const profiles = (process.env.PROFILES || 'loopback,9mbps,mobile').split(',').filter((p) => p);
for (const p of profiles) if (!(p in Profiles)) throw new Error('no such profile: ' + p);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const steps = ['wasm-fetched', 'wasm-compiled', 'loaded', 'main', 'engine', 'storage', 'game', 'first-frame'];

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});

async function marks(page) {
  await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                             { timeout: 30000 });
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

async function Measure(profile) {
  const first = [], cached = [];
  let transferred = 0;
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext(phone);
    let bytes = 0;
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
    await page.goto(base + 'index.html');
    first.push(await marks(page));
    // The lobby's frames in the 10 s after the first: the sounds are made meanwhile on a first visit.
    Object.assign(first[first.length - 1], await page.evaluate(() => new Promise((done) => {
      const gaps = [];
      let last = performance.now();
      const until = last + 10000;
      const tick = (now) => {
        gaps.push(now - last);
        last = now;
        if (now < until) requestAnimationFrame(tick);
        else {
          gaps.sort((a, b) => a - b);
          done({ 'frame p95': gaps[Math.floor(gaps.length * 0.95)], 'frame worst': gaps[gaps.length - 1],
                 'frames over 33 ms': gaps.filter((g) => g > 33).length,
                 'frames over 50 ms': gaps.filter((g) => g > 50).length });
        }
      };
      requestAnimationFrame(tick);
    })));
    // The worker installs after the first frame; the reload is the first load it serves.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null,
                               { timeout: 30000 });
    await page.waitForTimeout(500); // the sound cache and the saves reach IndexedDB
    transferred = Math.max(transferred, bytes);
    await page.reload();
    cached.push(await marks(page));
    await context.close();
    const f = first[first.length - 1]['first-frame'], c = cached[cached.length - 1]['first-frame'];
    console.log(`${profile} run ${i + 1}/${runs}: first visit ${f.toFixed(0)} ms, cached reload ${c.toFixed(0)} ms`);
  }
  return { first, cached, transferred };
}

const results = {};
for (const profile of profiles) results[profile] = await Measure(profile);
await browser.close();

function summary(list, step) {
  const v = list.map((m) => m[step]).filter((x) => x !== null).sort((a, b) => a - b);
  if (!v.length) return '      -        -';
  const median = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  return `${median.toFixed(0).padStart(7)}  ${v[v.length - 1].toFixed(0).padStart(7)}`;
}
console.log(`load average at the end: ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
for (const profile of profiles) {
  const { first, cached, transferred } = results[profile];
  const shape = Profiles[profile];
  const said = shape ? `${shape.down / 1e6} Mbit/s, ${shape.rtt} ms round trip, CPU ${shape.cpu}x slower`
                     : 'loopback, the CPU as it is';
  console.log(`\n== ${profile} (${said})`);
  console.log(`ms from navigation, over ${runs} runs   first visit       cached reload`);
  console.log(`${''.padEnd(32)}median    worst   median    worst`);
  const files = [];
  for (const f of ['shapefall.js', 'shapefall.wasm', 'shapefall.data']) files.push(f + ' asked', f + ' received');
  for (const step of ['page', ...files, ...steps])
    console.log(`  ${step.padEnd(30)}${summary(first, step)}  ${summary(cached, step)}`);
  console.log('the lobby\'s frames in the 10 s after the first, first visit (ms between animation frames)');
  for (const step of ['frame p95', 'frame worst', 'frames over 33 ms', 'frames over 50 ms'])
    console.log(`  ${step.padEnd(30)}${summary(first, step)}`);
  console.log(`a first visit transfers ${transferred} bytes (as sent: compressed, headers included; the page ` +
              `and the worker's own downloads)`);
}
if (outFile) fs.writeFileSync(outFile, JSON.stringify({ runs, profiles: results }, null, 1) + '\n');
