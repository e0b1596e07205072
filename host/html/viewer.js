// ostrel's page viewer: draws the scene embedded in the page with WebGL2, lit and framed as `ostrel --png`
// draws it (host/render), and turns it under the pointer. The page is self-contained: the scene's JSON and
// its binary blocks (base64) are script elements of the page, this script is its only code.
(() => {
  "use strict";
  const started = performance.now();
  const root = document.documentElement;
  const $ = (id) => document.getElementById(id);
  const canvas = $("view"), help = $("help"), message = $("message");
  root.dataset.state = "loading";

  // The camera of host/render/Camera: eye 3.5 from the target, the unit sphere filling the smaller side
  // but for a tenth of margin.
  const kDistance = 3.5;
  const kHalfTangent = Math.tan(Math.asin(1 / kDistance)) * 1.1;
  const kNoNormal = 0x80008000;
  const kMaxLights = 16;  // directional lights the shader loops over; ambient parts are summed for any count
  const degree = Math.PI / 180;

  function fail(reason) {
    canvas.style.visibility = "hidden";
    message.textContent = reason;
    message.hidden = false;
    root.dataset.state = "error";
  }

  // ---- Data ----

  let scene = null;

  // One block's bytes: Uint8Array.fromBase64 where the browser has it (it skips the binary string),
  // else atob and a loop over its characters.
  function bytesOf(block) {
    const el = $("ostrel-data-" + block);
    if (!el) throw new Error("data block " + block + " is missing");
    const text = el.textContent;
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const binary = atob(text), n = binary.length, bytes = new Uint8Array(n);
    for (let i = 0; i < n; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  const kTypes = { float32: Float32Array, uint8: Uint8Array, uint32: Uint32Array };

  const kArrays = ["points", "colours", "normals", "triangles", "extraVertices", "remap", "faceColours"];

  // An object's arrays (all, or those named) as embedded, each checked to hold exactly its count;
  // absent ones are null. Decoded afresh on each call: the page keeps only the GPU's copies.
  function arraysOf(index, names = kArrays) {
    const o = scene.objects[index];
    if (!o) throw new RangeError("no object " + index);
    const out = {};
    for (const name of names) {
      const d = o[name];
      out[name] = null;
      if (!d) continue;
      const Type = kTypes[d.type];
      if (!Type) throw new Error(name + ": unknown type " + d.type);
      const bytes = bytesOf(d.block);
      if (bytes.byteLength !== d.count * Type.BYTES_PER_ELEMENT) throw new Error(name + ": wrong length");
      // fromBase64 and the fallback give a fresh buffer, so any type's alignment holds.
      out[name] = new Type(bytes.buffer, 0, d.count);
    }
    return out;
  }

  // The render vertices and indices of an object: points, colours and normals for N + E vertices
  // (extra vertex N + k a copy of point extraVertices[k]), triangles with the remap applied. Every index
  // is checked, so no draw reads past a buffer.
  function renderArrays(o, a) {
    const n = o.vertices;
    const { points, colours, normals, extraVertices: extra, remap } = a;
    const e = extra ? extra.length : 0, count = n + e;
    if (!points || points.length !== 3 * n) throw new Error("points: wrong count");
    if (colours && colours.length !== 3 * n) throw new Error("colours: wrong count");
    if (normals && normals.length !== count) throw new Error("normals: wrong count");
    let positions = points, rgb = colours;
    if (e) {
      positions = new Float32Array(3 * count);
      positions.set(points);
      if (colours) (rgb = new Uint8Array(3 * count)).set(colours);
      for (let k = 0; k < e; ++k) {
        const v = extra[k], to = 3 * (n + k);
        if (v >= n) throw new Error("extraVertices: index out of range");
        positions.copyWithin(to, 3 * v, 3 * v + 3);
        if (rgb) rgb.copyWithin(to, 3 * v, 3 * v + 3);
      }
    }
    let indices = a.triangles;
    if (indices) {
      if (indices.length % 3) throw new Error("triangles: not a multiple of three");
      let most = 0;
      for (let i = 0; i < indices.length; ++i) if (indices[i] > most) most = indices[i];
      if (indices.length && most >= n) throw new Error("triangles: index out of range");
      if (remap && remap.length) {
        if (remap.length % 2) throw new Error("remap: odd count");
        indices = indices.slice();
        for (let i = 0; i < remap.length; i += 2) {
          const corner = remap[i], vertex = remap[i + 1];
          if (corner >= indices.length || vertex >= count) throw new Error("remap: index out of range");
          indices[corner] = vertex;
        }
      }
    }
    // The point each render vertex is drawn for, when they are not the same: a property's colours follow it.
    const pointOf = (v) => (v < n ? v : extra[v - n]);
    let source = null;
    if (e) {
      source = new Uint32Array(count);
      for (let v = 0; v < count; ++v) source[v] = pointOf(v);
    }
    const faceColours = a.faceColours;
    if (!faceColours) return { positions, rgb, normals, indices, flat: false, source };
    // A colour per face: every corner its own render vertex, in its triangle's colour.
    if (!indices || faceColours.length !== indices.length) throw new Error("faceColours: wrong count");
    const corners = indices.length;
    const flatPositions = new Float32Array(3 * corners), flatNormals = normals ? new Uint32Array(corners) : null;
    const flatColours = new Uint8Array(3 * corners);
    for (let k = 0; k < corners; ++k) {
      const v = indices[k], t = 3 * Math.floor(k / 3);
      flatPositions.set(positions.subarray(3 * v, 3 * v + 3), 3 * k);
      flatColours.set(faceColours.subarray(t, t + 3), 3 * k);
      if (flatNormals) flatNormals[k] = normals[v];
    }
    const sequence = new Uint32Array(corners);
    for (let k = 0; k < corners; ++k) sequence[k] = k;
    source = new Uint32Array(corners);
    for (let k = 0; k < corners; ++k) source[k] = pointOf(indices[k]);
    return { positions: flatPositions, rgb: flatColours, normals: flatNormals, indices: sequence, flat: true, source };
  }

  // ---- GL ----

  const kVertex = `#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColour;
layout(location = 2) in uint aNormal;
uniform mat4 uViewProjection;
uniform mat3 uTurn;
uniform vec3 uCentre;
uniform float uScale, uPointWorld, uPointScale, uPointLeast, uPointMost;
uniform int uMode;
out vec3 vWorld, vColour, vNormal;
flat out float vPointSize;

// CornerNormals::Unpack: octahedral, u in the high 16 bits and v in the low, signed; kNoNormal is zero.
vec3 unpack(uint p) {
  if (p == 0x80008000u) return vec3(0);
  float u = float(int(p) >> 16) / 32767.0, v = float(int(p << 16) >> 16) / 32767.0;
  vec3 n = vec3(u, v, 1.0 - abs(u) - abs(v));
  if (n.z < 0.0) n.xy = (1.0 - abs(n.yx)) * vec2(u >= 0.0 ? 1.0 : -1.0, v >= 0.0 ? 1.0 : -1.0);
  return normalize(n);
}

void main() {
  // The model turned so that its up axis points up (host/render/UpAxis's turns, from the JSON).
  vWorld = uTurn * ((aPosition - uCentre) * uScale);
  vColour = aColour;
  vNormal = uTurn * unpack(aNormal);
  gl_Position = uViewProjection * vec4(vWorld, 1);
  // A point that is not finite is left out, as the picture leaves it out: moved beyond the far plane,
  // since what GL does with a position of infinities or NaN is undefined. (Faces with such a vertex are
  // not in the page at all.)
  if (!all(lessThanEqual(abs(aPosition), vec3(3.4028235e38)))) gl_Position = vec4(0, 0, 2, 1);
  // Wireframe lines are drawn a little nearer than their faces, so that they win the depth test. (A
  // polygon offset on the faces instead would let faces seen from behind show through at silhouettes.)
  if (uMode == 1) gl_Position.z -= 4e-4 * gl_Position.w;
  // A disc's radius: its world radius seen at its depth, within the least and the largest in pixels; the
  // sprite is a pixel wider than the disc, for its smooth edge.
  float radius = clamp(uPointWorld * uPointScale / max(gl_Position.w, 1e-6), uPointLeast, uPointMost);
  vPointSize = 2.0 * radius + 1.0;
  gl_PointSize = vPointSize;
}`;

  // Lighting::Shade and ShadePoint of host/render/Lighting, per fragment in world space, with the normals
  // and winding of SceneRenderer's Shade; uMode 0 surfaces, 1 wireframe lines, 2 point discs.
  const kFragment = `#version 300 es
precision highp float;
precision highp int;
in vec3 vWorld, vColour, vNormal;
flat in float vPointSize;
uniform int uMode, uLights;
uniform bool uFlat, uWinding, uHasColour;
uniform vec3 uEye, uAmbient, uDiffuse, uSpecular, uLightAmbient, uBack, uLine;
uniform float uFactor, uFill, uEyeLight;
uniform vec3 uToLight[${kMaxLights}], uLightDiffuse[${kMaxLights}], uLightSpecular[${kMaxLights}];
out vec4 colour;

void main() {
  if (uMode == 1) { colour = vec4(uLine, 1); return; }
  vec3 diffuse = uDiffuse, ambient = uAmbient;
  if (uHasColour) {
    diffuse = vColour;
    ambient = vColour * ((uAmbient.r + uAmbient.g + uAmbient.b) / 3.0);
  }
  vec3 toEye = normalize(uEye - vWorld);
  float smoothLength = length(vNormal);
  float alpha = 1.0;
  vec3 n;
  if (uMode == 2) {
    // A disc of radius (vPointSize - 1) / 2 pixels: the sprite has half a pixel to spare all round for
    // the edge, whose coverage goes to the samples (alpha to coverage), so that it is smooth too.
    alpha = clamp(vPointSize * (1.0 - 2.0 * length(gl_PointCoord - 0.5)) * 0.5, 0.0, 1.0);
    if (alpha <= 0.0) discard;
    // A point without a normal faces the eye and is lit from it alone; one with a normal is lit as a
    // surface, on the side the eye sees.
    if (smoothLength <= 1e-6) {
      colour = vec4(clamp(diffuse * uEyeLight + ambient * uLightAmbient, 0.0, 1.0), alpha);
      return;
    }
    vec3 s = vNormal / smoothLength;
    n = dot(s, toEye) < 0.0 ? -s : s;
  } else {
    // The face's own normal, from the screen derivatives: it always points to the eye's side.
    vec3 face = cross(dFdx(vWorld), dFdy(vWorld));
    float area = dot(face, face);
    n = area > 0.0 ? face * inversesqrt(area) : toEye;
    if (!uFlat && smoothLength > 1e-6) {
      vec3 s = vNormal / smoothLength;
      n = dot(s, n) < 0.0 ? -s : s;
    }
    if (uWinding && !gl_FrontFacing) diffuse = uBack;
  }
  vec3 c = diffuse * (uFill * 0.5 * (1.0 + dot(n, toEye))) + ambient * uLightAmbient;
  for (int i = 0; i < uLights; ++i) {
    float incidence = dot(n, uToLight[i]);
    if (incidence <= 0.0) continue;
    c += diffuse * uLightDiffuse[i] * incidence;
    vec3 halfway = uToLight[i] + toEye;
    if (dot(halfway, halfway) == 0.0) continue;
    float cosine = dot(n, normalize(halfway));
    if (cosine > 0.0) c += uSpecular * uLightSpecular[i] * pow(cosine, uFactor);
  }
  colour = vec4(clamp(c, 0.0, 1.0), alpha);
}`;

  let gl = null, program = null, uniforms = {}, objects = [];

  function compile(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost())
      throw new Error("shader: " + gl.getShaderInfoLog(shader));
    return shader;
  }

  function buffer(target, data) {
    const b = gl.createBuffer();
    gl.bindBuffer(target, b);
    gl.bufferData(target, data, gl.STATIC_DRAW);
    return b;
  }

  // Compiles the program and sends every object to the GPU. Run again when a lost context comes back.
  function setUp() {
    program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, kVertex));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, kFragment));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost())
      throw new Error("program: " + gl.getProgramInfoLog(program));
    gl.useProgram(program);
    uniforms = {};
    const count = gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS);
    for (let i = 0; i < count; ++i) {
      const name = gl.getActiveUniform(program, i).name.replace("[0]", "");
      uniforms[name] = gl.getUniformLocation(program, name);
    }
    setLights();

    objects = scene.objects.map((o, i) => {
      const a = arraysOf(i), r = renderArrays(o, a);
      const vao = gl.createVertexArray();
      gl.bindVertexArray(vao);
      const positions = buffer(gl.ARRAY_BUFFER, r.positions);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, 0);
      const fileColours = r.rgb ? buffer(gl.ARRAY_BUFFER, r.rgb) : null;
      if (r.rgb) {
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(1, 3, gl.UNSIGNED_BYTE, true, 0, 0);
      }
      if (r.normals) {
        buffer(gl.ARRAY_BUFFER, r.normals);
        gl.enableVertexAttribArray(2);
        gl.vertexAttribIPointer(2, 1, gl.UNSIGNED_INT, 0, 0);
      }
      const triangles = r.indices && !o.pointCloud ? r.indices.length : 0;
      if (triangles) buffer(gl.ELEMENT_ARRAY_BUFFER, r.indices);
      gl.bindVertexArray(null);
      // A splat capture's splats (viewer-splats.js), drawn in place of its points.
      const splats = ostrelSplats({ gl, object: o, index: i, points: a.points, bytesOf, fit: scene.fit, redraw,
                                    hooks });
      const vertices = r.positions.length / 3;
      return {
        o, index: i, vao, positions, triangles, hasColour: !!r.rgb, flat: r.flat, lines: null,
        fileColours, propertyColours: null, source: r.source, vertices, splats,
      };
    });
    // Attributes an object lacks read these constants: no colour, and no normal (the face's is used).
    gl.vertexAttrib4f(1, 0, 0, 0, 1);
    gl.vertexAttribI4ui(2, kNoNormal, 0, 0, 0);
    colourBy(colouredBy);
  }

  function setLights() {
    const toLight = [], diffuse = [], specular = [], ambient = [0, 0, 0];
    for (const l of scene.lights || []) {
      for (let k = 0; k < 3; ++k) ambient[k] += l.ambient[k];
      const d = l.direction, length = d ? Math.hypot(d[0], d[1], d[2]) : 0;
      if (!(length > 0) || toLight.length >= 3 * kMaxLights) continue;
      toLight.push(d[0] / length, d[1] / length, d[2] / length);
      diffuse.push(...l.diffuse);
      specular.push(...l.specular);
    }
    gl.uniform1i(uniforms.uLights, toLight.length / 3);
    if (toLight.length) {
      gl.uniform3fv(uniforms.uToLight, toLight);
      gl.uniform3fv(uniforms.uLightDiffuse, diffuse);
      gl.uniform3fv(uniforms.uLightSpecular, specular);
    }
    gl.uniform3fv(uniforms.uLightAmbient, ambient);
    gl.uniform3fv(uniforms.uBack, scene.backColour || [0.6, 0.15, 0.15]);
    gl.uniform1f(uniforms.uFill, scene.fill ?? 0.4);
    gl.uniform1f(uniforms.uEyeLight, scene.eyeLight ?? 0.85);
    const b = scene.background || [0, 0, 0];
    gl.clearColor(b[0], b[1], b[2], 1);
    const fit = scene.fit || { centre: [0, 0, 0], scale: 1 };
    gl.uniform3fv(uniforms.uCentre, fit.centre);
    gl.uniform1f(uniforms.uScale, fit.scale);
  }

  // The wireframe's line indices, made on first use: each triangle's three edges, from the embedded
  // triangles (they index the points, the first N render vertices), over the object's position buffer.
  function linesOf(object) {
    if (!object.lines) {
      // A colour per face gave every corner its own render vertex, in the triangles' order.
      let t = arraysOf(object.index, ["triangles"]).triangles;
      if (object.flat) t = t.map((_, k) => k);
      const lines = new Uint32Array(2 * t.length);
      for (let i = 0, j = 0; i < t.length; i += 3, j += 6) {
        lines[j] = lines[j + 5] = t[i];
        lines[j + 1] = lines[j + 2] = t[i + 1];
        lines[j + 3] = lines[j + 4] = t[i + 2];
      }
      const vao = gl.createVertexArray();
      gl.bindVertexArray(vao);
      gl.bindBuffer(gl.ARRAY_BUFFER, object.positions);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, 0);
      buffer(gl.ELEMENT_ARRAY_BUFFER, lines);
      gl.bindVertexArray(null);
      object.lines = { vao, count: lines.length };
    }
    return object.lines;
  }

  // ---- Colour by a property ----

  // The property the points are coloured by: its number in scene.properties, or -1 for the file's colours.
  let colouredBy = -1;

  // Colours every object by property k (its steps through its colour map, both from the JSON), or by the
  // file's own colours when k is -1 or the object has no such property.
  function colourBy(k) {
    const property = (scene.properties || [])[k];
    colouredBy = property ? k : -1;
    for (const object of objects) {
      gl.bindVertexArray(object.vao);
      if (object.propertyColours) gl.deleteBuffer(object.propertyColours);
      object.propertyColours = null;
      if (property && property.object === object.index) {
        const steps = bytesOf(property.block), table = scene.colourMaps[property.map];
        if (steps.length !== property.count || property.count !== object.o.vertices)
          throw new Error("property " + k + ": wrong count");
        if (!table || table.length !== 768) throw new Error("property " + k + ": no colour map");
        const n = object.vertices, source = object.source, rgb = new Uint8Array(3 * n);
        for (let v = 0; v < n; ++v) {
          const at = 3 * steps[source ? source[v] : v];
          rgb[3 * v] = table[at];
          rgb[3 * v + 1] = table[at + 1];
          rgb[3 * v + 2] = table[at + 2];
        }
        object.propertyColours = buffer(gl.ARRAY_BUFFER, rgb);
      }
      const colours = object.propertyColours || object.fileColours;
      object.hasColour = !!colours;
      if (colours) {
        gl.bindBuffer(gl.ARRAY_BUFFER, colours);
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(1, 3, gl.UNSIGNED_BYTE, true, 0, 0);
      } else {
        gl.disableVertexAttribArray(1);
      }
    }
    gl.bindVertexArray(null);
    showLegend();
  }

  // A number for the legend: six significant digits at most.
  const legendNumber = (x) => String(Number(x.toPrecision(6)));

  // The legend of the property the points are coloured by: viridis's bar between the values of its ends,
  // or a swatch for each label.
  function showLegend() {
    const legend = $("legend"), property = (scene.properties || [])[colouredBy];
    const select = $("colour-by");
    if (select) select.value = String(colouredBy);
    if (!legend) return;
    legend.textContent = "";
    legend.hidden = !property;
    if (!property) return;
    const table = scene.colourMaps[property.map];
    const rgb = (b) => `rgb(${table[3 * b]},${table[3 * b + 1]},${table[3 * b + 2]})`;
    const item = (className, text) => {
      const element = document.createElement("span");
      element.className = className;
      if (text !== undefined) element.textContent = text;
      return element;
    };
    if (property.values) {
      property.values.forEach((value, k) => {
        const entry = item("label");
        const swatch = item("swatch");
        swatch.style.background = rgb(k);
        entry.append(swatch, legendNumber(value));
        legend.append(entry);
      });
      return;
    }
    const bar = item("bar"), stops = [];
    for (let b = 0; b <= 254; b += 254 / 16) stops.push(rgb(Math.round(b)));
    bar.style.background = `linear-gradient(to right, ${stops.join(", ")})`;
    legend.append(bar, item("lo", legendNumber(property.lo)), item("hi", legendNumber(property.hi)));
  }

  // ---- View ----

  const toggles = { w: false, b: false, f: false };
  let start = null, view = null;
  const kUpAxes = ["x", "y", "z", "-x", "-y", "-z"];
  let up = "y";  // the model's axis drawn pointing up

  function defaultView() {
    const v = scene.view || {};
    const azimuth = Number.isFinite(v.azimuth) ? v.azimuth : -30;
    return { azimuth, elevation: Number.isFinite(v.elevation) ? v.elevation : 20 };
  }

  // The parts of the URL's fragment, decoded ("view=0,90", "up=z").
  function hashParts() {
    return location.hash.replace(/^#/, "").split("&").filter((part) => part).map((part) => {
      try {
        return decodeURIComponent(part);
      } catch {
        return part;  // a malformed escape: the part as it stands (and so most likely ignored)
      }
    });
  }

  // `#view=AZ,EL` (degrees, as ostrel's --view), or null when the fragment has none or a bad one.
  function hashView() {
    for (const text of hashParts()) {
      const m = /^view=([^,]+),([^,]+)$/.exec(text);
      if (!m) continue;
      const azimuth = Number(m[1]), elevation = Number(m[2]);
      if (Math.abs(azimuth) <= 360 && Math.abs(elevation) <= 90) return { azimuth, elevation };
    }
    return null;
  }

  // `#up=AXIS` (as ostrel's --up), or null when the fragment has none or a bad one.
  function hashUp() {
    for (const text of hashParts()) {
      const m = /^up=(.*)$/.exec(text);
      if (m && kUpAxes.includes(m[1])) return m[1];
    }
    return null;
  }

  // Turns the model so that `axis` points up, and shows it in the panel and in the link.
  function turnUp(axis, inLink) {
    up = scene.turns && scene.turns[axis] ? axis : "y";
    const select = $("up");
    if (select) select.value = up;
    if (inLink) {
      const parts = hashParts().filter((part) => !part.startsWith("up="));
      parts.push("up=" + up);
      history.replaceState(null, "", "#" + parts.join("&"));
    }
  }

  function fit() {
    view = { azimuth: start.azimuth, elevation: start.elevation, distance: kDistance, target: [0, 0, 0] };
  }

  // The camera's frame, as host/render/Camera: right level, up = right x forward.
  function frame() {
    const a = view.azimuth * degree, e = view.elevation * degree;
    const back = [Math.sin(a) * Math.cos(e), Math.sin(e), Math.cos(a) * Math.cos(e)];
    const right = [Math.cos(a), 0, -Math.sin(a)];
    const up = [  // right x forward, forward = -back
      -(right[1] * back[2] - right[2] * back[1]),
      -(right[2] * back[0] - right[0] * back[2]),
      -(right[0] * back[1] - right[1] * back[0]),
    ];
    const eye = view.target.map((t, k) => t + back[k] * view.distance);
    return { back, right, up, eye };
  }

  function viewProjection(f, width, height) {
    // Depth only has to hold the unit sphere: near and far hug it, within what the eye can see.
    const toCentre = Math.hypot(...f.eye);
    const far = toCentre + 1.5, near = Math.max(far * 1e-4, Math.max(toCentre - 1.5, 0.01));
    const focal = 1 / kHalfTangent, side = Math.min(width, height);
    const sx = (focal * side) / width, sy = (focal * side) / height;
    const depth = -(far + near) / (far - near), shift = (-2 * far * near) / (far - near);
    const { right: r, up: u, back: b, eye } = f;
    const dot = (v) => v[0] * eye[0] + v[1] * eye[1] + v[2] * eye[2];
    // Projection times the view matrix (rows right, up, back; translation -eye), column-major.
    const m = new Float32Array(16);
    for (let c = 0; c < 3; ++c) {
      m[4 * c] = sx * r[c];
      m[4 * c + 1] = sy * u[c];
      m[4 * c + 2] = depth * b[c];
      m[4 * c + 3] = -b[c];
    }
    m[12] = -sx * dot(r);
    m[13] = -sy * dot(u);
    m[14] = -depth * dot(b) + shift;
    m[15] = dot(b);
    return m;
  }

  // The canvas's size in device pixels, as the window shows it; true when it changed.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      return true;
    }
    return false;
  }

  // A cloud's discs: kRadiusPerSpacing times as wide in radius as its points lie apart (the typical
  // distance to a near neighbour, from the JSON), so that they close a scanned surface, seen at their depth,
  // so that they follow the zoom; at least kLeastRadius device pixels (and a 128th of the smaller side for a
  // cloud of kFewPoints points or fewer, so that they stay easy to see), at most a 96th of it at the fitted
  // distance (more as the view comes nearer).
  const kRadiusPerSpacing = 1.25, kLeastRadius = 2, kFewPoints = 500;
  function pointSizes(o, width, height) {
    const side = Math.min(width, height);
    let points = 0;
    for (const c of scene.objects) if (c.pointCloud) points += c.vertices;
    const least = Math.max(kLeastRadius, points <= kFewPoints ? side / 128 : 0);
    const most = Math.max(least, ((side / 96) * kDistance) / view.distance);
    const world = Number.isFinite(o.spacing) && o.spacing > 0 ? kRadiusPerSpacing * o.spacing : 0;
    return { world, scale: side / (2 * kHalfTangent), least, most };
  }

  function draw() {
    if (!gl || gl.isContextLost()) return;
    const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
    gl.viewport(0, 0, width, height);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.useProgram(program);
    const f = frame();
    const matrix = viewProjection(f, width, height);
    gl.uniformMatrix4fv(uniforms.uViewProjection, false, matrix);
    gl.uniform3fv(uniforms.uEye, f.eye);
    gl.uniform1i(uniforms.uFlat, toggles.f);
    gl.uniform1i(uniforms.uWinding, toggles.b);
    const turn = (scene.turns && scene.turns[up]) || [1, 0, 0, 0, 1, 0, 0, 0, 1];
    gl.uniformMatrix3fv(uniforms.uTurn, false, turn);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    for (const object of objects) {
      const m = object.o.material || {};
      gl.uniform3fv(uniforms.uAmbient, m.ambient || [0.1, 0.1, 0.1]);
      gl.uniform3fv(uniforms.uDiffuse, m.diffuse || [0.6, 0.6, 0.6]);
      gl.uniform3fv(uniforms.uSpecular, m.specular || [0.3, 0.3, 0.3]);
      gl.uniform1f(uniforms.uFactor, m.factor ?? 20);
      gl.uniform1i(uniforms.uHasColour, object.hasColour);
      // Wireframe lines dark, but light on a dark material (vertex colours count as light: most are).
      const d = m.diffuse || [0.6, 0.6, 0.6];
      const dark = !object.hasColour && 0.3 * d[0] + 0.59 * d[1] + 0.11 * d[2] < 0.15;
      gl.uniform3fv(uniforms.uLine, dark ? [0.85, 0.85, 0.85] : [0.08, 0.08, 0.1]);
      if (object.splats) {
        object.splats.draw(matrix, turn, width, height);
        continue;
      }
      gl.bindVertexArray(object.vao);
      if (object.o.pointCloud) {
        const sizes = pointSizes(object.o, width, height);
        gl.uniform1f(uniforms.uPointWorld, sizes.world);
        gl.uniform1f(uniforms.uPointScale, sizes.scale);
        gl.uniform1f(uniforms.uPointLeast, sizes.least);
        gl.uniform1f(uniforms.uPointMost, sizes.most);
        gl.uniform1i(uniforms.uMode, 2);
        gl.enable(gl.SAMPLE_ALPHA_TO_COVERAGE);
        gl.drawArrays(gl.POINTS, 0, object.o.vertices);
        gl.disable(gl.SAMPLE_ALPHA_TO_COVERAGE);
        continue;
      }
      if (!object.triangles) continue;
      gl.uniform1i(uniforms.uMode, 0);
      gl.drawElements(gl.TRIANGLES, object.triangles, gl.UNSIGNED_INT, 0);
      if (toggles.w) {
        const lines = linesOf(object);
        gl.uniform1i(uniforms.uMode, 1);
        gl.bindVertexArray(lines.vao);
        gl.drawElements(gl.LINES, lines.count, gl.UNSIGNED_INT, 0);
      }
    }
    gl.bindVertexArray(null);
  }

  // Frames are drawn on demand: at most one per display frame, none while nothing changes.
  let queued = false;
  function redraw() {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => {
      queued = false;
      draw();
    });
  }

  // ---- Help line: the keys, with the toggles' states; each item also works as a button, for touch ----

  const helpItems = {};
  function buildHelp() {
    const parts = help.textContent.split("·").map((s) => s.trim());
    help.textContent = "";
    parts.forEach((text, i) => {
      if (i) help.append(" · ");
      // Each item is kept on one line; the line breaks between items.
      const item = document.createElement("span");
      const m = /^(.*\bor )?([a-z]) (.*)$/.exec(text);
      const key = m && (m[2] in toggles || m[2] === "r") ? m[2] : null;
      if (key) {
        // "double-click or r fit": the alternative stays text, the key and its word are the button.
        const button = document.createElement("button");
        button.type = "button";
        const kbd = document.createElement("kbd");
        kbd.textContent = key;
        button.append(kbd, " " + m[3]);
        button.addEventListener("click", () => press(key));
        helpItems[key] = button;
        item.append(m[1] || "", button);
      } else {
        item.textContent = text;
      }
      help.append(item);
    });
    showToggles();
  }

  function showToggles() {
    for (const key in toggles) {
      const item = helpItems[key];
      if (!item) continue;
      item.classList.toggle("on", toggles[key]);
      item.setAttribute("aria-pressed", String(toggles[key]));
    }
  }

  function press(key) {
    if (key === "r") fit();
    else toggles[key] = !toggles[key];
    showToggles();
    redraw();
  }

  // ---- Input ----

  const pointers = new Map();
  let gesture = null;  // the pointers' positions and the view when the current gesture began

  function begin() {
    const list = [...pointers.values()];
    gesture = { list: list.map((p) => ({ ...p })), view: { ...view, target: [...view.target] } };
  }

  const smallerSide = () => Math.max(1, Math.min(canvas.clientWidth, canvas.clientHeight));  // CSS pixels

  // Moves the target by a canvas offset in CSS pixels, so that the model follows the pointer.
  function pan(from, dx, dy) {
    const f = frame();
    const perPixel = (2 * view.distance * kHalfTangent) / smallerSide();
    view.target = from.map((t, k) => t - (f.right[k] * dx - f.up[k] * dy) * perPixel);
  }

  function zoom(factor) {
    view.distance = Math.min(kDistance * 20, Math.max(0.05, view.distance * factor));
  }

  function move() {
    const now = [...pointers.values()], was = gesture.list, g = gesture.view;
    if (now.length === 1) {
      const p = now[0], q = was[0], dx = p.x - q.x, dy = p.y - q.y;
      if (p.pan) {
        pan(g.target, dx, dy);
      } else {
        // A drag across the smaller side turns the model half a turn.
        const perPixel = 180 / smallerSide();
        let azimuth = g.azimuth - dx * perPixel;
        azimuth -= 360 * Math.round(azimuth / 360);
        view.azimuth = azimuth;
        view.elevation = Math.max(-90, Math.min(90, g.elevation + dy * perPixel));
      }
    } else if (now.length >= 2) {
      const mid = (l) => [(l[0].x + l[1].x) / 2, (l[0].y + l[1].y) / 2];
      const apart = (l) => Math.hypot(l[0].x - l[1].x, l[0].y - l[1].y) || 1;
      const a = mid(now), b = mid(was);
      view.distance = g.distance;
      zoom(apart(was) / apart(now));
      pan(g.target, a[0] - b[0], a[1] - b[1]);
    }
    redraw();
  }

  let lastTap = null;  // a touch's time and place, for double taps (touch gives no dblclick everywhere)

  function listen() {
    canvas.addEventListener("pointerdown", (e) => {
      if (e.pointerType === "touch" && !pointers.size) {
        const tap = { t: e.timeStamp, x: e.clientX, y: e.clientY };
        if (lastTap && tap.t - lastTap.t < 300 && Math.hypot(tap.x - lastTap.x, tap.y - lastTap.y) < 30) {
          press("r");
          lastTap = null;
        } else {
          lastTap = tap;
        }
      }
      canvas.setPointerCapture(e.pointerId);
      const pan = e.button === 2 || e.button === 1 || e.shiftKey;  // right, middle or shift
      pointers.set(e.pointerId, { x: e.clientX, y: e.clientY, pan });
      begin();
      e.preventDefault();
    });
    canvas.addEventListener("pointermove", (e) => {
      const p = pointers.get(e.pointerId);
      if (!p) return;
      p.x = e.clientX;
      p.y = e.clientY;
      move();
    });
    const end = (e) => {
      if (!pointers.delete(e.pointerId)) return;
      begin();
    };
    canvas.addEventListener("pointerup", end);
    canvas.addEventListener("pointercancel", end);
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("dblclick", () => press("r"));
    canvas.addEventListener(
      "wheel",
      (e) => {
        e.preventDefault();
        const lines = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1;
        zoom(Math.exp(Math.max(-100, Math.min(100, e.deltaY * lines)) * 0.002));
        if (gesture) begin();
        redraw();
      },
      { passive: false },
    );
    window.addEventListener("keydown", (e) => {
      if (e.ctrlKey || e.metaKey || e.altKey || e.repeat) return;
      if (e.target instanceof HTMLSelectElement) return;  // the panel's choices take their own keys
      const key = e.key.toLowerCase();
      if (key in toggles || key === "r") press(key);
    });
    window.addEventListener("hashchange", () => {
      start = hashView() || defaultView();
      turnUp(hashUp() || scene.up || "y", false);
      press("r");
    });
    $("up")?.addEventListener("change", (e) => {
      turnUp(e.target.value, true);
      redraw();
    });
    $("colour-by")?.addEventListener("change", (e) => {
      try {
        colourBy(Number(e.target.value));
      } catch (error) {
        fail(String(error.message || error));
      }
      redraw();
    });
    // Drawn at once when the size changes, before the browser shows the cleared canvas.
    const resized = () => {
      if (fitCanvas()) draw();
    };
    new ResizeObserver(resized).observe(canvas);
    window.addEventListener("resize", resized);  // the pixel ratio may change alone (browser zoom)
    canvas.addEventListener("webglcontextlost", (e) => e.preventDefault());
    canvas.addEventListener("webglcontextrestored", () => {
      try {
        setUp();
        draw();
      } catch (error) {
        fail(String(error.message || error));
      }
    });
  }

  // ---- Start ----

  const hooks = {
    scene: null,
    arrays: (index) => arraysOf(index),
    view: () => view && { ...view, target: [...view.target] },
    up: () => up,
    colouredBy: () => colouredBy,
    loadMs: null,
    // Sets the viewpoint as ostrel's --view does (target and distance as fitted) and draws at once.
    setView(azimuth, elevation) {
      if (!(Math.abs(azimuth) <= 360 && Math.abs(elevation) <= 90)) throw new RangeError("view out of range");
      view = { azimuth, elevation, distance: kDistance, target: [0, 0, 0] };
      draw();
    },
  };

  try {
    scene = hooks.scene = JSON.parse($("ostrel-scene").textContent);
    window.ostrelViewer = hooks;
    const b = (scene.background || [0, 0, 0]).map((c) => Math.round(Math.min(1, Math.max(0, c)) * 255));
    document.body.style.background = `rgb(${b.join(",")})`;
    // The blocks are little-endian, as every machine WebGL runs on.
    if (new Uint8Array(new Uint32Array([1]).buffer)[0] !== 1) throw new Error("a big-endian machine");
    for (const d of document.querySelectorAll("#panel details")) d.open = false;
    buildHelp();
    // Splats are smooth of themselves: multisampling would only slow them (threefold, drawn on the CPU).
    const antialias = !scene.objects.some((o) => o.splats);
    gl = canvas.getContext("webgl2", { antialias, preserveDrawingBuffer: true, alpha: false });
    if (!gl) {
      fail("This page needs WebGL2, which this browser does not offer.");
      return;
    }
    start = hashView() || defaultView();
    turnUp(hashUp() || scene.up || "y", false);
    colouredBy = Number.isInteger(scene.colourBy) ? scene.colourBy : -1;
    fit();
    setUp();
    fitCanvas();
    draw();
    // Read a pixel so that the time counts the frame's drawing, not only its commands.
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    hooks.loadMs = performance.now() - started;
    listen();
    root.dataset.state = "ready";
  } catch (error) {
    fail("The scene could not be shown: " + (error.message || error));
  }
})();
