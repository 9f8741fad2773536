#!/bin/sh
# Longer, coverage-guided fuzzing of the readers, on demand (`make fuzz` builds first):
#   sh tests/fuzz/run-libfuzzer.sh [SECONDS-PER-TARGET] [TARGET...]
# Runs the libFuzzer targets of the clang build (CLANG_BUILD, default build-clang, configured
# with AXT_LIBFUZZER as `make clang` does) one after the other, each for the given time
# (default 300 s), from its seeds and kept findings. A finding is left in
# CLANG_BUILD/fuzz/TARGET/, with the line that keeps it in tests/fuzz/findings/TARGET/.
set -eu
seconds=${1:-300}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${CLANG_BUILD:-build-clang}
case $build in /*) ;; *) build=$root/$build ;; esac
targets=${*:-$(cd "$build/fuzz" 2>/dev/null && ls libfuzzer_* | sed 's/^libfuzzer_//')}
[ -n "$targets" ] || { echo "no libFuzzer targets in $build/fuzz: run 'make clang' first" >&2; exit 2; }
failed=0
for target in $targets; do
    echo "== $target"
    AXT_FUZZ_SECONDS=$seconds sh "$root/tests/fuzz/libfuzzer/run.sh" "$build/fuzz/libfuzzer_$target" \
        "$target" "$seconds" "$root" "$build/fuzz" || failed=1
done
exit $failed
