// Browser tests - what an RGBA image shows: the model's pixels, their colours, how two images differ.

// The share (0..1) of pixels of two images of one size that differ by more than `tolerance` in some channel.
export function differingShare(a, b, tolerance = 0) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('the images differ in size');
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) {
      if (Math.abs(a.data[i + c] - b.data[i + c]) > tolerance) {
        ++differing;
        break;
      }
    }
  }
  return differing / (a.width * a.height);
}

// Whether pixel i (its index into data / 4) is of the background: within `tolerance` of the colour in
// every channel.
function isBackground(image, i, background, tolerance) {
  return background.every((value, c) => Math.abs(image.data[4 * i + c] - value) <= tolerance);
}

// The indices of the pixels that are not of the background colour (rgb, 0..255).
export function modelPixels(image, background, tolerance = 3) {
  const found = [];
  for (let i = 0; i < image.width * image.height; ++i) {
    if (!isBackground(image, i, background, tolerance)) found.push(i);
  }
  return found;
}

// Hue (degrees, 0..360) and saturation (0..1, HSV's) of an rgb colour.
export function hueAndSaturation([r, g, b]) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const range = max - min;
  const saturation = max === 0 ? 0 : range / max;
  if (range === 0) return { hue: 0, saturation };
  let hue;
  if (max === r) hue = ((g - b) / range) % 6;
  else if (max === g) hue = (b - r) / range + 2;
  else hue = (r - g) / range + 4;
  return { hue: (hue * 60 + 360) % 360, saturation };
}

export function hueDistance(a, b) {
  const d = Math.abs(a - b) % 360;
  return Math.min(d, 360 - d);
}

export function pixelColour(image, i) {
  return [image.data[4 * i], image.data[4 * i + 1], image.data[4 * i + 2]];
}

// How alike two images of one model are: the overlap (intersection over union) of the pixels each shows the
// model in, and the mean difference of their colours (0..255, per channel) where both do.
export function modelComparison(a, b, background) {
  const inA = new Set(modelPixels(a, background, 8));
  const inB = new Set(modelPixels(b, background, 8));
  let both = 0;
  let difference = 0;
  for (const i of inA) {
    if (!inB.has(i)) continue;
    ++both;
    for (let c = 0; c < 3; ++c) difference += Math.abs(a.data[4 * i + c] - b.data[4 * i + c]);
  }
  const union = inA.size + inB.size - both;
  return { overlap: union ? both / union : 1, meanDifference: both ? difference / (3 * both) : 0 };
}
