// Browser tests - what the page of ostrel --html holds: the input's names shown as text and never as markup,
// and data blocks that decode to the file's own floats, indices, colours and normals.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { columns, faceIndices, readAsciiPly } from './asciiPly.mjs';
import { examplesDir, scratchFolder, writePage } from './ostrel.mjs';
import { assertQuiet } from './pageEvents.mjs';
import { launchBrowser, openViewer } from './viewerPage.mjs';

let browser;
let folder;
before(async () => {
  browser = await launchBrowser();
  folder = scratchFolder();
});
after(() => browser?.close());

describe('names from the input are text', () => {
  // The cube, with an element and a property whose names are markup: the panel lists the header's names.
  const cube = fs.readFileSync(path.join(examplesDir, 'cube.ply'), 'latin1');
  const elementName = '<svg/onload=alert(2)>';
  const propertyName = `"'&<b>`;
  const extraElement = `element ${elementName} 0\nproperty float ${propertyName}\n`;
  const hostileCube = cube.replace('end_header', `${extraElement}end_header`);

  // [file name, the text the page shows for it]. A file name cannot hold "/", so no "</script>" here.
  const names = [
    ['<script>alert(1)<!--.ply', '<script>alert(1)<!--.ply'],
    ['<img src=x onerror=alert(1)>.ply', '<img src=x onerror=alert(1)>.ply'],
    [`"'><b>bold.ply`, `"'><b>bold.ply`],
    ['&amp;&lt;.ply', '&amp;&lt;.ply'],
    ['tab\tand\x01control.ply', 'tab\tand\uFFFDcontrol.ply'],
  ];
  for (const [fileName, shown] of names) {
    test(JSON.stringify(fileName), async () => {
      const folderOfFile = fs.mkdtempSync(path.join(folder, 'name-'));
      const plyPath = path.join(folderOfFile, fileName);
      fs.writeFileSync(plyPath, hostileCube, 'latin1');
      const { page, events } = await openViewer(browser, writePage(plyPath, folderOfFile, 'page.html'));
      try {
        const found = await page.evaluate(() => ({
          fileName: document.getElementById('file-name')?.textContent,
          title: document.querySelector('title')?.textContent,
          header: [...document.querySelectorAll('#panel details li')].map((li) => li.textContent),
          scripts: [...document.scripts].map((script) => ({ id: script.id, type: script.type })),
          markup: [...document.querySelectorAll('img, svg, b, iframe, object, embed')].map((e) => e.tagName),
        }));
        assert.equal(found.fileName, shown);
        assert.equal(found.title, `${shown} · ostrel`);
        assert.ok(found.header.some((text) => text.includes(elementName) && text.includes(propertyName)),
                  `no header line shows ${elementName} and ${propertyName}: ${JSON.stringify(found.header)}`);
        assert.deepEqual(found.markup, []);

        // The page's own scripts alone: the scene, its data blocks in order, and the viewer last.
        const blocks = found.scripts.slice(1, -1);
        assert.deepEqual(found.scripts[0], { id: 'ostrel-scene', type: 'application/json' });
        const type = 'application/octet-stream';
        assert.deepEqual(blocks, blocks.map((_, k) => ({ id: `ostrel-data-${k}`, type })));
        assert.deepEqual(found.scripts.at(-1), { id: '', type: '' });
        assertQuiet(events);
      } finally {
        await page.close();
      }
    });
  }
});

// A unit normal from its octahedral packing (CornerNormals::Pack), or null for kNoNormal.
function unpackNormal(packed) {
  if (packed === 0x80008000) return null;
  const u = ((packed >>> 16) << 16 >> 16) / 32767;
  const v = ((packed & 0xffff) << 16 >> 16) / 32767;
  let n = [u, v, 1 - Math.abs(u) - Math.abs(v)];
  if (n[2] < 0) n = [(1 - Math.abs(v)) * (u >= 0 ? 1 : -1), (1 - Math.abs(u)) * (v >= 0 ? 1 : -1), n[2]];
  const length = Math.hypot(...n);
  return n.map((c) => c / length);
}

// The directed edges a face's triangles leave once each interior diagonal, walked once either way, is
// taken out: for a split of the face that keeps its winding, the face's own edges. Sorted, as "a>b".
function outline(triangles) {
  const edges = new Map();
  for (const [a, b, c] of triangles) {
    for (const [from, to] of [[a, b], [b, c], [c, a]]) {
      const back = `${to}>${from}`;
      if (edges.get(back) > 0) edges.set(back, edges.get(back) - 1);
      else edges.set(`${from}>${to}`, (edges.get(`${from}>${to}`) ?? 0) + 1);
    }
  }
  return [...edges].flatMap(([edge, count]) => Array(count).fill(edge)).sort();
}

describe('the embedded arrays are the file\'s', () => {
  // ASCII samples: torus (quads, no attributes), pyramid (a quad and triangles, normals and colours).
  for (const name of ['torus.ply', 'pyramid.ply']) {
    test(name, async () => {
      const plyPath = path.join(examplesDir, name);
      const ply = readAsciiPly(plyPath);
      const vertex = ply.elements.find((element) => element.name === 'vertex');
      const faces = faceIndices(ply.elements.find((element) => element.name === 'face'));
      const { page, events } = await openViewer(browser, writePage(plyPath, folder));
      let found;
      try {
        found = await page.evaluate(() => {
          const viewer = window.ostrelViewer;
          const arrays = viewer.arrays(0);
          const list = (array) => (array ? Array.from(array) : null);
          const { points } = arrays;
          return {
            object: viewer.scene.objects[0],
            fit: viewer.scene.fit,
            objects: viewer.scene.objects.length,
            pointBits: Array.from(new Uint32Array(points.buffer, points.byteOffset, points.length)),
            colours: list(arrays.colours),
            normals: list(arrays.normals),
            triangles: list(arrays.triangles),
            extraVertices: list(arrays.extraVertices),
          };
        });
        assertQuiet(events);
      } finally {
        await page.close();
      }
      assert.equal(found.objects, 1);
      assert.equal(found.object.vertices, vertex.count);
      assert.equal(found.object.faces, faces.length);

      // Points: the file's decimals rounded to float, bit for bit.
      const points = columns(vertex, ['x', 'y', 'z']).flat();
      assert.deepEqual(found.pointBits, Array.from(new Uint32Array(new Float32Array(points).buffer)));

      // The fit takes the bounding box into the unit sphere, corners on it, and so every point inside.
      const { centre, scale } = found.fit;
      const fitted = (p) => Math.hypot(...p.map((c, k) => (c - centre[k]) * scale));
      const xyz = columns(vertex, ['x', 'y', 'z']);
      const low = [0, 1, 2].map((k) => Math.min(...xyz.map((p) => p[k])));
      const high = [0, 1, 2].map((k) => Math.max(...xyz.map((p) => p[k])));
      for (const corner of [low, high]) {
        assert.ok(Math.abs(fitted(corner) - 1) < 1e-6, `a corner at ${fitted(corner)}`);
      }
      assert.ok(Math.max(...xyz.map(fitted)) <= 1 + 1e-6);

      // Triangles: face by face, in the file's order, corners - 2 triangles of the face's own corners that
      // keep its winding.
      let next = 0;
      for (const [f, face] of faces.entries()) {
        const count = face.length - 2;
        const triangles = [];
        for (let t = next; t < next + count; ++t) triangles.push(found.triangles.slice(3 * t, 3 * t + 3));
        next += count;
        if (face.length === 3) {
          assert.deepEqual(triangles[0], face, `face ${f}`);
        } else {
          assert.ok(triangles.flat().every((index) => face.includes(index)), `face ${f}: ${triangles}`);
          const edges = face.map((from, k) => `${from}>${face[(k + 1) % face.length]}`).sort();
          assert.deepEqual(outline(triangles), edges, `face ${f}: ${JSON.stringify(triangles)}`);
        }
      }
      assert.equal(found.triangles.length, 3 * next);

      // Colours: the file's bytes, through 0..1 and back.
      const hasColours = vertex.properties.some((property) => property.name === 'red');
      if (hasColours) assert.deepEqual(found.colours, columns(vertex, ['red', 'green', 'blue']).flat());
      else assert.equal(found.colours, null);

      // Normals from the file: one per vertex, each the file's direction to the packing's precision.
      if (vertex.properties.some((property) => property.name === 'nx')) {
        assert.equal(found.normals.length, vertex.count);
        assert.ok(!found.extraVertices?.length, 'file normals need no extra vertices');
        for (const [k, normal] of columns(vertex, ['nx', 'ny', 'nz']).entries()) {
          const length = Math.hypot(...normal);
          const unpacked = unpackNormal(found.normals[k]);
          assert.ok(unpacked && normal.every((c, i) => Math.abs(c / length - unpacked[i]) < 2e-4),
                    `normal ${k}: ${unpacked} for ${normal}`);
        }
      }
    });
  }
});
