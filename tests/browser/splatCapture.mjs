// Browser tests and benchmarks - a Gaussian-splatting capture made up for the purpose: three spheres of
// splats, red, green and blue, side by side along x, written as the splatting tools write theirs.
import fs from 'node:fs';

const kHarmonic0 = 0.28209479177387814;

// The spheres: centre and colour; radius 0.3, in the file's units.
export const spheres = [
  { centre: [-0.8, 0, 0], colour: [1, 0, 0] },
  { centre: [0, 0, 0], colour: [0, 1, 0] },
  { centre: [0.8, 0, 0], colour: [0, 0, 1] },
];
export const radius = 0.3;

// Writes `count` splats (binary little-endian, float x y z, f_dc_0..2, `restTerms` f_rest_*, opacity,
// scale_0..2, rot_0..3) into `plyPath`, a third on each sphere's surface, evenly (a Fibonacci lattice): flat
// discs lying in the surface, wide enough to close it, in their sphere's colour, nearly opaque.
export function writeSplatCapture(plyPath, count, { restTerms = 3 } = {}) {
  const names = ['x', 'y', 'z', 'f_dc_0', 'f_dc_1', 'f_dc_2'];
  for (let k = 0; k < restTerms; ++k) names.push(`f_rest_${k}`);
  names.push('opacity', 'scale_0', 'scale_1', 'scale_2', 'rot_0', 'rot_1', 'rot_2', 'rot_3');
  const header =
    `ply\nformat binary_little_endian 1.0\nelement vertex ${count}\n` +
    names.map((name) => `property float ${name}\n`).join('') +
    'end_header\n';
  const values = new Float32Array(count * names.length);
  const perSphere = Math.ceil(count / 3);
  // The spacing of the lattice's points; a disc's standard deviation is about half of it.
  const spacing = radius * Math.sqrt((4 * Math.PI) / perSphere);
  const golden = Math.PI * (3 - Math.sqrt(5));
  for (let i = 0; i < count; ++i) {
    const sphere = spheres[i % 3];
    const k = Math.floor(i / 3);
    const y = 1 - (2 * (k + 0.5)) / perSphere;
    const around = Math.sqrt(1 - y * y);
    const normal = [Math.cos(golden * k) * around, y, Math.sin(golden * k) * around];
    // The rotation that turns +z to the normal: about z x n, by the angle between them.
    const half = Math.acos(Math.max(-1, Math.min(1, normal[2]))) / 2;
    let axis = [-normal[1], normal[0], 0];
    const length = Math.hypot(...axis);
    axis = length > 1e-9 ? axis.map((c) => c / length) : [1, 0, 0];
    const row = [
      ...sphere.centre.map((c, a) => c + radius * normal[a]),
      ...sphere.colour.map((c) => (c - 0.5) / kHarmonic0),
      ...Array.from({ length: restTerms }, () => 0.1),
      4,  // opacity 0.98
      Math.log(spacing * 0.6), Math.log(spacing * 0.6), Math.log(spacing * 0.05),
      Math.cos(half), ...axis.map((c) => c * Math.sin(half)),
    ];
    values.set(row, i * names.length);
  }
  const file = fs.openSync(plyPath, 'w');
  try {
    fs.writeSync(file, Buffer.from(header, 'latin1'));
    fs.writeSync(file, new Uint8Array(values.buffer));
  } finally {
    fs.closeSync(file);
  }
}
