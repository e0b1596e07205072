#!/usr/bin/env bash
# Benchmark - ostrel reading gzip and zstd copies of ply_bench's torus, against gzip -dc and zstd -dc of the same files.
#
#   bench/compressed_input.sh [BUILD_DIR] [RUNS]
#
# Generates (or takes from ply_bench's cache) the torus in ASCII and binary,
# compresses each with `gzip -6` and `zstd` (level 3, its size in the frame,
# as `zstd FILE` writes it), and times, in alternating rounds with one
# unmeasured round first, the decompressor writing to /dev/null and
# `ostrel -q` reading the same file (and, for gzip, the same file through a
# pipe). paired_times.py prints the medians; the "x" of ostrel's line is its
# median over the decompressor's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-9}
dir=${PLY_BENCH_DIR:-/tmp/ply_bench}

"$build/bench/ply_bench" --dir "$dir" --models torus --encodings ascii,le --runs 1 --assimp '' >/dev/null
for encoding in ascii binary_le; do
  model=$dir/torus_$encoding.ply
  [ "$model.gz" -nt "$model" ] || gzip -6 -k -f -n "$model"
  [ "$model.zst" -nt "$model" ] || zstd -q -f -k "$model"
  echo "torus $encoding: $(stat -c %s "$model") bytes, gzip $(stat -c %s "$model.gz"), zstd $(stat -c %s "$model.zst")"
  # The file's members are decoded whole (libdeflate); a pipe's are inflated
  # piece by piece (zlib).
  "$here/paired_times.py" --runs "$runs" gzip -dc "$model.gz" -- "$build/host/ostrel" -q "$model.gz" \
    -- sh -c "cat '$model.gz' | '$build/host/ostrel' -q -"
  "$here/paired_times.py" --runs "$runs" zstd -dc "$model.zst" -- "$build/host/ostrel" -q "$model.zst"
done
