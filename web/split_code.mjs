// Cuts the game's code in two (web/make_site.py runs it): what the lobby runs before and just after its
// first frame stays in shapefall.wasm, which the page waits for; the rest (play, the rules, the games
// server's client, the tools the page's tests use) goes to shapefall.deferred.wasm, which the page fetches
// once the lobby is on the screen (web/index.html). On a slow phone's network the first frame then waits
// for about half the code.
//
//   node web/split_code.mjs SITE ORIGINAL.wasm
//
// SITE holds the page with the build's instrumented code (emcc -sSPLIT_MODULE: it counts the functions
// that run) as shapefall.wasm. The page is served from 127.0.0.1 (web/serve.py) and visited in headless
// Chromium on a phone's screen: a first visit, its lobby for a few seconds, then a reload (a returning
// player's start). The functions that ran in either are the lobby's; wasm-split (binaryen) cuts
// ORIGINAL.wasm, the same code uninstrumented, along them into SITE/shapefall.wasm and
// SITE/shapefall.deferred.wasm. Whatever the lobby did not run and is called before the rest has come
// is fetched at that moment (the page's loadSplitModule), so a profile that missed a function costs time,
// never a fault.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [site, original] = process.argv.slice(2);
if (!site || !original) {
  console.error('usage: node web/split_code.mjs SITE ORIGINAL.wasm');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'shapefall-split-'));
const Lobby_Ms = 3000; // the lobby's first seconds: its idle loops, the sounds arriving, the worker's start

const server = spawn('python3', [path.join(here, 'serve.py'), site],
                     { env: { ...process.env, QUIET: '1', PORT: '0', HOST: '127.0.0.1' } });
const address = await new Promise((resolve, reject) => {
  let said = '';
  server.stdout.on('data', (d) => {
    said += d;
    const m = / on (http:\S+)/.exec(said);
    if (m) resolve(m[1]);
  });
  server.on('exit', () => reject(new Error('the server did not start: ' + said)));
});

// The counts the instrumented code keeps, as wasm-split reads them.
async function profileOf(page) {
  await page.waitForFunction(() => performance.getEntriesByName('shapefall-first-frame').length > 0, null,
                             { timeout: 60000 });
  await page.waitForTimeout(Lobby_Ms);
  return Buffer.from(await page.evaluate(() => {
    const write = Module.asm.__write_profile;
    const size = write(0, 0);
    const at = Module._malloc(size);
    write(at, size);
    return Array.from(HEAPU8.subarray(at, at + size));
  }));
}

let browser = null;
try {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'] });
  const context = await browser.newContext(
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address + 'index.html');
  const first = path.join(work, 'first.prof'), again = path.join(work, 'again.prof');
  fs.writeFileSync(first, await profileOf(page));
  await page.reload();
  fs.writeFileSync(again, await profileOf(page));
  if (errors.length) throw new Error('the page failed: ' + errors.join('; '));
  const merged = path.join(work, 'lobby.prof');
  execFileSync('wasm-split', ['--merge-profiles', first, again, '-o', merged]);
  const features = ['--enable-mutable-globals', '--enable-exception-handling', '--enable-bulk-memory',
                    '--enable-sign-ext'];
  execFileSync('wasm-split', [...features, '--export-prefix=%', '--profile=' + merged, original,
                              '-o1', path.join(work, 'shapefall.wasm'), '-o2', path.join(work, 'deferred.wasm')]);
  fs.copyFileSync(path.join(work, 'shapefall.wasm'), path.join(site, 'shapefall.wasm'));
  fs.copyFileSync(path.join(work, 'deferred.wasm'), path.join(site, 'shapefall.deferred.wasm'));
  const size = (f) => fs.statSync(path.join(site, f)).size;
  console.log(`split_code: shapefall.wasm ${size('shapefall.wasm')} bytes before the first frame, ` +
              `shapefall.deferred.wasm ${size('shapefall.deferred.wasm')} after it`);
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
