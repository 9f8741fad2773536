#!/bin/sh
# Configures BUILD_DIR and builds only the programs and their help files, with the compiler's
# output kept in BUILD_DIR/build.log and shown only when the build fails.
# Usage: sh tools/build-programs.sh BUILD_DIR
set -e
build=${1:-build}
mkdir -p "$build"
log=$build/build.log
echo "building axt, axt-cli and calibra in $build/ (compiler output: $log)"
if cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 &&
   cmake --build "$build" -j "${JOBS:-2}" --target axt axt-cli calibra help_files >>"$log" 2>&1; then
    exit 0
fi
tail -n 40 "$log" >&2
echo "error: the build failed; the whole output is in $log" >&2
exit 1
