#!/usr/bin/env bash
# Tests - runs node's test runner on the named browser test files against the built ostrel, in headless
# Chromium.
#
# Usage: run-browser-tests.sh OSTREL TEST_FILE... The files are relative to this folder. When node, Chromium
# or the npm packages are missing the tests cannot run: this exits 77, which CTest reports as skipped, with
# what is missing and how to get it. Under CI (CI=true) the same gap fails the run instead, so that CI cannot
# pass without having run them. OSTREL_CHROMIUM names another Chromium binary than /usr/bin/chromium.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
ostrel=$1
shift

missing=()
if ! command -v node >/dev/null; then
  missing+=("node (Debian: nodejs)")
elif (($(node -p 'process.versions.node.split(".")[0]') < 20)); then
  missing+=("node 20 or later, which playwright-core needs (this is $(node --version))")
fi
chromium=${OSTREL_CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || missing+=("$chromium (Debian: chromium)")
for package in playwright-core pngjs; do
  [ -f "$root/node_modules/$package/package.json" ] || missing+=("node_modules/$package (npm ci at the root)")
done

if ((${#missing[@]})); then
  printf 'browser tests cannot run; missing:\n' >&2
  printf '  %s\n' "${missing[@]}" >&2
  printf 'scripts/install-deps --all installs them all.\n' >&2
  if [ "${CI:-}" = true ]; then
    echo "CI=true: failing rather than skipping" >&2
    exit 1
  fi
  exit 77
fi

export OSTREL_PATH=$ostrel OSTREL_CHROMIUM=$chromium
cd "$here"
exec node --test "$@"
