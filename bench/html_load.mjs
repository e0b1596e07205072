#!/usr/bin/env node
// Benchmark - the page of ostrel --html: how long ostrel takes to write it, how large it is, how long
// headless Chromium takes to show it, and how fast it redraws while the view turns.
//
//   node bench/html_load.mjs [--runs N] [--size WxH] [--turns N] [--ostrel PATH] [--chromium PATH] FILE...
//
// A FILE.ply is written with `ostrel --quiet --html` (timed, --runs times) into a scratch folder; a FILE.html
// is taken as it is. Each page is then loaded --runs times, each in a fresh tab of one browser, and turned
// round once in --turns steps, in the first tab. Medians are shown. The browser renders with SwiftShader (on
// the CPU), as the browser tests do, so the load and frame times are those of a machine without a GPU.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('..', import.meta.url));
const { values: options, positionals: files } = parseArgs({
  allowPositionals: true,
  options: {
    runs: { type: 'string', default: '5' },
    size: { type: 'string', default: '1024x768' },
    turns: { type: 'string', default: '12' },
    ostrel: { type: 'string', default: path.join(root, 'build/release/host/ostrel') },
    chromium: { type: 'string', default: process.env.OSTREL_CHROMIUM || '/usr/bin/chromium' },
    help: { type: 'boolean', short: 'h', default: false },
  },
});
const usage =
  'usage: node bench/html_load.mjs [--runs N] [--size WxH] [--turns N] [--ostrel PATH] [--chromium PATH] ' +
  'FILE.ply|FILE.html...';
if (options.help || files.length === 0) {
  console.log(usage);
  process.exit(options.help ? 0 : 2);
}
const runs = Number(options.runs);
const turns = Number(options.turns);
const [width, height] = options.size.split('x').map(Number);
if (!(runs >= 1 && turns >= 1 && width > 0 && height > 0)) {
  console.error(usage);
  process.exit(2);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Writes the page `runs` times; the wall times in ms and the page's path.
function writePage(plyPath, folder) {
  const page = path.join(folder, path.basename(plyPath, '.ply') + '.html');
  const times = [];
  for (let run = 0; run < runs; ++run) {
    const start = process.hrtime.bigint();
    const result = spawnSync(options.ostrel, ['--quiet', '--html', page, plyPath], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.status !== 0) throw new Error(`ostrel --html failed on ${plyPath}:\n${result.stderr}`);
  }
  return { page, times };
}

// Before any script of the page: notes when the viewer's state turns "ready" (ms since navigation start),
// then when the GPU has finished that first frame (a one-pixel read waits for it).
function watchState() {
  new MutationObserver(() => {
    const state = document.documentElement?.dataset.state;
    if (state !== 'ready' && state !== 'error') return;
    if (window.__ostrelBench) return;
    const readyMs = performance.now();
    let finishedMs = readyMs;
    const gl = document.getElementById('view')?.getContext('webgl2');
    if (gl && state === 'ready') {
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      finishedMs = performance.now();
    }
    window.__ostrelBench = { state, readyMs, finishedMs };
  }).observe(document, { attributes: true, attributeFilter: ['data-state'], subtree: true });
}

// Turns the view all the way round in `steps` steps, each timed from the change to the finished frame (a
// one-pixel read waits for it). Through the viewer's setView, which draws at once; else through #view,
// whose hashchange the viewer draws on, in the event or in the next animation frame (16.7 ms at least).
function turn(steps) {
  const gl = document.getElementById('view').getContext('webgl2');
  const pixel = new Uint8Array(4);
  const finish = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  const azimuth = (k) => (-30 + (360 * (k + 1)) / steps) % 360;
  const times = [];
  const viewer = window.ostrelViewer;
  if (typeof viewer.setView === 'function') {
    for (let k = 0; k < steps; ++k) {
      const start = performance.now();
      viewer.setView(azimuth(k), 20);
      finish();
      times.push(performance.now() - start);
    }
    return times;
  }
  const step = (k) =>
    new Promise((resolve) => {
      const start = performance.now();
      const drawn = () => {
        finish();
        times.push(performance.now() - start);
        resolve();
      };
      addEventListener('hashchange', () => requestAnimationFrame(drawn), { once: true });
      location.hash = `#view=${azimuth(k)},20`;
    });
  return (async () => {
    for (let k = 0; k < steps; ++k) await step(k);
    return times;
  })();
}

async function loadPage(browser, pagePath, steps) {
  const tab = await browser.newPage({ viewport: { width, height } });
  try {
    await tab.addInitScript(watchState);
    await tab.goto(pathToFileURL(pagePath).href, { timeout: 600000 });
    await tab.waitForFunction(() => window.__ostrelBench, null, { timeout: 600000, polling: 50 });
    const found = await tab.evaluate(() => ({ ...window.__ostrelBench, loadMs: window.ostrelViewer.loadMs }));
    if (found.state !== 'ready') throw new Error(`${pagePath}: ${await tab.textContent('#message')}`);
    return { ...found, frames: steps ? await tab.evaluate(turn, steps) : [] };
  } finally {
    await tab.close();
  }
}

const format = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(1));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-html-bench-'));
const browser = await chromium.launch({
  executablePath: options.chromium,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  console.log(`${runs} runs per page, ${width}x${height}, medians; times in ms`);
  console.log('page                       size MB   write  ready  loadMs  drawn  turn step  worst step');
  for (const file of files) {
    let page = file;
    let write = '-';
    if (file.endsWith('.ply')) {
      const written = writePage(file, scratch);
      page = written.page;
      write = format(median(written.times));
    }
    const loads = [];
    for (let run = 0; run < runs; ++run) loads.push(await loadPage(browser, page, run === 0 ? turns : 0));
    const frames = loads.flatMap((load) => load.frames);
    const row = [
      path.basename(file).padEnd(24),
      (fs.statSync(page).size / 1e6).toFixed(2).padStart(9),
      write.padStart(7),
      format(median(loads.map((load) => load.readyMs))).padStart(6),
      format(median(loads.map((load) => load.loadMs))).padStart(7),
      format(median(loads.map((load) => load.finishedMs))).padStart(6),
      format(median(frames)).padStart(10),
      format(Math.max(...frames)).padStart(11),
    ];
    console.log(row.join(' '));
  }
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
