#!/usr/bin/env node
// Benchmark - the page of a Gaussian-splatting capture: how long ostrel takes to write it, and in headless
// Chromium how long a frame of its splats takes to draw and how long their sort takes, apart.
//
//   node bench/splat_page.mjs [--splats N] [--runs N] [--size WxH] [--turns N] [--ostrel PATH]
//                             [--chromium PATH]
//
// Writes a capture of N splats (three spheres, 62 floats a splat with 45 f_rest_* terms, as the splatting
// tools write theirs) into a scratch folder, times `ostrel --quiet --html` on it and `ostrel --quiet` alone
// (the reading), --runs times each, then opens the page and turns the view round in --turns steps. Each step
// is timed twice over: the frame drawn at once in the last view's order (the page's thread: the draw), then,
// once the worker has sent the new order, its sort (on the worker), its upload and a frame drawn in it.
// Medians, and the worst step. The browser renders with SwiftShader (on the CPU), as the browser tests do.
// Opening the page: ready is from navigation to data-state "ready", loadMs the viewer's own figure (from its
// script's start to its first frame, which includes the first sort, on the page's thread).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { chromium } from 'playwright-core';

import { writeSplatCapture } from '../tests/browser/splatCapture.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const { values: options } = parseArgs({
  options: {
    splats: { type: 'string', default: '1000000' },
    runs: { type: 'string', default: '5' },
    size: { type: 'string', default: '1024x768' },
    turns: { type: 'string', default: '12' },
    ostrel: { type: 'string', default: path.join(root, 'build/release/host/ostrel') },
    chromium: { type: 'string', default: process.env.OSTREL_CHROMIUM || '/usr/bin/chromium' },
    help: { type: 'boolean', short: 'h', default: false },
  },
});
const usage =
  'usage: node bench/splat_page.mjs [--splats N] [--runs N] [--size WxH] [--turns N] [--ostrel PATH] ' +
  '[--chromium PATH]';
const splats = Number(options.splats);
const runs = Number(options.runs);
const turns = Number(options.turns);
const [width, height] = options.size.split('x').map(Number);
if (options.help || !(splats >= 3 && runs >= 1 && turns >= 1 && width > 0 && height > 0)) {
  console.log(usage);
  process.exit(options.help ? 0 : 2);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const format = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(1));

// The wall times in ms of `runs` runs of ostrel with these arguments.
function timeOstrel(args) {
  const times = [];
  for (let run = 0; run < runs; ++run) {
    const start = process.hrtime.bigint();
    const result = spawnSync(options.ostrel, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.status !== 0) throw new Error(`ostrel ${args.join(' ')} failed:\n${result.stderr}`);
  }
  return times;
}

// In the page: turns the view round in `steps` steps; per step the draw in the old order, then the sort's
// figures once the new order is in, and the draw in it. Each draw is finished by a one-pixel read.
async function turn(steps) {
  const viewer = window.ostrelViewer, s = viewer.splats;
  const gl = document.getElementById('view').getContext('webgl2');
  const pixel = new Uint8Array(4);
  const finish = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  const sorted = (before) =>
    new Promise((resolve) => {
      const check = () => (s.sorts > before && !s.pending ? resolve() : setTimeout(check, 1));
      check();
    });
  const out = [];
  for (let k = 0; k < steps; ++k) {
    const azimuth = (-30 + (360 * (k + 1)) / steps) % 360;
    const before = s.sorts;
    let start = performance.now();
    viewer.setView(azimuth, 20);
    finish();
    const drawMs = performance.now() - start;
    await sorted(before);
    const orderMs = performance.now() - start;
    // The frame the new order asks for comes first, and is finished, so that it is not in the figure.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    finish();
    start = performance.now();
    viewer.setView(azimuth, 20);
    finish();
    const sortedDrawMs = performance.now() - start;
    out.push({ drawMs, sortMs: s.sortMs, uploadMs: s.uploadMs, orderMs, sortedDrawMs });
  }
  return out;
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-splat-bench-'));
const browser = await chromium.launch({
  executablePath: options.chromium,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  const plyPath = path.join(scratch, 'splats.ply');
  const pagePath = path.join(scratch, 'splats.html');
  writeSplatCapture(plyPath, splats, { restTerms: 45 });
  const read = median(timeOstrel(['--quiet', plyPath]));
  const write = median(timeOstrel(['--quiet', '--html', pagePath, plyPath]));
  console.log(`${splats} splats, file ${(fs.statSync(plyPath).size / 1e6).toFixed(0)} MB, page ` +
              `${(fs.statSync(pagePath).size / 1e6).toFixed(1)} MB; ${runs} runs, medians, ms`);
  console.log(`ostrel --html ${format(write)} (reading alone ${format(read)}, ` +
              `the page ${format(write - read)})`);

  const tab = await browser.newPage({ viewport: { width, height } });
  const started = performance.now();
  await tab.goto(pathToFileURL(pagePath).href, { timeout: 600000 });
  await tab.waitForFunction(() => document.documentElement.dataset.state !== 'loading', null,
                            { timeout: 600000, polling: 50 });
  const ready = performance.now() - started;
  const loaded = await tab.evaluate(() => ({
    state: document.documentElement.dataset.state,
    loadMs: window.ostrelViewer.loadMs,
    firstSortMs: window.ostrelViewer.splats?.sortMs,
    worker: window.ostrelViewer.splats?.worker,
  }));
  if (loaded.state !== 'ready' || !loaded.worker) throw new Error(`the page: ${JSON.stringify(loaded)}`);
  console.log(`page ready ${format(ready)} (loadMs ${format(loaded.loadMs)}, of which the first sort, ` +
              `on the page's thread, ${format(loaded.firstSortMs)}), ${width}x${height}`);
  const steps = await tab.evaluate(turn, turns);
  console.log(`${turns} turn steps    median  worst`);
  for (const [key, what] of [
    ['drawMs', 'draw (old order)'],
    ['sortMs', 'sort (worker)'],
    ['uploadMs', 'order upload'],
    ['sortedDrawMs', 'draw (new order)'],
    ['orderMs', 'turn to new order'],
  ]) {
    const values = steps.map((step) => step[key]);
    const [middle, worst] = [median(values), Math.max(...values)].map((ms) => format(ms));
    console.log(`${what.padEnd(18)} ${middle.padStart(7)} ${worst.padStart(6)}`);
  }
  await tab.close();
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
