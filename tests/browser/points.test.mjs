// Browser tests - how the page of ostrel --html shows point clouds: lit by their normals, discs sized from
// how far apart the points lie, the up axis (#up=, --up and the panel's choice), and colours by a property
// with their legend.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { runOstrel, scratchFolder } from './ostrel.mjs';
import { assertQuiet } from './pageEvents.mjs';
import { differingShare, hueAndSaturation, hueDistance, modelPixels, pixelColour } from './pixels.mjs';
import { canvasImage, launchBrowser, openViewer } from './viewerPage.mjs';

let browser;
let folder;
before(async () => {
  browser = await launchBrowser();
  folder = scratchFolder();
});
after(() => browser?.close());

// An ASCII PLY file of one vertex element with these properties (a name alone is a float), one row a point.
function writeCloud(name, properties, rows) {
  const plyPath = path.join(folder, name + '.ply');
  const header = `ply\nformat ascii 1.0\nelement vertex ${rows.length}\n` +
                 properties.map((p) => `property ${p.includes(' ') ? p : 'float ' + p}\n`).join('') + 'end_header\n';
  fs.writeFileSync(plyPath, header + rows.map((row) => row.join(' ')).join('\n') + '\n');
  return plyPath;
}

// N points spread evenly over the unit sphere (a Fibonacci lattice), each with its outward normal.
function sphere(n) {
  const turn = Math.PI * (3 - Math.sqrt(5));
  return Array.from({ length: n }, (_, i) => {
    const y = 1 - (2 * (i + 0.5)) / n, r = Math.sqrt(1 - y * y);
    const x = r * Math.cos(turn * i), z = r * Math.sin(turn * i);
    return [x, y, z, x, y, z];
  });
}

function pageOf(plyPath, args = [], name = path.basename(plyPath, '.ply')) {
  const page = path.join(folder, name + '.html');
  runOstrel(['--quiet', '--html', page, ...args, plyPath]);
  return page;
}

const backgroundOf = (scene) => scene.background.map((c) => Math.round(Math.min(Math.max(c, 0), 1) * 255));
const luminance = ([r, g, b]) => 0.3 * r + 0.59 * g + 0.11 * b;

// The model's pixels as [x, y] and their bounding box.
function modelOf(image, background) {
  const pixels = modelPixels(image, background).map((i) => [i % image.width, Math.floor(i / image.width), i]);
  const box = { left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };
  for (const [x, y] of pixels) {
    box.left = Math.min(box.left, x);
    box.right = Math.max(box.right, x);
    box.top = Math.min(box.top, y);
    box.bottom = Math.max(box.bottom, y);
  }
  return { pixels, box, width: box.right - box.left + 1, height: box.bottom - box.top + 1 };
}

// The panel again, which canvasImage hides.
const showPanel = (page) => page.evaluate(() => (document.getElementById('panel').style.visibility = ''));

// Opens the page, and gives what the canvas shows, the scene and the model's pixels; closes it after `check`.
async function look(pagePath, options, check) {
  const { page, events } = await openViewer(browser, pagePath, options);
  try {
    const scene = await page.evaluate(() => window.ostrelViewer.scene);
    const background = backgroundOf(scene);
    const image = await canvasImage(page);
    await check({ page, scene, image, background, model: modelOf(image, background) });
    assertQuiet(events);
  } finally {
    await page.close();
  }
}

test('a ball of points with normals is shaded: many levels, dark on the side away from the light', async () => {
  const plyPath = writeCloud('ball', ['x', 'y', 'z', 'nx', 'ny', 'nz'], sphere(20000));
  // Seen from the side the light falls across (the default light's direction is nearly square to this view).
  const [azimuth, elevation] = [60, 0];
  await look(pageOf(plyPath), { width: 400, height: 400, hash: `#view=${azimuth},${elevation}` }, ({ scene, image, model }) => {
    const levels = new Set(model.pixels.map(([, , i]) => Math.round(luminance(pixelColour(image, i)))));
    assert.ok(levels.size > 60, `${levels.size} levels of brightness`);
    // The light's direction on screen (x right, y down), through the camera's frame.
    const a = (azimuth * Math.PI) / 180, e = (elevation * Math.PI) / 180;
    const right = [Math.cos(a), 0, -Math.sin(a)];
    const back = [Math.sin(a) * Math.cos(e), Math.sin(e), Math.cos(a) * Math.cos(e)];
    const up = [back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
                back[0] * right[1] - back[1] * right[0]];
    const light = scene.lights[0].direction;
    const dot = (u, v) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const across = [dot(light, right), -dot(light, up)], length = Math.hypot(...across);
    assert.ok(length > 0.9, 'the light falls across the view');
    const toward = across.map((c) => c / length);
    const cx = (model.box.left + model.box.right) / 2, cy = (model.box.top + model.box.bottom) / 2;
    const along = model.pixels.map(([x, y, i]) => ({
      t: ((x - cx) * toward[0] + (y - cy) * toward[1]) / (model.width / 2),
      l: luminance(pixelColour(image, i)),
    }));
    const mean = (list) => list.reduce((s, p) => s + p.l, 0) / list.length;
    const lit = mean(along.filter((p) => p.t > 0.4)), dark = mean(along.filter((p) => p.t < -0.4));
    assert.ok(dark < 0.6 * lit, `the side away from the light (${dark.toFixed(0)}) against the lit (${lit.toFixed(0)})`);
  });
});

test('four points far apart cover at least 64 pixels at 256 x 256', async () => {
  const plyPath = writeCloud('sparse', ['x', 'y', 'z'], [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0.5]]);
  await look(pageOf(plyPath), { width: 256, height: 256 }, ({ model }) => {
    assert.ok(model.pixels.length >= 64, `${model.pixels.length} pixels`);
  });
});

test('a densely sampled sphere shows no background inside its outline, near or zoomed in', async () => {
  const rows = sphere(5000).map((row) => row.slice(0, 3));
  const plyPath = writeCloud('dense', ['x', 'y', 'z'], rows);
  await look(pageOf(plyPath), { width: 800, height: 800 }, async ({ page, image, model, background }) => {
    const holes = (picture, { box, width }) => {
      const cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2, r = 0.9 * (width / 2);
      const inModel = new Set(modelPixels(picture, background));
      let found = 0;
      for (let y = Math.ceil(cy - r); y <= cy + r; ++y)
        for (let x = Math.ceil(cx - r); x <= cx + r; ++x)
          if (Math.hypot(x - cx, y - cy) <= r && !inModel.has(y * picture.width + x)) ++found;
      return found;
    };
    assert.equal(holes(image, model), 0, 'background pixels inside the sphere');
    // Zoomed in (the discs grow with the view), the middle of the view still all sphere.
    await page.mouse.move(400, 400);
    await page.mouse.wheel(0, -300);
    const near = await canvasImage(page);
    const inModel = new Set(modelPixels(near, background));
    let bare = 0;
    for (let y = 300; y < 500; ++y) for (let x = 300; x < 500; ++x) bare += !inModel.has(y * 800 + x);
    assert.equal(bare, 0, 'background pixels in the middle, zoomed in');
  });
});

describe('the up axis', () => {
  // A column along z: drawn upright when z is up, lying along the view's depth and its width when y is.
  let plyPath;
  before(() => {
    const rows = [];
    for (let k = 0; k <= 400; ++k) rows.push([0.02 * Math.cos(k), 0.02 * Math.sin(k), k / 400]);
    plyPath = writeCloud('column', ['x', 'y', 'z'], rows);
  });
  const upright = ({ model }) => assert.ok(model.height > 3 * model.width, `${model.width} x ${model.height}`);

  test('y up by default: the column is not upright', async () => {
    await look(pageOf(plyPath), {}, ({ model }) => assert.ok(model.height < 2 * model.width));
  });
  test('#up=z', async () => {
    await look(pageOf(plyPath), { hash: '#up=z' }, upright);
  });
  test('--up z, and #up=y overrides it', async () => {
    const page = pageOf(plyPath, ['--up', 'z'], 'column-z');
    await look(page, {}, upright);
    await look(page, { hash: '#up=y' }, ({ model }) => assert.ok(model.height < 2 * model.width));
  });
  test('the panel\'s choice turns it and puts it in the link', async () => {
    await look(pageOf(plyPath), { hash: '#view=-30,20' }, async ({ page, background }) => {
      await showPanel(page);
      await page.selectOption('#up', 'z');
      upright({ model: modelOf(await canvasImage(page), background) });
      assert.match(await page.evaluate(() => location.hash), /^#view=-30,20&up=z$/);
    });
  });
});

describe('colours by a property', () => {
  // A flat ramp along x: `intensity` grows with x, `label` is 3 on its left half and 8 on its right.
  let plyPath;
  before(() => {
    const rows = [];
    for (let i = 0; i < 200; ++i)
      for (let j = 0; j < 50; ++j) rows.push([i / 200, j / 200, 0, i / 20, i < 100 ? 3 : 8]);
    plyPath = writeCloud('ramp', ['x', 'y', 'z', 'intensity', 'uchar label'], rows);
  });
  // The mean hue of the model's saturated pixels in the leftmost and rightmost tenth.
  function endHues({ image, model }) {
    const hueOf = (pixels) => {
      const hues = pixels.map(([, , i]) => hueAndSaturation(pixelColour(image, i))).filter((c) => c.saturation > 0.3);
      const x = hues.reduce((s, c) => s + Math.cos((c.hue * Math.PI) / 180), 0);
      const y = hues.reduce((s, c) => s + Math.sin((c.hue * Math.PI) / 180), 0);
      return ((Math.atan2(y, x) * 180) / Math.PI + 360) % 360;
    };
    const tenth = model.width / 10;
    return [hueOf(model.pixels.filter(([x]) => x < model.box.left + tenth)),
            hueOf(model.pixels.filter(([x]) => x > model.box.right - tenth))];
  }
  const viridisLow = hueAndSaturation([68, 1, 84]).hue, viridisHigh = hueAndSaturation([253, 231, 37]).hue;

  test('--colour-by intensity: viridis\'s two ends at the ramp\'s two ends, and its legend', async () => {
    const page = pageOf(plyPath, ['--colour-by', 'intensity'], 'ramp-intensity');
    await look(page, { hash: '#view=0,0' }, async (seen) => {
      const [low, high] = endHues(seen);
      assert.ok(hueDistance(low, viridisLow) < 15, `hue ${low.toFixed(0)} at the low end`);
      assert.ok(hueDistance(high, viridisHigh) < 15, `hue ${high.toFixed(0)} at the high end`);
      const legend = await seen.page.evaluate(() => {
        const element = document.getElementById('legend');
        return {
          hidden: element.hidden,
          bar: !!element.querySelector('.bar'),
          lo: element.querySelector('.lo')?.textContent,
          hi: element.querySelector('.hi')?.textContent,
          chosen: document.querySelector('#colour-by option:checked')?.textContent,
        };
      });
      const property = seen.scene.properties[seen.scene.colourBy];
      assert.deepEqual(legend, { hidden: false, bar: true, lo: String(Number(property.lo.toPrecision(6))),
                                 hi: String(Number(property.hi.toPrecision(6))), chosen: 'intensity' });
    });
  });

  test('the panel chooses among the properties: labels with their swatches, and the file\'s colours', async () => {
    await look(pageOf(plyPath), { hash: '#view=0,0' }, async ({ page, image: first, background }) => {
      const options = await page.evaluate(() => [...document.querySelectorAll('#colour-by option')].map((o) => o.textContent));
      assert.deepEqual(options, ['file colours', 'intensity', 'label']);
      await showPanel(page);
      await page.selectOption('#colour-by', { label: 'label' });
      const labelled = modelOf(await canvasImage(page), background);
      const swatches = await page.evaluate(() => [...document.querySelectorAll('#legend .label')].map((e) => e.textContent));
      assert.deepEqual(swatches, ['3', '8']);
      const image = await canvasImage(page);
      const [left, right] = endHues({ image, model: labelled });
      assert.ok(hueDistance(left, right) > 60, `the two labels' hues ${left.toFixed(0)} and ${right.toFixed(0)}`);
      await showPanel(page);
      await page.selectOption('#colour-by', { label: 'file colours' });
      assert.equal(differingShare(await canvasImage(page), first, 1), 0, 'the first picture is not back');
      assert.equal(await page.evaluate(() => document.getElementById('legend').hidden), true);
    });
  });
});
