#!/usr/bin/env bash
# Benchmark - ostrel on a binary PLY file larger than 4 GiB: its counts and bounds checked, its time and peak memory.
#
# Usage: bench/huge_file_run.sh [VERTICES [DIR]]   (default 400000000 vertices, /tmp/ply_bench_huge)
# BUILD names the build folder (default build/release beside this script's folder).
#
# huge_model writes VERTICES float x y z and no faces (4.47 GiB at the
# default) and prints the count and bounds it wrote; ostrel --quiet is timed
# with /usr/bin/time, then ostrel's summary (stdout, without --quiet) must
# show the same count and bounds. The floor reader's time and memory on the
# same file follow, for scale. The file is deleted at the end. Exit status 1
# when a check fails or a program fails, 2 when there is no room.
set -euo pipefail

vertices=${1:-400000000}
directory=${2:-/tmp/ply_bench_huge}
build=${BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build/release}
ostrel=$build/host/ostrel
floor=$build/bench/floor_reader
generator=$build/bench/huge_model
for program in "$ostrel" "$floor" "$generator" /usr/bin/time; do
  [[ -x $program ]] || { echo "huge_file_run: cannot run $program (build the release preset)" >&2; exit 2; }
done

bytes=$((12 * vertices + 200))
mkdir -p "$directory"
free_bytes=$(($(df --output=avail -k "$directory" | tail -1) * 1024))
((free_bytes > bytes + (1 << 30))) || { echo "huge_file_run: $directory has room for no $bytes-byte file" >&2; exit 2; }
file=$directory/huge_$vertices.ply
trap 'rm -f "$file"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

start=$(date +%s%N)
expected=$("$generator" "$file" "$vertices")
echo "generated $file: $(stat -c %s "$file") bytes in $((($(date +%s%N) - start) / 1000000)) ms"
echo "expected: ${expected//$'\n'/; }"
# Read once, so that the timed runs find it in the page cache as ply_bench's runs do.
cat "$file" >/dev/null

# Elapsed seconds (user and system time) and peak resident KiB, from /usr/bin/time; its status is the program's.
timed() { /usr/bin/time -f '%e s (%U s user, %S s system) %M KB' "$@" 2>&1 >/dev/null; }

if timing=$(timed "$ostrel" --quiet "$file"); then echo "ostrel --quiet: $timing"; else fail "ostrel --quiet: $timing"; fi

summary=$("$ostrel" "$file") || fail "ostrel failed"
object=$(grep '^object "main"' <<<"$summary" || true)
bounds=$(grep '^bounds' <<<"$summary" || true)
echo "ostrel: $object"
echo "ostrel: $bounds"
[[ $object == "object \"main\": $vertices vertices, 0 faces"* ]] || fail "the vertex count differs"
[[ $bounds == "$(sed -n 2p <<<"$expected"),"* ]] || fail "the bounds differ"

if timing=$(timed "$floor" "$file"); then echo "floor_reader: $timing"; else fail "floor_reader: $timing"; fi

((failures == 0)) && echo "read correctly"
exit $((failures > 0))
