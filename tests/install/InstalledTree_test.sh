#!/usr/bin/env bash
# Tests - the installed tree as its users meet it: installed into a scratch prefix, examples/embed built against
# that prefix alone through find_package and through pkg-config, and the installed ostrel run from there.
#
# The build passes, in the environment: OSTREL_SOURCE_DIR, OSTREL_BUILD_DIR, the install folders OSTREL_BINDIR,
# OSTREL_LIBDIR, OSTREL_ADD_ON_DIR and OSTREL_MANDIR (relative to the prefix), CMAKE_GENERATOR, and CXX and
# CXXFLAGS: the compiler and the flags the build's own code was compiled with (the sanitizers', say); when the
# Python package is built, OSTREL_PYTHON (its interpreter) and OSTREL_PYTHON_DIR (its folder in the prefix).
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cube=$OSTREL_SOURCE_DIR/examples/cube.ply
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$OSTREL_BUILD_DIR" --prefix "$prefix" >/dev/null

# The example, copied out of the source tree and built against the prefix
# alone: no package registry, no paths but the prefix.
cp -R "$OSTREL_SOURCE_DIR/examples/embed" "$scratch/embed"
cmake -S "$scratch/embed" -B "$scratch/embed/build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$scratch/configure.log" ||
  { cat "$scratch/configure.log" >&2; fail "examples/embed does not configure against the prefix"; exit 1; }
cmake --build "$scratch/embed/build" >"$scratch/build.log" ||
  { cat "$scratch/build.log" >&2; fail "examples/embed does not build against the prefix"; exit 1; }
if grep -rqIF "$OSTREL_SOURCE_DIR" "$scratch/embed/build"; then
  fail "examples/embed was configured with paths into the source or build tree"
fi
counts=$("$scratch/embed/build/ply_counts" "$cube")
[[ $counts == "8 vertices, 6 faces" ]] || fail "ply_counts printed '$counts'"

# The scan example: a property the scene does not use read by name, and a
# new file written from arrays, which reads back.
printf 'ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\nproperty ushort intensity\nend_header\n0 0 0 100\n1 0 0 300\n0 1 0 200\n' >"$scratch/scan.ply"
range=$("$scratch/embed/build/scan_intensity" "$scratch/scan.ply" "$scratch/scaled.ply") ||
  fail "scan_intensity failed"
[[ $range == "3 points, intensity 100 to 300" ]] || fail "scan_intensity printed '$range'"
"$scratch/embed/build/ply_counts" "$scratch/scaled.ply" | grep -qx "3 vertices, 0 faces" ||
  fail "the file scan_intensity wrote does not read back"

# The same program built from the pkg-config files' flags alone, and run
# as built: the flags' run path finds the libraries in a prefix that is not
# a system one, without LD_LIBRARY_PATH.
export PKG_CONFIG_PATH=$prefix/$OSTREL_LIBDIR/pkgconfig
flags=$(pkg-config --cflags --libs ostrel-ply) || fail "pkg-config --cflags --libs ostrel-ply"
[[ $flags != *"$OSTREL_SOURCE_DIR"* ]] || fail "pkg-config flags lead into the source tree: $flags"
# shellcheck disable=SC2086 # the flags are words
"$CXX" $CXXFLAGS -std=c++17 "$scratch/embed/ply_counts.cpp" $flags -o "$scratch/pc_counts" ||
  fail "ply_counts does not build from pkg-config's flags"
[[ -x $scratch/pc_counts && $(env -u LD_LIBRARY_PATH "$scratch/pc_counts" "$cube") == "8 vertices, 6 faces" ]] ||
  fail "ply_counts built from pkg-config's flags does not read the cube: $(env -u LD_LIBRARY_PATH "$scratch/pc_counts" "$cube" 2>&1)"
[[ -f $(pkg-config --variable=addondir ostrel-ply)/aPly.so ]] || fail "pkg-config's addondir holds no aPly.so"
# shellcheck disable=SC2086 # the flags are words
"$CXX" $CXXFLAGS -std=c++17 "$scratch/embed/scan_intensity.cpp" $flags -o "$scratch/pc_scan" ||
  fail "scan_intensity, which writes, does not build from pkg-config's flags"
[[ $(env -u LD_LIBRARY_PATH "$scratch/pc_scan" "$scratch/scan.ply" "$scratch/scaled2.ply") == "3 points, intensity 100 to 300" ]] ||
  fail "scan_intensity built from pkg-config's flags does not run as built"

# The installed host, from the prefix: its libraries and its add-on found by
# the paths from its own folder, nothing looked up in the build tree.
ostrel=$prefix/$OSTREL_BINDIR/ostrel
add_on=$prefix/$OSTREL_ADD_ON_DIR/aPly.so
listed=$("$ostrel" --add-ons | head -n 1)
[[ $listed == "$(realpath "$add_on")" ]] || fail "installed ostrel lists '$listed' as its add-on, not $add_on"
[[ $("$ostrel" "$cube") == "$("$OSTREL_BUILD_DIR/host/ostrel" "$cube")" ]] ||
  fail "installed ostrel reads the cube unlike the built one"
for file in "$ostrel" "$add_on" "$prefix/$OSTREL_LIBDIR"/lib*.so.1; do
  runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [[ $runpath == '$ORIGIN'* ]] || fail "$file has the run path '$runpath', not one from its own folder"
  if ldd "$file" | grep -E 'lib(KAV|Corvel)\.so' | grep -qvF "=> $prefix/"; then
    fail "$file loads the package's libraries from outside the prefix: $(ldd "$file" | grep -E 'KAV|Corvel')"
  fi
done
man_page=$prefix/$OSTREL_MANDIR/man1/ostrel.1
[[ -f $man_page ]] || fail "no man page at $OSTREL_MANDIR/man1/ostrel.1"
if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$man_page" 2>&1)
  [[ -z $warnings ]] || fail "the man page has roff warnings: $warnings"
fi

# The Python package, when the build made it: imported from the prefix's
# site-packages alone, its extension finding the libraries by its run path.
if [[ -n ${OSTREL_PYTHON:-} ]]; then
  package=$prefix/$OSTREL_PYTHON_DIR/ostrel
  [[ -f $package/__init__.pyi ]] || fail "no type stub at $OSTREL_PYTHON_DIR/ostrel/__init__.pyi"
  faces=$(cd "$scratch" && env -u LD_LIBRARY_PATH PYTHONPATH="$prefix/$OSTREL_PYTHON_DIR" "$OSTREL_PYTHON" -c \
    'import ostrel, sys; d = ostrel.read(sys.argv[1]); print(ostrel.__file__.startswith(sys.argv[2]), d["face"].count)' \
    "$cube" "$prefix/") || fail "the installed ostrel package does not import or read"
  [[ $faces == "True 6" ]] || fail "the installed ostrel package read the cube as '$faces'"
fi

((failures == 0)) && echo "installed tree at a scratch prefix: embedding example, pkg-config and ostrel all work"
exit $((failures > 0))
