#!/usr/bin/env bash
# Tests - runs pytest on the named test files of this folder against the built ostrel package.
#
# Usage: run-python-tests.sh PYTHON PACKAGE_DIR MISSING TEST_FILE... PACKAGE_DIR holds the built ostrel package;
# MISSING says what the build lacked to make it ("" when it was made). When the module was not built, or the
# interpreter has no pytest, the tests cannot run: this exits 77, which CTest reports as skipped, with what is
# missing and how to get it. Under CI (CI=true) the same gap fails the run instead, so that CI cannot pass
# without having run them.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
python=$1 package_dir=$2 missing_text=$3
shift 3

missing=()
[ -z "$missing_text" ] || missing+=("$missing_text (the module was not built)")
if [ -z "$python" ] || ! "$python" -c 'import pytest' 2>/dev/null; then
  missing+=("pytest for ${python:-python3} (Debian: python3-pytest)")
fi

if ((${#missing[@]})); then
  printf 'Python tests cannot run; missing:\n' >&2
  printf '  %s\n' "${missing[@]}" >&2
  printf 'scripts/install-deps --all installs them all; then configure again.\n' >&2
  if [ "${CI:-}" = true ]; then
    echo "CI=true: failing rather than skipping" >&2
    exit 1
  fi
  exit 77
fi

cd "$here"
export PYTHONPATH=$package_dir:$here PYTHONDONTWRITEBYTECODE=1
exec "$python" -m pytest -q -p no:cacheprovider "$@"
