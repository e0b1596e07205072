#!/usr/bin/env bash
# Tests - the benchmarks' floor reader against ostrel: one generated triangle mesh, larger than the floor reader's
# 1 MiB chunk in every encoding, must give the same arrays read by either, in ASCII and both byte orders.
#
# Usage: FloorReader_test.sh FLOOR_READER OSTREL. ostrel converts the ASCII mesh to the binary encodings and
# back to ASCII; the floor reader's checksum over every value must be the same for all four files, with and
# without the normals and colours, and a mesh of quads must be refused.
set -euo pipefail

floor=$1
ostrel=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-floor-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A 200 x 150 grid of 30,000 vertices (float x y z nx ny nz, uchar red green
# blue alpha) and 59,302 triangles; the values are of every length, negative
# and tiny ones among them, so that lines and records fall across chunks.
awk 'BEGIN {
  rows = 200; columns = 150
  printf "ply\nformat ascii 1.0\ncomment floor reader test grid\nelement vertex %d\n", rows * columns
  printf "property float x\nproperty float y\nproperty float z\n"
  printf "property float nx\nproperty float ny\nproperty float nz\n"
  printf "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
  printf "element face %d\nproperty list uchar int vertex_indices\nend_header\n", 2 * (rows - 1) * (columns - 1)
  for (r = 0; r < rows; ++r)
    for (c = 0; c < columns; ++c)
      printf "%.9g %.9g %.9g %.7g %.7g %.7g %d %d %d %d\n", c / 7.0 - 10, r * 0.0123456789, sin(r * c) * 1e-3,
             cos(c), -sin(c), r / 1000.0, (r * 7) % 256, (c * 13) % 256, (r + c) % 256, 255 - r % 100
  for (r = 0; r + 1 < rows; ++r)
    for (c = 0; c + 1 < columns; ++c) {
      v = r * columns + c
      printf "3 %d %d %d\n3 %d %d %d\n", v, v + columns, v + columns + 1, v, v + columns + 1, v + 1
    }
}' >"$scratch/grid_ascii.ply"

"$ostrel" --quiet --ply "$scratch/grid_le.ply" "$scratch/grid_ascii.ply"
"$ostrel" --quiet --ply "$scratch/grid_be.ply" --encoding binary_big_endian "$scratch/grid_ascii.ply"
"$ostrel" --quiet --ply "$scratch/grid_back.ply" --encoding ascii "$scratch/grid_le.ply"

for flags in "--attributes --every-value" "--every-value"; do
  expected=""
  for file in grid_ascii grid_le grid_be grid_back; do
    # shellcheck disable=SC2086
    if ! summary=$("$floor" $flags "$scratch/$file.ply"); then
      fail "floor_reader $flags refused $file.ply"
      continue
    fi
    if [[ -z $expected ]]; then
      expected=$summary
      [[ $flags == --attributes* && $summary != "vertices 30000 faces 59302 normals yes colours yes"* ]] &&
        fail "floor_reader $flags on $file.ply: $summary"
    elif [[ $summary != "$expected" ]]; then
      fail "floor_reader $flags on $file.ply: $summary, not $expected"
    fi
  done
done

# Quads are no triangle mesh: refused with status 1 and a reason.
status=0
"$floor" "$(dirname "$0")/../../examples/cube.ply" >/dev/null 2>"$scratch/refusal" || status=$?
[[ $status == 1 && $(cat "$scratch/refusal") == *"a face has 4 corners, not 3" ]] ||
  fail "a mesh of quads: status $status, $(cat "$scratch/refusal")"

exit $((failures > 0))
