// Browser tests - what the page of ostrel --html draws: every sample, a point cloud and faces in colours of
// their own, in their colours and like ostrel --png; the viewpoint of the URL; the shading keys; turning,
// panning and zooming with the mouse, and fitting again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { PNG } from 'pngjs';

import { columns, readAsciiPly } from './asciiPly.mjs';
import { examplesDir, runOstrel, scratchFolder, writePage } from './ostrel.mjs';
import {
  differingShare,
  hueAndSaturation,
  hueDistance,
  modelComparison,
  modelPixels,
  pixelColour,
} from './pixels.mjs';
import { canvasImage, launchBrowser, openViewer } from './viewerPage.mjs';
import { assertQuiet } from './pageEvents.mjs';

let browser;
let folder;
before(async () => {
  browser = await launchBrowser();
  folder = scratchFolder();
});
after(() => browser?.close());

const samples = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.ply')).sort();

// The scene's background as canvas bytes.
function backgroundBytes(scene) {
  return scene.background.map((c) => Math.round(Math.min(Math.max(c, 0), 1) * 255));
}

// The sample's vertex colours (0..255), or null when it has none.
function fileColours(plyPath) {
  let ply;
  try {
    ply = readAsciiPly(plyPath);
  } catch {
    return null;
  }
  const vertex = ply.elements.find((element) => element.name === 'vertex');
  if (!vertex.properties.some((property) => property.name === 'red')) return null;
  return columns(vertex, ['red', 'green', 'blue']);
}

// The image against ostrel --png's of the file at its size from the same viewpoint: the model covers the same
// pixels, in the same colours but for the edges' antialiasing and the two renderers' rounding (on the
// development machine the overlap is above 0.99 and the colours differ by less than 1 in the mean).
// `pngArgs` are further options of ostrel --png: --view, --flat, --winding. `least` is the overlap required.
function assertLikePng(image, plyPath, background, pngArgs = [], least = 0.97) {
  const pngPath = path.join(folder, `${path.basename(plyPath, '.ply')}${pngArgs.join('')}.png`);
  runOstrel(['--quiet', '--png', pngPath, '--size', `${image.width}x${image.height}`, ...pngArgs, plyPath]);
  const png = PNG.sync.read(fs.readFileSync(pngPath));
  const { overlap, meanDifference } = modelComparison(image, png, background);
  assert.ok(overlap > least, `the model covers other pixels than with --png: overlap ${overlap.toFixed(3)}`);
  assert.ok(meanDifference < 4, `colours differ from --png's by ${meanDifference.toFixed(1)} in the mean`);
}

describe('every sample is drawn', () => {
  for (const name of samples) {
    test(name, async () => {
      const plyPath = path.join(examplesDir, name);
      const { page, events } = await openViewer(browser, writePage(plyPath, folder));
      try {
        const scene = await page.evaluate(() => window.ostrelViewer.scene);
        const background = backgroundBytes(scene);
        const image = await canvasImage(page);
        const model = modelPixels(image, background);
        assert.ok(model.length > 0.05 * image.width * image.height, `${model.length} pixels show the model`);

        assertLikePng(image, plyPath, background);

        // Vertex colours: many of the model's pixels are coloured (not the highlights, nor the shadows, whose
        // hue is noise), each near the hue of some vertex colour of the file.
        const colours = fileColours(plyPath);
        if (colours) {
          const hues = colours
            .map((rgb) => hueAndSaturation(rgb))
            .filter((c) => c.saturation > 0.2)
            .map((c) => c.hue);
          const coloured = model
            .map((i) => pixelColour(image, i))
            .filter((rgb) => Math.max(...rgb) > 40)
            .map((rgb) => hueAndSaturation(rgb))
            .filter((c) => c.saturation > 0.2);
          assert.ok(coloured.length > 0.3 * model.length, `${coloured.length} of ${model.length} coloured`);
          const nearest = (c) => Math.min(...hues.map((hue) => hueDistance(hue, c.hue)));
          const far = coloured.filter((c) => nearest(c) > 30).length;
          assert.ok(far < 0.1 * coloured.length, `${far} of ${coloured.length} are of hues not in the file`);
        }
        assertQuiet(events);
      } finally {
        await page.close();
      }
    });
  }
});

test('faces with colours of their own are drawn flat in them, as ostrel --png draws them', async () => {
  // A square pyramid, each side in a colour of its own, and points given in doubles far from the origin.
  const header = 'ply\nformat ascii 1.0\nelement vertex 5\nproperty double x\nproperty double y\nproperty double z\n' +
                 'element face 4\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n' +
                 'property uchar blue\nend_header\n';
  const points = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0.5, 0.5, 1]]
    .map(([x, y, z]) => `${512345 + x} ${4100000 + y} ${z}`);
  const faces = ['3 0 1 4 230 30 30', '3 1 2 4 30 230 30', '3 2 3 4 30 30 230', '3 3 0 4 230 230 30'];
  const plyPath = path.join(folder, 'face_colours.ply');
  fs.writeFileSync(plyPath, header + [...points, ...faces].join('\n') + '\n');
  const { page, events } = await openViewer(browser, writePage(plyPath, folder));
  try {
    const scene = await page.evaluate(() => window.ostrelViewer.scene);
    assert.ok(scene.objects[0].faceColours, 'the page carries the faces\' colours');
    const image = await canvasImage(page);
    const background = backgroundBytes(scene);
    assertLikePng(image, plyPath, background);
    assertQuiet(events);
  } finally {
    await page.close();
  }
});

// The page sizes a cloud's discs from how far apart its points lie; until ostrel --png sizes them so too,
// the two draw discs of other sizes, and this comparison waits for it.
const pngSizesDiscsFromSpacing = false;
test('a point cloud (the torus without its faces) is drawn as ostrel --png draws it', {
  todo: pngSizesDiscsFromSpacing ? false : 'ostrel --png does not yet size discs from the points\' spacing',
}, async () => {
  const torus = readAsciiPly(path.join(examplesDir, 'torus.ply'));
  const vertex = torus.elements.find((element) => element.name === 'vertex');
  // With points that are not finite, which neither draws.
  const rows = [...vertex.rows.map((row) => row.join(' ')), 'nan 0.5 0.5', 'inf 0 0', '0.2 -inf 0.1', '0 0 inf'];
  const header = 'ply\nformat ascii 1.0\nelement vertex ' + rows.length + '\n' +
                 'property float x\nproperty float y\nproperty float z\nend_header\n';
  const plyPath = path.join(folder, 'torus_points.ply');
  fs.writeFileSync(plyPath, header + rows.join('\n') + '\n');
  const { page, events } = await openViewer(browser, writePage(plyPath, folder));
  try {
    const scene = await page.evaluate(() => window.ostrelViewer.scene);
    assert.equal(scene.objects[0].pointCloud, true);
    const image = await canvasImage(page);
    const background = backgroundBytes(scene);
    assert.ok(modelPixels(image, background).length > 0.01 * image.width * image.height);
    // Discs of one or two pixels' radius, mostly edge: 0.96 here.
    assertLikePng(image, plyPath, background, [], 0.93);
    assertQuiet(events);
  } finally {
    await page.close();
  }
});

describe('the viewpoint of the URL', () => {
  let cubePage;
  let images;
  before(async () => {
    cubePage = writePage(path.join(examplesDir, 'cube.ply'), folder);
    images = {};
    for (const [key, hash] of [['default', ''], ['top', '#view=0,90']]) {
      const { page } = await openViewer(browser, cubePage, { hash });
      images[key] = await canvasImage(page);
      await page.close();
    }
  });

  test('#view=0,90 shows another view than the default', () => {
    assert.ok(differingShare(images.default, images.top, 8) > 0.05);
  });

  test('#view=AZ,EL shows what ostrel --png --view AZ,EL does', async () => {
    const plyPath = path.join(examplesDir, 'torus.ply');
    for (const view of ['90,45', '-120,-30']) {
      const { page } = await openViewer(browser, writePage(plyPath, folder), { hash: `#view=${view}` });
      try {
        const scene = await page.evaluate(() => window.ostrelViewer.scene);
        assertLikePng(await canvasImage(page), plyPath, backgroundBytes(scene), ['--view', view]);
      } finally {
        await page.close();
      }
    }
  });

  // [opened with, then set to, the view it shows].
  const cases = [
    ['', '#view=0,90', 'top'],
    ['#view=0,90', '#view=-30,20', 'default'],
    ['#view=0,abc', null, 'default'],
    ['#view=0,91', null, 'default'],
    ['#view=0,90,5', null, 'default'],
  ];
  for (const [hash, changedTo, expected] of cases) {
    test(`opened with "${hash}"${changedTo ? `, then ${changedTo}` : ''}: the ${expected} view`, async () => {
      const { page } = await openViewer(browser, cubePage, { hash });
      try {
        if (changedTo) {
          await page.evaluate((next) => {
            return new Promise((resolve) => {
              addEventListener('hashchange', () => setTimeout(resolve, 0), { once: true });
              location.hash = next;
            });
          }, changedTo);
        }
        assert.equal(differingShare(await canvasImage(page), images[expected], 1), 0);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the shading keys', () => {
  // f and b draw what --flat and --winding draw (the vase's open mouth shows its inside, seen from behind); w
  // adds edges. Each is undone by pressing it again.
  const keys = [
    ['f', 'torus.ply', ['--flat']],
    ['b', 'vase.ply', ['--winding']],
    ['w', 'cube.ply', null],
  ];
  for (const [key, name, pngArgs] of keys) {
    test(`${key} on ${name}`, async () => {
      const plyPath = path.join(examplesDir, name);
      const { page, events } = await openViewer(browser, writePage(plyPath, folder));
      try {
        const first = await canvasImage(page);
        await page.keyboard.press(key);
        const toggled = await canvasImage(page);
        assert.ok(differingShare(first, toggled, 8) > 0.002, 'the image did not change');
        if (pngArgs) {
          const scene = await page.evaluate(() => window.ostrelViewer.scene);
          assertLikePng(toggled, plyPath, backgroundBytes(scene), pngArgs);
        }
        await page.keyboard.press(key);
        const again = await canvasImage(page);
        assert.equal(differingShare(first, again, 1), 0, 'pressed again, the image is not the first');
        assertQuiet(events);
      } finally {
        await page.close();
      }
    });
  }
});

describe('mouse and keys', () => {
  // Each gesture moves the view; r or a double-click (each after two of the gestures) brings the first view
  // back.
  const gestures = {
    drag: async (page, x, y) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + 80, y + 30, { steps: 5 });
      await page.mouse.up();
    },
    'right-drag': async (page, x, y) => {
      await page.mouse.move(x, y);
      await page.mouse.down({ button: 'right' });
      await page.mouse.move(x + 60, y - 40, { steps: 5 });
      await page.mouse.up({ button: 'right' });
    },
    'shift-drag': async (page, x, y) => {
      await page.keyboard.down('Shift');
      await gestures.drag(page, x, y);
      await page.keyboard.up('Shift');
    },
    wheel: async (page, x, y) => {
      await page.mouse.move(x, y);
      await page.mouse.wheel(0, -400);
    },
  };
  const fits = {
    r: (page) => page.keyboard.press('r'),
    'double-click': async (page, x, y) => page.mouse.dblclick(x, y),
  };
  const pairs = [
    ['drag', 'r'],
    ['right-drag', 'double-click'],
    ['shift-drag', 'r'],
    ['wheel', 'double-click'],
  ];

  let torusPage;
  before(() => {
    torusPage = writePage(path.join(examplesDir, 'torus.ply'), folder);
  });

  for (const [gesture, fitName] of pairs) {
    test(`${gesture} changes the view, ${fitName} fits it again`, async () => {
      const { page, events } = await openViewer(browser, torusPage);
      try {
        const box = await page.locator('#view').boundingBox();
        const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
        const first = await canvasImage(page);
        const firstView = await page.evaluate(() => window.ostrelViewer.view());
        await gestures[gesture](page, x, y);
        const moved = await canvasImage(page);
        assert.ok(differingShare(first, moved, 8) > 0.01, 'the image did not change');
        assert.notDeepEqual(await page.evaluate(() => window.ostrelViewer.view()), firstView);
        await fits[fitName](page, x, y);
        assert.deepEqual(await page.evaluate(() => window.ostrelViewer.view()), firstView);
        const fitted = await canvasImage(page);
        assert.equal(differingShare(first, fitted, 1), 0, 'the fitted image is not the first');
        assertQuiet(events);
      } finally {
        await page.close();
      }
    });
  }
});
