// The browser build's heap over a long session of the bot's play (?bot=1), in Debian's headless Chromium
// on a phone's screen: does anything grow without bound?
//
//   node bench/web/heap.mjs http://127.0.0.1:PORT/ [MINUTES] [OUT.json]
//
// Every 20 s: the bytes the game has allocated (mallinfo's in-use bytes, Module.shapefall_heap_bytes()),
// the wasm memory reserved, the stage the bot is on and the frames drawn. Printed as a table, with the
// growth per minute over the first and the second half of the session (a leak grows in both; a cache
// that fills up grows in the first only).
import { chromium } from 'playwright-core';
import fs from 'node:fs';

const base = process.argv[2];
const minutes = Number(process.argv[3] || 10);
const outFile = process.argv[4];
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});
const context = await browser.newContext(phone);
const page = await context.newPage();
page.on('pageerror', (e) => console.error('page error: ' + e.message));
await page.goto(base + 'index.html?bot=1');
await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                           { timeout: 30000 });
await page.evaluate(() => {
  window.frames_drawn = 0;
  const count = () => { window.frames_drawn++; requestAnimationFrame(count); };
  requestAnimationFrame(count);
});
const sample = () => page.evaluate(() => {
  const s = JSON.parse(Module.shapefall_state());
  return { at: performance.now() / 1000, heap: Module.shapefall_heap_bytes(), reserved: Module.HEAP8.length,
           stage: s.stage + 1, mode: s.mode, frames: window.frames_drawn };
});
const samples = [];
const started = Date.now();
console.log('   s   in use (KiB)   reserved (KiB)   stage   frames');
while (Date.now() - started < minutes * 60000) {
  const s = await sample();
  samples.push(s);
  console.log(`${((Date.now() - started) / 1000).toFixed(0).padStart(4)}   ${(s.heap / 1024).toFixed(0).padStart(12)}   ` +
              `${(s.reserved / 1024).toFixed(0).padStart(14)}   ${String(s.stage).padStart(5)}   ${String(s.frames).padStart(6)}`);
  await page.waitForTimeout(20000);
}
samples.push(await sample());
await browser.close();

const perMinute = (a, b) => ((b.heap - a.heap) / 1024) / ((b.at - a.at) / 60);
const mid = samples[Math.floor(samples.length / 2)];
console.log(`growth: ${perMinute(samples[0], mid).toFixed(1)} KiB a minute in the first half, ` +
            `${perMinute(mid, samples[samples.length - 1]).toFixed(1)} KiB a minute in the second ` +
            `(${minutes} min, stage ${samples[0].stage} to ${samples[samples.length - 1].stage})`);
if (outFile) fs.writeFileSync(outFile, JSON.stringify(samples, null, 1) + '\n');
