// The browser the web benchmarks measure with: Debian's headless Chromium on a phone's screen (390 x 844 CSS
// pixels at 3 x, touch, mobile).
//
// A phone composites the page on its GPU: the canvas' frame goes to the screen without the page's thread
// touching its pixels. This machine has no GPU, and Chromium's default without one composites in software,
// where every frame the page's thread reads the whole canvas back (11.8 MB at 1170 x 2532), which a phone
// never does. So the benchmarks run Chromium's GPU compositing on SwiftShader, its software GPU
// (COMPOSITING=gpu, the default); COMPOSITING=software measures the default path instead. Either way the
// GPU's work is this machine's CPU's, in Chromium's GPU process.
import fs from 'node:fs';
import os from 'node:os';
import { chromium } from 'playwright-core';

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export const compositing = process.env.COMPOSITING || 'gpu';
if (!['gpu', 'software'].includes(compositing)) throw new Error(`COMPOSITING is gpu or software, not ${compositing}`);

export function launch() {
  const args = ['--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'];
  if (compositing === 'gpu') args.push('--use-gl=angle', '--use-angle=swiftshader');
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// The machine's load, for the figures' report.
export function load() {
  return `load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} on ` +
         `${os.cpus().length} processors`;
}

// The CPU seconds (user and system) that the browser's processes have spent so far: the browser, the
// page's renderer, the GPU process (SwiftShader's drawing: a phone's GPU work) and the rest of its tree,
// which is every process under this one (playwright starts the browser as a child; a Browser object has
// no handle on its process), this one's own left out.
export function cpuSeconds() {
  const root = process.pid;
  const parent = new Map(), spent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch (e) {
      continue; // gone meanwhile
    }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' '); // after "pid (name) "
    parent.set(Number(name), Number(f[1]));
    spent.set(Number(name), Number(f[11]) + Number(f[12])); // utime, stime in clock ticks
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) || 0) if (p === root) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, t] of spent) if (pid !== root && inTree(pid)) ticks += t;
  return ticks / 100; // USER_HZ
}
