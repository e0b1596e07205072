#!/usr/bin/env python3
"""Writes vase.ply: a small vase turned about +y, coloured per vertex by height
and angle, with a flat base (a sharp crease) and smooth curved sides."""
import colorsys
import math
import sys

SEGMENTS = 24
# (radius, height) from the base up; the side curves, the base is flat.
PROFILE = [(0.55, -1.0), (0.8, -0.6), (0.85, -0.2), (0.6, 0.3), (0.4, 0.6), (0.45, 0.85), (0.6, 1.0)]

vertices, faces = [], []
for ring, (radius, height) in enumerate(PROFILE):
    for s in range(SEGMENTS):
        angle = 2 * math.pi * s / SEGMENTS
        hue = (ring / len(PROFILE) * 0.8 + 0.15 * math.sin(angle)) % 1.0
        r, g, b = colorsys.hsv_to_rgb(hue, 0.75, 1.0)
        vertices.append((radius * math.sin(angle), height, radius * math.cos(angle),
                         round(r * 255), round(g * 255), round(b * 255)))
for ring in range(len(PROFILE) - 1):
    for s in range(SEGMENTS):
        a, b = ring * SEGMENTS + s, ring * SEGMENTS + (s + 1) % SEGMENTS
        faces.append((a, b, b + SEGMENTS, a + SEGMENTS))  # counter-clockwise seen from outside
faces.append(tuple(reversed(range(SEGMENTS))))  # the base, facing down

out = open(sys.argv[1] if len(sys.argv) > 1 else "vase.ply", "w")
out.write("ply\nformat ascii 1.0\ncomment a vase coloured per vertex, made by vase.py\n")
out.write(f"element vertex {len(vertices)}\nproperty float x\nproperty float y\nproperty float z\n")
out.write("property uchar red\nproperty uchar green\nproperty uchar blue\n")
out.write(f"element face {len(faces)}\nproperty list uchar int vertex_indices\nend_header\n")
for x, y, z, r, g, b in vertices:
    out.write(f"{x:.4g} {y:.4g} {z:.4g} {r} {g} {b}\n")
for f in faces:
    out.write(f"{len(f)} {' '.join(map(str, f))}\n")
