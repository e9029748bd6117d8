// The browser the web benchmarks measure with: Debian's headless Chromium on a phone's screen (390 x 844 CSS
// pixels at 3 x, touch, mobile).
//
// A phone composites the page on its GPU: the canvas' frame goes to the screen without the page's thread
// touching its pixels. This machine has no GPU, and Chromium's default without one composites in software,
// where every frame the page's thread reads the whole canvas back (11.8 MB at 1170 x 2532), which a phone
// never does. So the benchmarks run Chromium's GPU compositing on SwiftShader, its software GPU
// (COMPOSITING=gpu, the default); COMPOSITING=software measures the default path instead. Either way the
// GPU's work is this machine's CPU's, in Chromium's GPU process.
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
export async function load() {
  const fs = await import('node:fs');
  const os = await import('node:os');
  return `load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} on ` +
         `${os.cpus().length} processors`;
}
