// Browser tests - a Gaussian-splatting capture in the page: three spheres of splats shown closed and in their
// colours where they are, the panel saying what the page leaves out, and the splats sorted again, off the
// page's thread, when the view turns.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { scratchFolder, writePage } from './ostrel.mjs';
import { assertQuiet } from './pageEvents.mjs';
import { hueAndSaturation, hueDistance, pixelColour } from './pixels.mjs';
import { radius, spheres, writeSplatCapture } from './splatCapture.mjs';
import { canvasImage, launchBrowser, openViewer } from './viewerPage.mjs';

let browser;
let pagePath;
before(async () => {
  browser = await launchBrowser();
  const folder = scratchFolder();
  const plyPath = path.join(folder, 'spheres.ply');
  writeSplatCapture(plyPath, 3000);
  pagePath = writePage(plyPath, folder);
});
after(() => browser?.close());

const kHalfTangent = Math.tan(Math.asin(1 / 3.5)) * 1.1;

// Where a point of the file lies in an image of the page seen from the front (#view=0,0: the eye on +z, at
// 3.5 from the centre, x to the right), and how many pixels a length of the file at depth 0 spans.
function projector(scene, image) {
  const { centre, scale } = scene.fit;
  const focal = Math.min(image.width, image.height) / 2 / kHalfTangent;
  return {
    pixel([x, y, z]) {
      const depth = 3.5 - (z - centre[2]) * scale;
      const px = image.width / 2 + ((x - centre[0]) * scale * focal) / depth;
      const py = image.height / 2 - ((y - centre[1]) * scale * focal) / depth;
      return Math.round(py) * image.width + Math.round(px);
    },
    pixels: (length) => (length * scale * focal) / 3.5,
  };
}

const hueOf = (image, i) => hueAndSaturation(pixelColour(image, i));
const kHues = { red: 0, green: 120, blue: 240 };

describe('a splat capture', () => {
  test('shows its three spheres closed, each in its colour where it is', async () => {
    const { page, events } = await openViewer(browser, pagePath, { hash: '#view=0,0' });
    try {
      const found = await page.evaluate(() => ({
        scene: window.ostrelViewer.scene,
        panel: document.getElementById('panel').textContent,
        worker: window.ostrelViewer.splats.worker,
      }));
      const splats = found.scene.objects[0].splats;
      assert.equal(splats.count, 3000);
      assert.equal(splats.restTerms, 3);
      assert.match(found.panel,
                   /splat capture3000 Gaussian splats; view-dependent colour \(f_rest_\*\) not drawn/);
      assert.ok(found.worker, 'the splats are sorted on a worker');

      const image = await canvasImage(page);
      const { pixel, pixels } = projector(found.scene, image);
      const reach = Math.floor(0.8 * pixels(radius));
      for (const [name, sphere] of Object.entries({ red: spheres[0], green: spheres[1], blue: spheres[2] })) {
        // Every pixel inside the sphere's outline (but for its rim) of the sphere's hue, saturated: no
        // background shows between the splats, and no other sphere's colour.
        const centre = pixel(sphere.centre);
        let wrong = 0, all = 0;
        for (let dy = -reach; dy <= reach; ++dy) {
          for (let dx = -reach; dx <= reach; ++dx) {
            if (dx * dx + dy * dy > reach * reach) continue;
            const c = hueOf(image, centre + dy * image.width + dx);
            ++all;
            if (c.saturation < 0.8 || hueDistance(c.hue, kHues[name]) > 20) ++wrong;
          }
        }
        assert.ok(all > 500, `${all} pixels inside the ${name} sphere`);
        assert.equal(wrong, 0, `${wrong} of ${all} pixels inside the ${name} sphere are not ${name}`);
      }
      // Between the spheres, the background.
      const between = pixel([0.4, 0, 0]);
      assert.ok(hueOf(image, between).saturation < 0.05, 'the splats reach beyond their spheres');
      assertQuiet(events);
    } finally {
      await page.close();
    }
  });

  test('is sorted again when the view turns: the nearest sphere in front', async () => {
    // Seen from -x the red sphere is in front; from +x the blue one. The first frame after the turn is drawn
    // in the order of the last view (the red over the blue); the sorted one follows.
    const { page, events } = await openViewer(browser, pagePath, { hash: '#view=-90,0' });
    try {
      const centreHue = async () => {
        const image = await canvasImage(page);
        return hueOf(image, (image.height >> 1) * image.width + (image.width >> 1));
      };
      const before = await centreHue();
      assert.ok(hueDistance(before.hue, kHues.red) < 20, `from -x: hue ${before.hue.toFixed(0)}`);
      const sorts = await page.evaluate(() => window.ostrelViewer.splats.sorts);
      await page.evaluate(() => window.ostrelViewer.setView(90, 0));
      await page.waitForFunction((before) => {
        const s = window.ostrelViewer.splats;
        return s.sorts > before && !s.pending;
      }, sorts);
      const c = await centreHue();
      assert.ok(c.saturation > 0.8 && hueDistance(c.hue, kHues.blue) < 20,
                `from +x: hue ${c.hue.toFixed(0)}`);
      assertQuiet(events);
    } finally {
      await page.close();
    }
  });
});
