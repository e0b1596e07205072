#!/usr/bin/env bash
# Benchmark - ostrel on a 400,000-triangle mesh under address-space limits: the whole scene or "out of memory",
# never less; and the address space eight threads need beside one.
#
# Usage: bench/memory_limit_sweep.sh [DIR]   (default /tmp/ply_bench_limits)
# BUILD names the build folder (default build/release beside this script's folder).
#
# A grid of 500 x 400 vertices (x y z) and 398,202 triangles is written in
# ASCII and, by ostrel --ply, in binary. Each is read without a limit (the
# reference), then under `prlimit --as` limits from 10 to 200 MB in steps of
# 10 MB on 8 processors (taskset -c 0-7; fewer when the machine has fewer):
# every run must print the reference's output with exit status 0, or
# "ostrel: FILE: out of memory" with exit status 1 and no output. Then each
# file's peak virtual size (VmPeak, through the preloaded vm_peak) on one
# processor and on eight, and whether eight read in full under 1.5 times
# the peak of one. Exit status 1 when a run gives anything else, 2 when
# something needed is missing.
set -euo pipefail

directory=${1:-/tmp/ply_bench_limits}
build=${BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build/release}
ostrel=$build/host/ostrel
peak=$build/bench/libvm_peak.so
for program in "$ostrel" "$peak"; do
  [[ -e $program ]] || { echo "memory_limit_sweep: no $program (build the release preset)" >&2; exit 2; }
done
for tool in prlimit taskset awk; do
  command -v $tool >/dev/null || { echo "memory_limit_sweep: needs $tool" >&2; exit 2; }
done
cpus=$(($(nproc) < 8 ? $(nproc) : 8))
eight="0-$((cpus - 1))"

mkdir -p "$directory"
ascii=$directory/grid_ascii.ply
binary=$directory/grid_binary.ply
if [[ ! -s $ascii ]]; then
  awk 'BEGIN {
    w = 500; h = 400
    printf "ply\nformat ascii 1.0\nelement vertex %d\nproperty float x\nproperty float y\nproperty float z\n", w * h
    printf "element face %d\nproperty list uchar int vertex_indices\nend_header\n", 2 * (w - 1) * (h - 1)
    for (j = 0; j < h; ++j) for (i = 0; i < w; ++i) printf "%.6g %.6g %.6g\n", i / w, j / h, 0.1 * sin(i * 0.05) * cos(j * 0.05)
    for (j = 0; j < h - 1; ++j) for (i = 0; i < w - 1; ++i) {
      a = j * w + i; b = a + 1; c = a + w; d = c + 1
      printf "3 %d %d %d\n3 %d %d %d\n", a, b, d, a, d, c
    }
  }' > "$ascii"
fi
[[ -s $binary ]] || "$ostrel" --quiet --ply "$binary" "$ascii"

failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for file in "$ascii" "$binary"; do
  "$ostrel" "$file" > "$scratch/reference"
  full=0 oom=0
  echo "$(basename "$file"): $(grep '^object' "$scratch/reference")"
  for mb in $(seq 10 10 200); do
    status=0
    taskset -c "$eight" prlimit --as=$((mb * 1000 * 1000)) "$ostrel" "$file" > "$scratch/out" 2> "$scratch/err" || status=$?
    if ((status == 0)) && cmp -s "$scratch/out" "$scratch/reference" && [[ ! -s $scratch/err ]]; then
      outcome=full; full=$((full + 1))
    elif ((status == 1)) && [[ $(cat "$scratch/err") == "ostrel: $file: out of memory" ]]; then
      outcome="out of memory"; oom=$((oom + 1))
    else
      outcome="WRONG: status $status, $(grep '^object' "$scratch/out" || true) $(head -c 200 "$scratch/err")"
      failures=$((failures + 1))
    fi
    printf '  %3d MB on %d processors: %s\n' "$mb" "$cpus" "$outcome"
  done
  echo "  $full full, $oom out of memory, $((20 - full - oom)) wrong"

  for cpu in 0 "$eight"; do
    VM_PEAK_REPORT=$scratch/peak LD_PRELOAD=$peak taskset -c "$cpu" "$ostrel" --quiet "$file"
    kb=$(cat "$scratch/peak")
    if [[ $cpu == 0 ]]; then one=$kb; else many=$kb; fi
  done
  limit=$((one * 1024 * 3 / 2))
  status=0
  taskset -c "$eight" prlimit --as=$limit "$ostrel" "$file" > "$scratch/out" 2> "$scratch/err" || status=$?
  if ((status == 0)) && cmp -s "$scratch/out" "$scratch/reference"; then verdict="read in full"; else
    verdict="NOT read in full (status $status: $(cat "$scratch/err"))"; failures=$((failures + 1))
  fi
  echo "  peak virtual size: $one kB on 1 processor, $many kB on $cpus; under $((limit / 1024)) kB (1.5 x) $cpus processors: $verdict"
done
((failures == 0)) || { echo "FAIL: $failures runs"; exit 1; }
