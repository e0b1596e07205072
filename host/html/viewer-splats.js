// ostrel's page viewer, its Gaussian splats: each splat of a capture drawn as the ellipse its Gaussian
// projects to, blended back to front by its opacity, and sorted again by depth on a worker as the view turns.
// The page's script is viewer.js followed by this file; viewer.js calls ostrelSplats (hoisted) for each
// object.

// The splat layer of an object whose JSON has "splats", or null when it has none or when the GPU cannot hold
// them (its points are then drawn as a cloud). `context`: {gl, object (its JSON), index (its place in the
// scene's objects), points (its decoded points), bytesOf (a block's bytes), fit (the scene's), redraw (asks
// for a frame), hooks (window.ostrelViewer, given a `splats` entry: the sorting's figures)}. The layer's
// draw(viewProjection, turn, width, height) draws the splats in their latest order and asks for a new one
// when the view has changed since it was sorted; `turn` (a column-major 3x3) turns the world before the
// view, as the model's up axis asks.
function ostrelSplats(context) {
  "use strict";
  const { gl, object: o, points } = context;
  const d = o.splats;
  if (!d) return null;
  const n = d.count;
  if (!(n === o.vertices && points && points.length === 3 * n)) throw new Error("splats: wrong count");

  function decode(block, Type, count) {
    const bytes = context.bytesOf(block.block);
    if (block.type !== (Type === Uint8Array ? "uint8" : "float32")) throw new Error("splats: unknown type");
    if (block.count !== count || bytes.byteLength !== count * Type.BYTES_PER_ELEMENT)
      throw new Error("splats: wrong length");
    return new Type(bytes.buffer, 0, count);
  }
  const colours = decode(d.colours, Uint8Array, 4 * n);
  const covariance = decode(d.covariance, Float32Array, 6 * n);

  // Splat i's centre and colour are texel i of their textures, its covariance texels 2i and 2i + 1, the
  // j-th splat drawn texel j of the order's, rows `width` texels long (a power of two).
  const most = gl.getParameter(gl.MAX_TEXTURE_SIZE);
  const shift = Math.floor(Math.log2(Math.min(4096, most))), width = 1 << shift;
  if (Math.ceil((2 * n) / width) > most) {
    console.warn(`${n} splats are more than the GPU's textures hold: drawn as points`);
    return null;
  }

  // ---- Sorting: back to front by the depth along the view, as 16-bit keys, counting sort ----

  // Writes into `order` the splats from the farthest to the nearest, depth = k . (x, y, z, 1) of each point.
  // Splats of one key keep their index order; a depth that is not finite sorts first (its splat is not
  // drawn).
  function sortByDepth(points, n, k, order, depths, keys, counts) {
    let least = Infinity, most = -Infinity;
    for (let i = 0, j = 0; i < n; ++i, j += 3) {
      const z = k[0] * points[j] + k[1] * points[j + 1] + k[2] * points[j + 2] + k[3];
      depths[i] = z;
      if (z >= -3.4e38 && z <= 3.4e38) {
        if (z < least) least = z;
        if (z > most) most = z;
      }
    }
    const scale = most > least ? 65535 / (most - least) : 0;
    counts.fill(0);
    for (let i = 0; i < n; ++i) {
      const key = Math.min(65535, Math.max(0, (most - depths[i]) * scale)) | 0;
      keys[i] = key;
      ++counts[key];
    }
    for (let key = 0, at = 0; key < 65536; ++key) {
      const c = counts[key];
      counts[key] = at;
      at += c;
    }
    for (let i = 0; i < n; ++i) order[counts[keys[i]]++] = i;
  }

  // The worker's side: the points come once, then each request's order is sorted and sent back.
  function sortingWorker(sortByDepth) {
    let points = null, n = 0, depths = null, keys = null;
    const counts = new Uint32Array(65536);
    self.onmessage = (e) => {
      const m = e.data;
      if (m.points) {
        points = m.points;
        n = points.length / 3;
        depths = new Float32Array(n);
        keys = new Uint16Array(n);
        return;
      }
      const started = performance.now();
      sortByDepth(points, n, m.k, m.order, depths, keys, counts);
      self.postMessage({ k: m.k, order: m.order, ms: performance.now() - started }, [m.order.buffer]);
    };
  }

  const stats = { count: n, sorts: 0, sortMs: null, uploadMs: null, worker: false, pending: false };
  context.hooks.splats = stats;

  // The worker is made from this script's own text, as a blob: the page's policy allows workers from blobs
  // alone. Where it cannot start, the sorts run on the page's thread, between frames.
  // A layer made again (the GL context restored) stops the worker of the one it replaces.
  const running = (ostrelSplats.workers = ostrelSplats.workers || new Map());
  running.get(context.index)?.terminate();
  running.delete(context.index);
  let worker = null;
  try {
    const source = `"use strict";\n${sortByDepth}\n(${sortingWorker})(sortByDepth);\n`;
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.postMessage({ points: points.slice() });
    running.set(context.index, worker);
    stats.worker = true;
  } catch {
    worker = null;
  }
  let depths = null, keys = null, counts = null;  // the page thread's room for sorting, made when needed
  function sortHere(k, order) {
    if (!depths) [depths, keys, counts] = [new Float32Array(n), new Uint16Array(n), new Uint32Array(65536)];
    const started = performance.now();
    sortByDepth(points, n, k, order, depths, keys, counts);
    return performance.now() - started;
  }

  let sorted = null;  // the k of the order the GPU holds
  let asked = null;   // the k of the order being sorted
  let wanted = null;  // the k asked for while another was being sorted
  let spare = null;   // an order array to sort into, back from the GPU's upload

  function upload(order) {
    const started = performance.now();
    fill(orderTexture, gl.RED_INTEGER, gl.UNSIGNED_INT, order, 1);
    stats.uploadMs = performance.now() - started;
  }

  function finished(k, order, ms) {
    stats.sorts += 1;
    stats.sortMs = ms;
    if (!gl.isContextLost()) upload(order);
    sorted = k;
    spare = order;
    asked = null;
    stats.pending = false;
    if (wanted) {
      const next = wanted;
      wanted = null;
      ask(next);
    }
    context.redraw();
  }

  function ask(k) {
    asked = k;
    stats.pending = true;
    const order = spare || new Uint32Array(n);
    spare = null;
    if (worker) {
      worker.postMessage({ k, order }, [order.buffer]);
    } else {
      setTimeout(() => finished(k, order, sortHere(k, order)), 0);
    }
  }

  const same = (a, b) => a && b && a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];

  if (worker) {
    worker.onmessage = (e) => finished(e.data.k, e.data.order, e.data.ms);
    worker.onerror = (e) => {
      // A worker that fails (a policy refusing it among others) hands its sorting to the page's thread.
      e.preventDefault();
      worker.terminate();
      worker = null;
      stats.worker = false;
      if (asked) {
        const k = asked;
        asked = null;
        spare = null;
        ask(k);
      }
    };
  }

  // ---- GL ----

  // One point a splat, the splats in their order, its sprite the square that holds the ellipse out to three
  // standard deviations: one vertex a splat is what makes a million of them quick to draw where the GPU is the
  // CPU (a quad's four or six vertices cost that much more).
  const kVertex = `#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp usampler2D;
uniform sampler2D uCentres, uShapes, uColours;
uniform usampler2D uOrder;
uniform mat4 uViewProjection;
uniform vec3 uCentre;
uniform float uScale, uLargestPoint;
uniform vec2 uViewport;
uniform int uShift;
flat out vec4 vColour;
flat out vec3 vConic;
flat out float vSize;

ivec2 texel(int i) { return ivec2(i & ((1 << uShift) - 1), i >> uShift); }

void main() {
  int i = int(texelFetch(uOrder, texel(gl_VertexID), 0).r);
  vec3 p = texelFetch(uCentres, texel(i), 0).xyz;
  vec4 clip = uViewProjection * vec4((p - uCentre) * uScale, 1);
  // Left out, beyond the far plane: a splat whose centre is not finite, before the near plane or beyond the
  // far one.
  gl_Position = vec4(0, 0, 2, 1);
  gl_PointSize = 1.0;
  vColour = vec4(0);
  vConic = vec3(0);
  vSize = 1.0;
  if (!all(lessThanEqual(abs(p), vec3(3.4028235e38))) || clip.w <= 0.0 || abs(clip.z) > clip.w) return;
  vec3 a = texelFetch(uShapes, texel(2 * i), 0).xyz, b = texelFetch(uShapes, texel(2 * i + 1), 0).xyz;
  mat3 shape = mat3(a.x, a.y, a.z, a.y, b.x, b.y, a.z, b.y, b.z);
  // The projection's Jacobian at the centre, world to pixels: d(clip.xy / clip.w) times half the viewport.
  vec2 ndc = clip.xy / clip.w;
  vec3 rowX = vec3(uViewProjection[0][0], uViewProjection[1][0], uViewProjection[2][0]);
  vec3 rowY = vec3(uViewProjection[0][1], uViewProjection[1][1], uViewProjection[2][1]);
  vec3 rowW = vec3(uViewProjection[0][3], uViewProjection[1][3], uViewProjection[2][3]);
  vec3 jx = (rowX - ndc.x * rowW) * (0.5 * uViewport.x / clip.w);
  vec3 jy = (rowY - ndc.y * rowW) * (0.5 * uViewport.y / clip.w);
  // The screen covariance J S J^T, widened by 0.3 pixels squared so that no splat falls between pixels,
  // and its inverse, the conic the fragments weigh by.
  vec3 sx = shape * jx, sy = shape * jy;
  float xx = dot(jx, sx) + 0.3, xy = dot(jx, sy), yy = dot(jy, sy) + 0.3;
  float largest = 0.5 * (xx + yy) + length(vec2(0.5 * (xx - yy), xy));
  float size = min(6.0 * sqrt(largest) + 1.0, uLargestPoint);
  if (any(greaterThan(abs(ndc) - size / uViewport, vec2(1)))) return;
  gl_Position = clip;
  gl_PointSize = size;
  vSize = size;
  vConic = vec3(yy, -xy, xx) / (xx * yy - xy * xy);
  vColour = texelFetch(uColours, texel(i), 0);
}`;

  // The Gaussian's weight times the splat's opacity, premultiplied, for blending back to front.
  const kFragment = `#version 300 es
precision highp float;
flat in vec4 vColour;
flat in vec3 vConic;
flat in float vSize;
out vec4 colour;

void main() {
  // Pixels from the centre, y up as the screen's (the sprite's coordinates run down).
  vec2 d = (gl_PointCoord - 0.5) * vec2(vSize, -vSize);
  float power = 0.5 * (vConic.x * d.x * d.x + 2.0 * vConic.y * d.x * d.y + vConic.z * d.y * d.y);
  float alpha = vColour.a * exp(-power);
  if (alpha < 1.0 / 255.0) discard;
  colour = vec4(vColour.rgb * alpha, alpha);
}`;

  function compile(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost())
      throw new Error("splat shader: " + gl.getShaderInfoLog(shader));
    return shader;
  }
  const program = gl.createProgram();
  gl.attachShader(program, compile(gl.VERTEX_SHADER, kVertex));
  gl.attachShader(program, compile(gl.FRAGMENT_SHADER, kFragment));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost())
    throw new Error("splat program: " + gl.getProgramInfoLog(program));
  const uniform = (name) => gl.getUniformLocation(program, name);
  const u = {
    viewProjection: uniform("uViewProjection"),
    viewport: uniform("uViewport"),
  };
  const previous = gl.getParameter(gl.CURRENT_PROGRAM);
  gl.useProgram(program);
  const fit = context.fit || { centre: [0, 0, 0], scale: 1 };
  gl.uniform3fv(uniform("uCentre"), fit.centre);
  gl.uniform1f(uniform("uScale"), fit.scale);
  gl.uniform1i(uniform("uShift"), shift);
  gl.uniform1f(uniform("uLargestPoint"), gl.getParameter(gl.ALIASED_POINT_SIZE_RANGE)[1]);
  ["uCentres", "uShapes", "uColours", "uOrder"].forEach((name, unit) => gl.uniform1i(uniform(name), unit));
  gl.useProgram(previous);

  // A texture of `perSplat` texels per splat, `width` texels a row.
  function texture(internalFormat, perSplat) {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texStorage2D(gl.TEXTURE_2D, 1, internalFormat, width, Math.ceil((perSplat * n) / width));
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.bindTexture(gl.TEXTURE_2D, null);
    return t;
  }
  // Fills it from `data` as it is: whole rows, then the last one's part.
  function fill(t, format, type, data, perSplat) {
    const texels = perSplat * n, components = data.length / texels;
    const full = Math.floor(texels / width), rest = texels - full * width;
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    if (full) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, full, format, type, data, 0);
    const restFrom = full * width * components;
    if (rest) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, full, rest, 1, format, type, data, restFrom);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    gl.bindTexture(gl.TEXTURE_2D, null);
  }
  // The splats' data, and their order: splat order[j] is drawn j-th.
  const textures = [texture(gl.RGB32F, 1), texture(gl.RGB32F, 2), texture(gl.RGBA8, 1), texture(gl.R32UI, 1)];
  const orderTexture = textures[3];
  fill(textures[0], gl.RGB, gl.FLOAT, points, 1);
  fill(textures[1], gl.RGB, gl.FLOAT, covariance, 2);
  fill(textures[2], gl.RGBA, gl.UNSIGNED_BYTE, colours, 1);
  // No attributes: every vertex finds its splat from its number.
  const vao = gl.createVertexArray();

  // The depth along the view of a point, as the splats are sorted by it: clip w, for the points as stored.
  function depthOf(m) {
    const s = fit.scale, c = fit.centre;
    return [s * m[3], s * m[7], s * m[11], m[15] - s * (m[3] * c[0] + m[7] * c[1] + m[11] * c[2])];
  }

  function draw(view, turn, canvasWidth, canvasHeight) {
    // The view's matrix times the turn: the splats' shader and their depths take the world as stored.
    const viewProjection = new Float32Array(16);
    viewProjection.set(view.subarray(12, 16), 12);
    for (let c = 0; c < 3; ++c)
      for (let r = 0; r < 4; ++r)
        viewProjection[4 * c + r] =
          view[r] * turn[3 * c] + view[4 + r] * turn[3 * c + 1] + view[8 + r] * turn[3 * c + 2];
    const k = depthOf(viewProjection);
    if (!sorted) {
      // The first frame waits for its order, sorted here: the page is "ready" when it is drawn right.
      const order = spare || new Uint32Array(n);
      const ms = sortHere(k, order);
      stats.sorts += 1;
      stats.sortMs = ms;
      upload(order);
      sorted = k;
      spare = order;
    } else if (asked) {
      wanted = same(k, asked) ? null : k;
    } else if (!same(k, sorted)) {
      ask(k);
    }
    const previous = gl.getParameter(gl.CURRENT_PROGRAM);
    gl.useProgram(program);
    gl.uniformMatrix4fv(u.viewProjection, false, viewProjection);
    gl.uniform2f(u.viewport, canvasWidth, canvasHeight);
    textures.forEach((t, unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, t);
    });
    gl.activeTexture(gl.TEXTURE0);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.depthMask(false);
    gl.bindVertexArray(vao);
    gl.drawArrays(gl.POINTS, 0, n);
    gl.bindVertexArray(null);
    gl.depthMask(true);
    gl.disable(gl.BLEND);
    gl.useProgram(previous);
  }

  return { draw };
}
