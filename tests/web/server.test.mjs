// The browser build served by shapefall-server, in headless Chromium on a phone's screen, against the
// desktop game's own client (the bot as a client): both players on one board.
//
//   node tests/web/server.test.mjs SERVER_BINARY SITE_DIR NATIVE_BINARY OUTPUT_DIR
//
// The server starts on a free port of the loopback with an SQLite file in OUTPUT_DIR and serves the site;
// the page's first visit comes from the site's compressed copies (their bytes are what travels: gzip,
// or brotli for the requests where Chromium asks for it).
// The phone plays with the page's own bot (?bot=1) until it has won two stages, its stages sent by the
// page's fetch(); the desktop's bot plays a run of four stages against the same server. The phone's
// Ranking then shows both, its own row marked; the server is stopped and started again (same port, same
// database) and the ranks hold; offline (the service worker's copy of the page, the server out of reach)
// the Ranking shows the last copy and says so. Screenshots of each go to OUTPUT_DIR.
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [serverBinary, site, native, out] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });
const db = path.join(out, 'server.db');
const assets = path.resolve('assets');
let failures = 0;
const fail = (what) => { failures++; console.error(`FAIL: ${what}`); };
const ok = (what) => console.log(`ok: ${what}`);

// The server, started on `port` (0: any free one); resolves with its process and its port.
function startServer(port) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverBinary, ['--listen', `127.0.0.1:${port}`, '--db', `sqlite:${db}`, '--site', site,
                                       '--assets', assets, '--threads', '2', '--checkers', '1', '--quiet'],
                        { stdio: ['ignore', 'ignore', 'pipe'] });
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + text)), 20000);
    child.stderr.on('data', (d) => {
      text += d;
      const m = /listening on http:\/\/[^:]+:(\d+)\//.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.on('error', reject);
  });
}
const stopServer = (s) => new Promise((resolve) => { s.child.on('exit', resolve); s.child.kill('SIGTERM'); });

let server = await startServer(0);
const url = `http://127.0.0.1:${server.port}`;
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox', '--disable-gpu',
         '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const context = await browser.newContext(phone);
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));

const state = () => page.evaluate(() => JSON.parse(Module.shapefall_state()));
const label = (name) => page.evaluate((n) => Module.shapefall_text(n), name);
async function until(check, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check().catch(() => false);
    if (v) return true;
    if (Date.now() > end) return false;
    await page.waitForTimeout(100);
  }
}
async function tap(name) {
  const at = await page.evaluate((n) => Module.shapefall_locate(n), name);
  if (!at) throw new Error(`no shown button ${name}`);
  await page.touchscreen.tap(at.x, at.y);
}
// The Ranking's rows as "rank name stage", its status line, and what it says of the player's own place.
async function ranking() {
  const rows = [];
  for (let i = 0; i < 10; ++i) {
    if (!(await page.evaluate((n) => Module.shapefall_shown(n), `Top_${i}`))) break;
    rows.push(`${await label(`Top_${i}/Rank`)} ${await label(`Top_${i}/Name`)} ${await label(`Top_${i}/Stage`)}`);
  }
  return { rows, status: await label('Ranking_Status'), mine: await label('Around_Caption') };
}
// The status is read only once the Ranking is on the screen: its line keeps the last opening's words
// while it is closed, and a tap that lands while a page above the lobby is still closing opens nothing.
const rankingShown = () => page.evaluate(() => !!Module.shapefall_locate('Server_Leaderboard/Close'));
async function openRanking(lookFor) {
  await until(async () => (await state()).mode === 'Game_Menu' && (await page.evaluate(() => Module.shapefall_locate('Leaderboard'))) !== null, 20000);
  await tap('Leaderboard');
  if (!(await until(rankingShown, 10000))) fail('a tap on Ranking opens it');
  await until(async () => lookFor((await ranking()).status), 15000);
  return ranking();
}

// ---- The page loads from the site's compressed copies ------------------------------------------------
// Its first visit, file by file: the copy of the best encoding the request asked for, sent as it is (its
// bytes are what travels), with the file's own size beside it. Chromium asks for brotli on a page of
// 127.0.0.1; a phone on a plain http address of the network gets gzip, which a page asking for gzip alone
// stands for.
async function checkLoad(p, target, what) {
  const answers = new Map(); // path -> the first answer's headers and whether its request took brotli
  p.on('response', async (r) => {
    const at = new URL(r.url()).pathname;
    if (answers.has(at)) return;
    answers.set(at, null);
    const accepted = (await r.request().allHeaders())['accept-encoding'] || '';
    answers.set(at, { headers: r.headers(), br: /(^|,)\s*br\s*(,|$)/.test(accepted) });
  });
  await p.goto(target);
  await p.waitForFunction(() => typeof Module !== 'undefined' && Module.shapefall_state, null, { timeout: 60000 });
  const loaded = await p.evaluate(() => [performance.getEntriesByType('navigation')[0],
    ...performance.getEntriesByType('resource')].map((e) => ({ path: new URL(e.name).pathname, transfer: e.transferSize,
    encoded: e.encodedBodySize, decoded: e.decodedBodySize })));
  let transfer = 0, decoded = 0;
  for (const e of loaded) { transfer += e.transfer; decoded += e.decoded; }
  for (const file of ['/', '/shapefall.js', '/shapefall.wasm', '/shapefall.data']) {
    const a = answers.get(file);
    const h = a ? a.headers : {};
    const sizes = loaded.filter((e) => e.path === file && e.encoded > 0)[0];
    const name = path.join(site, file === '/' ? 'index.html' : file);
    const encoding = a && a.br ? 'br' : 'gzip';
    const own = fs.statSync(name).size, copy = fs.statSync(name + (encoding === 'br' ? '.br' : '.gz')).size;
    if (h['content-encoding'] !== encoding || h['vary'] !== 'Accept-Encoding' || h['x-decoded-length'] !== String(own) ||
        !sizes || sizes.encoded !== copy || sizes.decoded !== own)
      fail(`${what}: ${file} from its ${encoding} copy: ${JSON.stringify(h)} ${JSON.stringify(sizes)}`);
    else ok(`${what}: ${file}: ${copy} bytes of ${encoding} for ${own}`);
  }
  ok(`${what}: the first visit took ${transfer} bytes for ${decoded} decoded (${loaded.length} files)`);
}
{
  const gzipOnly = await browser.newContext({ ...phone, extraHTTPHeaders: { 'Accept-Encoding': 'gzip, deflate' } });
  await checkLoad(await gzipOnly.newPage(), `${url}/`, 'gzip alone');
  await gzipOnly.close();
}
await checkLoad(page, `${url}/?bot=1`, 'as Chromium asks');

// ---- The phone plays two stages ------------------------------------------------------------------
if (!(await until(async () => (await state()).record?.Level_Max >= 2, 240000))) fail('the phone won two stages');
else ok('the phone\'s bot won two stages in the page');
// Its reports go out as the stages end; a moment for the last one.
await page.waitForTimeout(3000);

// ---- The desktop plays four --------------------------------------------------------------------------
const desktop = execFileSync(native, ['bot', '--server', url, '--name', 'Desktop', '--stages', '1-4', '--seed', '2'],
                             { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
if (!/reached stage 4, 4 won, 0 lost, 4 accepted, 0 refused/.test(desktop)) fail('the desktop run: ' + desktop);
else ok('the desktop\'s run of four stages was accepted stage by stage');

// ---- The phone's Ranking: both players, its own row marked -----------------------------------------------
await page.goto(`${url}/`);
let seen = await openRanking((s) => s === 'Online');
await page.screenshot({ path: path.join(out, 'server-ranking-online.png') });
const expected = (r) => r.rows.length === 2 && /^1\. Desktop 4$/.test(r.rows[0]) &&
  /^2\. Player \d{4} \d+$/.test(r.rows[1]) && r.mine === 'You: rank 2';
if (seen.status !== 'Online' || !expected(seen)) fail('the ranking online: ' + JSON.stringify(seen));
else ok('the phone\'s Ranking shows the desktop first and itself second: ' + seen.rows.join(', ') + '; ' + seen.mine);

// ---- A restart of the server: the ranks hold -------------------------------------------------------
await stopServer(server);
server = await startServer(server.port);
await page.reload();
const after = await openRanking((s) => s === 'Online');
if (JSON.stringify(after.rows) !== JSON.stringify(seen.rows) || after.mine !== seen.mine)
  fail('the ranks after a restart: ' + JSON.stringify(after));
else ok('after the server restarted the ranks hold');

// ---- The name changed on the settings page -------------------------------------------------------------
// The tap on Change focuses the page's hidden field (which raises a phone's keyboard; none shows headless),
// holding the name as it is; what is typed there shows in the game's field, Enter keeps it, and the
// server has it.
{
  const nameShown = () => label('Settings_Page/Panel/Account_Name/Value');
  const fieldFocus = () => page.evaluate(() => {
    const f = document.activeElement;
    return f && f.id === 'text-field' ? f.value : null;
  });
  await tap('Server_Leaderboard/Close');
  await until(async () => (await state()).mode === 'Game_Menu', 10000);
  await tap('Game_Option_Button');
  await until(() => page.evaluate(() => !!Module.shapefall_locate('Option_Page/Settings')), 10000);
  await tap('Option_Page/Settings');
  await until(() => page.evaluate(() => !!Module.shapefall_locate('Account_Name/Change')), 10000);
  const before = await nameShown();
  await tap('Account_Name/Change');
  await until(async () => (await fieldFocus()) !== null, 5000);
  const focused = await fieldFocus();
  if (focused !== before || !/^Player \d{4}$/.test(before)) fail(`the tap on Change focuses the field with the name: "${focused}" for "${before}"`);
  else ok(`the tap on Change focuses the page's field, holding "${focused}"`);
  for (let i = 0; i < before.length; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type('Web Pat');
  await until(async () => (await nameShown()) === 'Web Pat_', 5000);
  await page.screenshot({ path: path.join(out, 'server-name-typing.png') });
  if ((await nameShown()) !== 'Web Pat_') fail('the typed name shows in the game: ' + (await nameShown()));
  else ok('what is typed in the field shows in the game as it is typed');
  await page.keyboard.press('Enter');
  await until(async () => (await nameShown()) === 'Web Pat', 5000);
  await page.screenshot({ path: path.join(out, 'server-name-kept.png') });
  if ((await nameShown()) !== 'Web Pat' || (await fieldFocus()) !== null) fail('Enter keeps the name and lets the field go: ' + (await nameShown()));
  else ok('Enter keeps the name and the field lets the keyboard go');
  const onServer = async () => {
    const board = await (await fetch(`${url}/v1/leaderboards/reached_stage?limit=10`)).json();
    return board.entries.map((e) => e.name);
  };
  await until(async () => (await onServer()).includes('Web Pat'), 15000);
  const names = await onServer();
  if (!names.includes('Web Pat')) fail('the server has the new name: ' + JSON.stringify(names));
  else ok('the server has the new name: ' + names.join(', '));
  await tap('Settings_Page/Close');
  await until(() => page.evaluate(() => !!Module.shapefall_locate('Option_Page/Close')), 10000);
  await tap('Option_Page/Close');
  await until(() => page.evaluate(() => !Module.shapefall_locate('Option_Page/Close')), 10000);
  seen = await openRanking((s) => s === 'Online');
  if (!/^2\. Web Pat \d+$/.test(seen.rows[1] || '')) fail('the Ranking shows the new name: ' + JSON.stringify(seen));
  else ok('the Ranking\'s own row shows the new name: ' + seen.rows[1]);
}

// ---- Offline: the last copy, said so ---------------------------------------------------------------
await stopServer(server);
await context.setOffline(true);
await page.reload();
const offline = await openRanking((s) => s.startsWith('Offline'));
await page.screenshot({ path: path.join(out, 'server-ranking-offline.png') });
if (!offline.status.startsWith('Offline: the last copy, from ') || JSON.stringify(offline.rows) !== JSON.stringify(seen.rows))
  fail('the ranking offline: ' + JSON.stringify(offline));
else ok('offline, the Ranking shows the last copy and says so: "' + offline.status + '"');
await page.evaluate(() => Module.shapefall_state()); // the page still answers
await tap('Server_Leaderboard/Close');
await tap('Achievements');
await until(async () => (await label('Trophies_Status')).startsWith('Offline'), 15000);
await page.screenshot({ path: path.join(out, 'server-trophies-offline.png') });
if (!(await label('Trophies_Status')).startsWith('Offline')) fail('the trophies offline');
else ok('offline, Trophies say that they show the last copy');

if (errors.length) fail('the page threw: ' + errors.join('; '));
await browser.close();
if (failures) {
  console.error(`${failures} failure(s); screenshots in ${out}`);
  process.exit(1);
}
console.log('server test: all passed');
