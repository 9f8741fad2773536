#!/bin/sh
# Runs every bench_* program of a build and prints their figures as one table.
# Usage: bench/run-all.sh [BUILD_DIR]   (default: build)
build=${1:-build}
dir="$build/bench"
if [ ! -d "$dir" ]; then
    echo "no benchmarks in $dir: build the bench_* targets first" >&2
    exit 1
fi
# The machine the figures belong to, above the table.
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
memory=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo 2>/dev/null)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
printf 'machine: %s, %s processors, %s, %s %s\n' "${cpu:-unknown processor}" \
    "$(nproc 2>/dev/null || echo '?')" "${memory:-? GiB}" "$(uname -s)" "$(uname -r)"
printf 'build:   %s (%s), %s\n\n' "$build" "${type:-no build type}" "$(date -u '+%Y-%m-%d %H:%M UTC')"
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
