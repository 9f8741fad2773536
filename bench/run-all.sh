#!/bin/sh
# Runs every bench_* program of a build and prints their figures as one table.
# Usage: bench/run-all.sh [BUILD_DIR]   (default: build)
build=${1:-build}
dir="$build/bench"
if [ ! -d "$dir" ]; then
    echo "no benchmarks in $dir: build the bench_* targets first" >&2
    exit 1
fi
printf '%-22s %-44s %16s %s\n' PROGRAM FIGURE VALUE UNIT
status=0
for program in "$dir"/bench_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    if ! output=$("$program"); then
        printf '%-22s %s\n' "$name" "FAILED" >&2
        status=1
        continue
    fi
    printf '%s\n' "$output" | while IFS="$(printf '\t')" read -r figure value unit; do
        [ -n "$figure" ] && printf '%-22s %-44s %16s %s\n' "$name" "$figure" "$value" "$unit"
    done
done
exit $status
