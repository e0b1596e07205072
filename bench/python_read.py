#!/usr/bin/env python3
# Benchmark - ostrel.read in-process from Python against Open3D and meshio on ply_bench's models, paired rounds.
"""Times ostrel.read from Python against Open3D and meshio on ply_bench's models.

Each reader is timed in-process, time.perf_counter() around the call (for
ostrel the call and taking the mesh's points and faces, which the peers
return), on the same file in the same round; rounds alternate the order of
the readers, and the table shows each reader's median and the median of the
rounds' paired ratios (the fastest peer's time over ostrel's). Open3D reads
meshes with o3d.io.read_triangle_mesh and clouds (no face element) with
o3d.t.io.read_point_cloud; meshio with meshio.read. Before timing, the tori
read by ostrel.read are checked against what ostrel's C++ reader holds: the
file the ostrel host writes back with --ply, every value bit for bit.

Run with Debian's interpreter (python3-numpy, python3-open3d, python3-meshio)
and the build tree's package:

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_read.py

The models are ply_bench's (build/release/bench/ply_bench --dir D writes them;
/tmp/ply_bench by default).
"""

import argparse
import gc
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import ostrel

HERE = os.path.dirname(os.path.abspath(__file__))
ENCODINGS = {"ascii": "ascii", "le": "binary_le", "be": "binary_be"}


def ostrel_reader(threads):
    def read(path):
        data = ostrel.read(path, threads=threads)
        mesh = data.mesh
        return data, mesh.points, mesh.faces

    return read


def open3d_reader(path):
    import open3d as o3d

    with open(path, "rb") as file:
        header = file.read(65536).split(b"end_header", 1)[0]
    if b"\nelement face " in header and b"\nelement face 0\n" not in header:
        return o3d.io.read_triangle_mesh(path)
    return o3d.t.io.read_point_cloud(path)


def meshio_reader(path):
    import meshio

    return meshio.read(path, file_format="ply")


def check_torus(path, ostrel_host):
    """The arrays ostrel.read returns against the C++ reader's document, as the host writes it back."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "torus.ply")
        subprocess.run([ostrel_host, "--quiet", "--ply", copy, "--encoding", "binary_little_endian", path],
                       check=True)
        raw = open(copy, "rb").read()
    head, body = raw.split(b"end_header\n", 1)
    counts = {line.split()[1]: int(line.split()[2]) for line in head.decode().splitlines()
              if line.startswith("element ")}
    names = [line.split()[-1] for line in head.decode().splitlines()
             if line.startswith("property ") and not line.startswith("property list")]
    vertex_type = np.dtype([(n, "<f4" if n in ("x", "y", "z", "nx", "ny", "nz") else "u1") for n in names])
    vertices = np.frombuffer(body, vertex_type, counts[b"vertex".decode()])
    faces = np.frombuffer(body, np.dtype([("n", "u1"), ("i", "<i4", 3)]), counts["face"],
                          offset=vertices.nbytes)
    data = ostrel.read(path)
    for name in names:
        got = data["vertex"][name]
        if got.dtype != vertices[name].dtype.newbyteorder("=") or got.tobytes() != vertices[name].tobytes():
            sys.exit(f"{path}: vertex {name} differs from the C++ reader's")
    if not (np.all(faces["n"] == 3) and np.array_equal(data.mesh.faces, faces["i"])):
        sys.exit(f"{path}: the faces differ from the C++ reader's")
    return f"{len(vertices)} vertices ({', '.join(names)}) and {len(faces)} faces equal, bit for bit"


def time_file(path, readers, rounds):
    times = {name: [] for name in readers}
    failures = {}
    for r in range(rounds):
        order = list(readers) if r % 2 == 0 else list(reversed(readers))
        for name in order:
            if name in failures:
                continue
            gc.collect()
            start = time.perf_counter()
            try:
                result = readers[name](path)
            except (Exception, SystemExit) as failure:  # noqa: BLE001 - meshio exits on files it refuses
                failures[name] = f"fails ({type(failure).__name__})"
                continue
            times[name].append(time.perf_counter() - start)
            del result
    return times, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dir", default="/tmp/ply_bench", help="where ply_bench wrote its models")
    parser.add_argument("--models", default="torus,torus_xyz,quads,mixed,bunny,tiny,splats")
    parser.add_argument("--encodings", default="ascii,le,be")
    parser.add_argument("--rounds", type=int, default=7, help="paired rounds per file")
    parser.add_argument("--ostrel", default=os.path.join(HERE, "..", "build", "release", "host", "ostrel"),
                        help="the ostrel host, whose written-back tori the arrays are checked against")
    args = parser.parse_args()

    readers = {"ostrel": ostrel_reader(None), "ostrel 1 thread": ostrel_reader(1),
               "Open3D": open3d_reader, "meshio": meshio_reader}
    peers = ("Open3D", "meshio")
    rows = []
    for model in args.models.split(","):
        for encoding in args.encodings.split(","):
            path = os.path.join(args.dir, f"{model}_{ENCODINGS[encoding]}.ply")
            if not os.path.exists(path):
                if model != "splats" or encoding != "ascii":  # ply_bench writes no ASCII splats
                    print(f"{path}: missing (build/release/bench/ply_bench --dir {args.dir} writes it)",
                          file=sys.stderr)
                continue
            if model == "torus" and os.path.exists(args.ostrel):
                print(f"{os.path.basename(path)}: {check_torus(path, args.ostrel)}", file=sys.stderr)
            # Small files take more rounds: their times are a few hundred microseconds.
            rounds = args.rounds if os.path.getsize(path) > 1 << 20 else args.rounds * 15
            times, failures = time_file(path, readers, rounds)
            medians = {n: statistics.median(t) * 1000 for n, t in times.items() if t}
            paired = [min(times[p][r] for p in peers if len(times[p]) == rounds) / times["ostrel"][r]
                      for r in range(rounds) if any(len(times[p]) == rounds for p in peers)]
            cells = [medians.get(n) for n in readers]
            rows.append((model, encoding, os.path.getsize(path) / 1e6, cells, failures,
                         statistics.median(paired) if paired else None))
            print(f"{model} {encoding} done", file=sys.stderr)

    names = list(readers)
    print(f"| model | encoding | MB | {' | '.join(n + ' ms' for n in names)} | fastest peer / ostrel |")
    print("|" + "---|" * (len(names) + 4))
    for model, encoding, size, cells, failures, ratio in rows:
        shown = [failures.get(n, "n/a") if c is None else f"{c:.1f}" if c >= 10 else f"{c:.2f}"
                 for n, c in zip(names, cells)]
        print(f"| {model} | {encoding} | {size:.1f} | {' | '.join(shown)} | "
              f"{'n/a' if ratio is None else f'{ratio:.1f}x'} |")


if __name__ == "__main__":
    main()
